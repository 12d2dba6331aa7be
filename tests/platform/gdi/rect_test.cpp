// The layer's rectangle and regions: edges inside and outside, empty rectangles, and what the
// region operations leave.
#include <gtest/gtest.h>

#include "platform/gdi/rect.h"

namespace {

using gdi::Rect;
using gdi::Region;

TEST(Rect, IntersectUnionAndEmptiness) {
    struct Case {
        Rect a, b, common, both;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        // Touching edges share no pixel: nothing in common, and always {0, 0, 0, 0}.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {-5, 20, 5, 30}, {}, {-5, 0, 10, 30}},
        // An empty rectangle adds nothing to a union, wherever it lies; of two empty ones the
        // second is the union.
        {{0, 0, 10, 10}, {50, 50, 50, 60}, {}, {0, 0, 10, 10}},
        {{40, 40, 30, 50}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
        {{7, 7, 7, 7}, {9, 9, 8, 9}, {}, {9, 9, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.left << "," << c.a.top << "," << c.a.right << "," << c.a.bottom);
        EXPECT_EQ(c.a.Intersect(c.b), c.common);
        EXPECT_EQ(c.b.Intersect(c.a), c.common);
        EXPECT_EQ(c.a.Union(c.b), c.both);
    }
    EXPECT_TRUE(Rect(3, 3, 3, 9).Empty());
    EXPECT_TRUE(Rect(5, 5, 4, 9).Empty());
    EXPECT_FALSE(Rect(0, 0, 1, 1).Empty());
}

TEST(Rect, ContainsOffsetAndSpanning) {
    Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(POINT{29, 39}));
    EXPECT_FALSE(r.Contains(30, 25));  // right and bottom lie outside
    EXPECT_FALSE(r.Contains(15, 40));
    EXPECT_FALSE(r.Contains(9, 25));
    EXPECT_EQ(r.Offset(-10, 5), Rect(0, 25, 20, 45));
    EXPECT_EQ(r.Offset(POINT{1, 2}), Rect(11, 22, 31, 42));
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(Rect::Spanning(30, 40, 10, 20), r);
    EXPECT_EQ(Rect::Spanning(10, 40, 30, 20), r);
}

TEST(Region, SubtractIntersectAndBounds) {
    Region rgn{{0, 0, 100, 100}};
    gdi::SubtractRegion(rgn, {40, 40, 60, 60});  // a hole: four pieces around it
    ASSERT_EQ(rgn.size(), 4u);
    long area = 0;
    for (const Rect& r : rgn) {
        EXPECT_FALSE(r.Empty());
        EXPECT_TRUE(r.Intersect({40, 40, 60, 60}).Empty());
        area += static_cast<long>(r.Width()) * r.Height();
    }
    EXPECT_EQ(area, 100 * 100 - 20 * 20);
    EXPECT_EQ(gdi::RegionBounds(rgn), Rect(0, 0, 100, 100));

    gdi::IntersectRegion(rgn, {0, 45, 100, 55});  // the band through the hole: its two sides
    ASSERT_EQ(rgn.size(), 2u);
    EXPECT_EQ(gdi::RegionBounds(rgn), Rect(0, 45, 100, 55));
    gdi::SubtractRegion(rgn, {0, 0, 50, 100});
    ASSERT_EQ(rgn.size(), 1u);
    EXPECT_EQ(rgn[0], Rect(60, 45, 100, 55));
    gdi::IntersectRegion(rgn, {0, 0, 10, 10});
    EXPECT_TRUE(rgn.empty());
    EXPECT_EQ(gdi::RegionBounds(rgn), Rect());
}

}  // namespace
