// Face choice of the bitmap buttons by draw action and item state.
#include <gtest/gtest.h>

#include "ostrel/look/bmface.h"

namespace {

TEST(FaceChoice, ByItemState)
{
    struct Case {
        UINT id, action, state, face;
    } cases[] = {
        {1, ODA_DRAWENTIRE, 0, 1},
        {1, ODA_DRAWENTIRE, ODS_FOCUS, 101},
        {1, ODA_SELECT, ODS_SELECTED | ODS_FOCUS, 201},
        {1, ODA_SELECT, ODS_SELECTED, 201},
        {1, ODA_DRAWENTIRE, ODS_DISABLED | ODS_FOCUS, 301},
        {1, ODA_DRAWENTIRE, ODS_SELECTED | ODS_DISABLED, 201},
        {1, ODA_DRAWENTIRE, ODS_GRAYED, 1},  // greyed is not disabled
        {1, ODA_DRAWENTIRE, ODS_CHECKED, 1},
        {3, ODA_FOCUS, ODS_FOCUS, 103},      // focus moving in repaints the whole face
        {3, ODA_FOCUS, 0, 3},                // and moving out
        {8, ODA_DRAWENTIRE | ODA_FOCUS, ODS_FOCUS, 108},
        {5, ODA_DRAWENTIRE, ODS_DISABLED, 305},
        {2, 0x08 | ODA_SELECT, ODS_SELECTED, 202},
    };
    for (const auto& c : cases) {
        UINT face = 0;
        EXPECT_TRUE(CHOOSEFACE(c.action, c.state, c.id, &face)) << "id " << c.id << " state " << c.state;
        EXPECT_EQ(face, c.face) << "id " << c.id << " action " << c.action << " state " << c.state;
    }
}

TEST(FaceChoice, NoDrawingWithoutAKnownAction)
{
    for (UINT action : {0u, 0x08u, 0x80u, 0xFFF8u}) {
        UINT face = 12345;
        EXPECT_FALSE(CHOOSEFACE(action, ODS_FOCUS, 1, &face)) << action;
        EXPECT_EQ(face, 12345u);
    }
}

}  // namespace
