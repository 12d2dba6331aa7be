// Lines and shapes to the pixel: octants, end points, frames drawn as polylines, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/platform/gdi/canvas.h"

namespace {

// Canvas::Picture turns pixels into letters through such a map. Surface pixels keep red in the
// high byte, unlike a COLORREF: the pen RGB(128, 0, 0) in the frame test below reads back as
// 0x800000.
const std::map<uint32_t, char> kBW{{0xFFFFFF, '.'}, {0x000000, '#'}};

// A set drops drawing order, so a line is judged only by which pixels ended up exactly black.
std::set<std::pair<int, int>> Black(const Canvas& c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x)
            if (c.at(x, y) == 0) out.insert({x, y});
    return out;
}

TEST(Lines, EveryOctantCoversItsStartAndStopsShortOfItsEnd) {
    // Slopes without halfway points, so each pixel is the exact line rounded.
    const POINT ends[] = {{15, 12}, {12, 15}, {8, 15}, {5, 12}, {5, 8}, {8, 5}, {12, 5}, {15, 8},
                          {20, 10}, {10, 20}, {0, 10}, {10, 0}, {16, 16}, {4, 16}, {4, 4}, {16, 4}};
    for (POINT e : ends) {
        Canvas c(21, 21);
        MoveTo(c.dc, 10, 10);
        ASSERT_TRUE(LineTo(c.dc, e.x, e.y));
        // n counts steps along the longer axis, so the line has one pixel per step. To (15, 12),
        // dx is 5, dy is 2 and n is 5.
        int dx = e.x - 10, dy = e.y - 10, n = std::max(std::abs(dx), std::abs(dy));
        std::set<std::pair<int, int>> want;
        // Stopping before n leaves the end point out. For (15, 12) the wanted pixels are (10,10),
        // (11,10), (12,11), (13,11) and (14,12); the y values before rounding are 10, 10.4, 10.8,
        // 11.2 and 11.6.
        for (int i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / n;
            want.insert({static_cast<int>(std::lround(10 + dx * t)), static_cast<int>(std::lround(10 + dy * t))});
        }
        EXPECT_EQ(Black(c), want) << "to " << e.x << "," << e.y;
        EXPECT_EQ(c.at(10, 10), 0u);
        EXPECT_EQ(c.at(e.x, e.y), 0xFFFFFFu);
        // The current position moves to the end point although that pixel is not drawn, which lets
        // the next LineTo begin there without a gap. The result packs x in the low word and y in
        // the high word.
        EXPECT_EQ(GetCurrentPosition(c.dc), static_cast<DWORD>(MAKELONG(e.x, e.y)));
    }
}

// Each polyline skips its last pixel, and the other one starts there. White covers the left column
// and the top up to x = 2; the shadow begins at the top right corner and stops before (0, 2),
// which white already owns. That is five pixels each for the ten on the edge.
TEST(Lines, RaisedFrameOfFourByThreeHasEachEdgePixelOnce) {
    Canvas c(4, 3, 0x808080);
    HPEN shadow = CreatePen(PS_SOLID, 1, RGB(128, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, GetStockObject(WHITE_PEN));
    int l = 0, t = 0, r = 3, b = 2;
    MoveTo(c.dc, l, b);
    LineTo(c.dc, l, t);
    LineTo(c.dc, r, t);
    SelectObject(c.dc, shadow);
    MoveTo(c.dc, r, t);
    LineTo(c.dc, r, b);
    LineTo(c.dc, l, b);
    // The pen has to leave the DC first, because DeleteObject refuses an object that is still
    // selected.
    SelectObject(c.dc, old);
    DeleteObject(shadow);
    EXPECT_EQ(c.Picture({{0xFFFFFF, 'W'}, {0x800000, 'S'}, {0x808080, '.'}}), Rows({"WWWS", "W..S", "WSSS"}));
}

TEST(Lines, OffClientCoordinatesDrawOnTheParentsPixelsWhenTheClipAllows) {
    // A child at (2,2) of size 4x3 on a 8x7 surface; its DC may draw on the border around it.
    gdi::Surface* s = gdi::CreateSurface(8, 7);
    for (int i = 0; i < 56; ++i) gdi::SurfacePixels(s)[i] = 0xFFFFFF;
    // The second argument is the DC's origin on the surface, the third its clip in surface
    // coordinates. Both DCs share the origin (2, 2), so client (-1, -1) is surface (1, 1) for
    // either; only the clip differs.
    HDC child = gdi::CreateSurfaceDC(s, {2, 2}, RECT{2, 2, 6, 5});
    HDC wide = gdi::CreateSurfaceDC(s, {2, 2}, RECT{0, 0, 8, 7});
    for (HDC dc : {child, wide}) {
        MoveTo(dc, -1, -1);
        LineTo(dc, 4, -1);
        LineTo(dc, 4, 3);
    }
    Canvas view(1, 1);
    std::string pic;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 8; ++x) pic += gdi::SurfacePixels(s)[y * 8 + x] ? '.' : '#';
        pic += '\n';
    }
    // All of this ink comes from the wide DC. The path runs along surface row 1 and down column 6,
    // both just outside the child's clip, which spans columns 2 to 5 and rows 2 to 4. The end at
    // surface (6, 5) stays white.
    EXPECT_EQ(pic, Rows({"........", ".######.", "......#.", "......#.", "......#.", "........", "........"}));
    // Through the child's own DC nothing reaches outside its client area.
    for (int i = 0; i < 56; ++i) gdi::SurfacePixels(s)[i] = 0xFFFFFF;
    // Client row 1 is surface row 3. The line would cover surface columns 1 to 10, and the clip
    // leaves columns 2 to 5, hence four inked pixels.
    MoveTo(child, -1, 1);
    LineTo(child, 9, 1);
    int inked = 0;
    for (int x = 0; x < 8; ++x) inked += gdi::SurfacePixels(s)[3 * 8 + x] == 0;
    EXPECT_EQ(inked, 4);
    gdi::DeleteSurfaceDC(child);
    gdi::DeleteSurfaceDC(wide);
    gdi::DestroySurface(s);
}

// The line spans 4000000000 units, more than a 32-bit int can hold, so differences of its
// coordinates need a wider type, and stepping through it pixel by pixel would take far too long.
// The ellipse is centred on the canvas corner with a radius of 100000000, so its black brush
// covers the whole canvas.
TEST(Lines, HugeCoordinatesAreClippedNotWalked) {
    Canvas c(10, 10);
    MoveTo(c.dc, -2000000000, 5);
    LineTo(c.dc, 2000000000, 5);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, -100000000, -100000000, 100000000, 100000000);
    POINT tri[3] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {-1000000000, 1000000000}};
    Polygon(c.dc, tri, 3);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(c.at(x, y), 0u) << x << "," << y;
}

TEST(Lines, IntersectClipRectLimitsLinesAndFills) {
    Canvas c(10, 4);
    EXPECT_EQ(IntersectClipRect(c.dc, 2, 0, 6, 4), SIMPLEREGION);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 10, 1);
    RECT r{0, 3, 10, 4};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Picture(kBW), Rows({"..........", "..####....", "..........", "..####...."}));
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 6);
    // Each call returns the kind of region that is left. Cutting columns 3 and 4 out of 2 to 5
    // leaves two separate strips, which is complex; keeping only those same columns afterwards
    // leaves nothing.
    EXPECT_EQ(ExcludeClipRect(c.dc, 3, 0, 5, 4), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(c.dc, 3, 0, 5, 4), NULLREGION);
}

// Right and bottom are exclusive, so (0, 0, 5, 4) covers five columns and four rows with the frame
// inside them. Without a pen the fill does not grow into the frame's place on all sides: it covers
// four columns and three rows.
TEST(Lines, RectangleFramesWithThePenAndFillsInsideWithTheBrush) {
    Canvas c(6, 5);
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    Rectangle(c.dc, 0, 0, 5, 4);
    const std::map<uint32_t, char> legend{{0xFFFFFF, '.'}, {0, '#'}, {0x808080, 'g'}};
    EXPECT_EQ(c.Picture(legend), Rows({"#####.", "#ggg#.", "#ggg#.", "#####.", "......"}));
    Canvas n(6, 5);
    SelectObject(n.dc, GetStockObject(GRAY_BRUSH));
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    Rectangle(n.dc, 0, 0, 5, 4);
    EXPECT_EQ(n.Picture(legend), Rows({"gggg..", "gggg..", "gggg..", "......", "......"}));
}

TEST(Lines, DottedPenAndXorRaster) {
    Canvas c(12, 2);
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, dot);
    SetBkMode(c.dc, TRANSPARENT);
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 12, 0);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    // R2_NOT inverts what is there and ignores the pen's colour. The second line overlaps the
    // first at x = 2 and 3, which turn white again, while 4 and 5 turn black.
    SetROP2(c.dc, R2_NOT);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 4, 1);
    MoveTo(c.dc, 2, 1);
    LineTo(c.dc, 6, 1);
    EXPECT_EQ(c.Picture(kBW), Rows({"###...###...", "##..##......"}));
    SelectObject(c.dc, old);
    DeleteObject(dot);
}

TEST(Shapes, EllipseAndPolygonFillInsideTheirOutline) {
    Canvas c(11, 9);
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    Ellipse(c.dc, 0, 0, 11, 9);
    const std::map<uint32_t, char> legend{{0xFFFFFF, '.'}, {0, '#'}, {0x808080, 'g'}};
    std::string pic = c.Picture(legend);
    // Symmetric both ways, touching every side of its box, grey inside a black rim.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) {
            // A picture row is eleven letters and a newline, hence the stride of 12. The mirror of
            // column x is 10 - x, and that of row y is 8 - y.
            EXPECT_EQ(pic[y * 12 + x], pic[y * 12 + (10 - x)]) << x << "," << y;
            EXPECT_EQ(pic[y * 12 + x], pic[(8 - y) * 12 + x]) << x << "," << y;
        }
    EXPECT_EQ(pic[4 * 12 + 0], '#');
    EXPECT_EQ(pic[0 * 12 + 5], '#');
    EXPECT_EQ(pic[4 * 12 + 5], 'g');
    EXPECT_EQ(pic[0], '.');
    Canvas p(6, 6);
    SelectObject(p.dc, GetStockObject(GRAY_BRUSH));
    SelectObject(p.dc, GetStockObject(NULL_PEN));
    // Pixels whose centres lie inside.
    POINT tri[3] = {{0, 0}, {6, 0}, {0, 6}};
    // A centre lies at (x + 0.5, y + 0.5), so a pixel is inside when x + y + 1 is below 6. Pixel
    // (4, 0) gives 5 and is filled; (5, 0) gives 6, lies on the slanted edge and is not.
    Polygon(p.dc, tri, 3);
    EXPECT_EQ(p.Picture(legend), Rows({"ggggg.", "gggg..", "ggg...", "gg....", "g.....", "......"}));
}

TEST(Shapes, FocusRectangleIsDottedAndUndoesItself) {
    Canvas c(6, 4);
    RECT r{0, 0, 6, 4};
    DrawFocusRect(c.dc, &r);
    // The border pixels with an even x + y are inverted, which keeps the dots alternating around
    // the corners. Inverting the same pixels a second time restores them.
    EXPECT_EQ(c.Picture(kBW), Rows({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.Picture(kBW), Rows({"......", "......", "......", "......"}));
}

COLORREF TestSysColor(int index) { return index == 15 ? RGB(192, 192, 192) : RGB(0, 0, 0); }

TEST(Shapes, FillRectTakesASystemColourIndexPlusOne) {
    gdi::SetSystemColorSource(TestSysColor);
    Canvas c(3, 1);
    int objects = GdiObjectCount();
    RECT r{0, 0, 2, 1};
    // The handle 16 is no created object but colour index 15 plus one, so the fill asks the
    // installed source for index 15 and gets grey. The object count must be the same afterwards.
    FillRect(c.dc, &r, static_cast<HBRUSH>(15 + 1));
    EXPECT_EQ(c.at(0, 0), 0xC0C0C0u);
    EXPECT_EQ(c.at(2, 0), 0xFFFFFFu);
    EXPECT_EQ(GdiObjectCount(), objects);
    // The source is set for GDI as a whole and not for one DC, so it is taken out again before
    // other tests run.
    gdi::SetSystemColorSource(nullptr);
}

}  // namespace
