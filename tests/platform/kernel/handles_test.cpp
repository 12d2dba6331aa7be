// The shared 16-bit handle table.
#include <gtest/gtest.h>

#include "platform/kernel/handles.h"

using kernel::HandleKind;

// Hands out 16-bit handles for objects of several kinds and checks lookup, freeing and live
// counts. A lookup must name the kind the handle was allocated with; a wrong kind, a freed handle
// and 0 give null.
TEST(Handles, KindsNeverAliasAndValuesStartAt32) {
    int a = 1, b = 2;
    uint16_t ha = kernel::AllocHandle(HandleKind::Window, &a);
    uint16_t hb = kernel::AllocHandle(HandleKind::DC, &b);
    ASSERT_GE(ha, kernel::kFirstHandle);
    ASSERT_NE(ha, hb);
    EXPECT_EQ(kernel::LookupHandle(HandleKind::Window, ha), &a);
    EXPECT_EQ(kernel::LookupHandle(HandleKind::DC, ha), nullptr);
    EXPECT_EQ(kernel::LookupHandle(HandleKind::DC, hb), &b);
    kernel::FreeHandle(ha);
    EXPECT_EQ(kernel::LookupHandle(HandleKind::Window, ha), nullptr);
    EXPECT_EQ(kernel::LookupHandle(HandleKind::Window, 0), nullptr);
    kernel::FreeHandle(hb);
}

TEST(Handles, FreedValueIsNotReusedAtOnceAndLiveCountsFollow) {
    // The table is shared by the process, so counts are compared with this starting value, not
    // with zero.
    int before = kernel::LiveHandleCount(HandleKind::GdiObject);
    uint16_t h1 = kernel::AllocHandle(HandleKind::GdiObject, nullptr);
    kernel::FreeHandle(h1);
    // The slot of h1 is free again, yet h2 must differ, so a stale copy of h1 does not name the
    // new object.
    uint16_t h2 = kernel::AllocHandle(HandleKind::GdiObject, nullptr);
    EXPECT_NE(h1, h2);
    EXPECT_EQ(kernel::LiveHandleCount(HandleKind::GdiObject), before + 1);
    kernel::FreeHandle(h2);
    kernel::FreeHandle(h2);  // a second free changes nothing
    EXPECT_EQ(kernel::LiveHandleCount(HandleKind::GdiObject), before);
}
