// The API's rectangle functions: results, what they answer, and the empty cases.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Checks the rectangle functions on plain values, both the rectangle written and the answer
// returned, with emphasis on empty input.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

TEST(Rects, IntersectAndUnionAnswerWhetherAnythingIsLeft) {
    struct Case {
        RECT a, b, common;
        BOOL any_common;
        RECT both;
        BOOL any;
    };
    // Right and bottom edges are exclusive, so rectangles touching at x = 10 share nothing. A
    // zero-width one adds nothing to a union; with two empty ones the answer is FALSE and the
    // second is written out.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, TRUE, {0, 0, 20, 20}, TRUE},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE, {0, 0, 20, 10}, TRUE},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, {0, 0, 0, 0}, FALSE, {0, 0, 10, 10}, TRUE},
        {{4, 4, 2, 2}, {8, 8, 8, 9}, {0, 0, 0, 0}, FALSE, {8, 8, 8, 9}, FALSE},
    };
    for (const Case& c : cases) {
        // Filled with -1 so that a result left unwritten fails the comparison.
        RECT r{-1, -1, -1, -1};
        EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.any_common);
        EXPECT_TRUE(Same(r, c.common));
        EXPECT_EQ(UnionRect(&r, &c.a, &c.b), c.any);
        EXPECT_TRUE(Same(r, c.both));
    }
    RECT r = {0, 0, 10, 10};
    EXPECT_FALSE(IntersectRect(&r, &r, nullptr));
}

TEST(Rects, PointsOffsetsAndEmptiness) {
    RECT r;
    SetRect(&r, 10, 20, 30, 40);
    EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));
    EXPECT_FALSE(PtInRect(&r, POINT{30, 20}));  // right and bottom lie outside
    EXPECT_FALSE(PtInRect(&r, POINT{10, 40}));
    OffsetRect(&r, -10, 5);
    RECT moved{0, 25, 20, 45};
    EXPECT_TRUE(EqualRect(&r, &moved));
    // Ten off each side of 0 to 20 leaves both edges at 10: no width, hence empty despite its
    // height.
    InflateRect(&r, -10, 0);
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    SetRectEmpty(&r);
    RECT none{0, 0, 0, 0};
    EXPECT_TRUE(EqualRect(&r, &none));
}

}  // namespace
