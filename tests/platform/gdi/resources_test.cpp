// Bitmaps and icons from the program's resources, and the system icons.
#include <gtest/gtest.h>

#include <set>

#include "tests/platform/gdi/canvas.h"
#include "win/kernel.h"

namespace {

// Loads bitmaps and icons by name, by number or by system identifier, draws or selects them, and
// compares the resulting pixels. Bitmaps are read back with GetPixel through a memory DC; icons
// are drawn onto a Canvas whose background shows wherever the mask lets it through. Failed lookups
// must give 0, whether the number, the name or the module handle is unknown.
TEST(LoadBitmap, ByNameAndByNumberWithTheirOwnColours) {
    HBITMAP chk = LoadBitmap(0, "chkbmp");  // names ignore case
    ASSERT_NE(chk, 0);
    BITMAP bm{};
    GetObject(chk, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 8);
    Canvas c(8, 8);
    HDC m = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(m, chk);
    ASSERT_NE(old, 0);
    int white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF p = GetPixel(m, x, y);
            bool even = x % 2 == 0 && y % 2 == 0;
            // Pixels with both coordinates even are white: 4 columns times 4 rows gives the 16
            // counted below.
            EXPECT_EQ(p, even ? RGB(255, 255, 255) : RGB(192, 192, 192)) << x << "," << y;
            white += p == RGB(255, 255, 255);
        }
    EXPECT_EQ(white, 16);
    HBITMAP face = LoadBitmap(0, MAKEINTRESOURCE(7));
    ASSERT_NE(face, 0);
    SelectObject(m, face);
    EXPECT_EQ(GetPixel(m, 0, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m, 4, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m, 2, 1), RGB(128, 128, 128));
    // A bitmap must leave its DC before DeleteObject may delete it, so the old one goes back
    // first.
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(chk);
    DeleteObject(face);
    EXPECT_EQ(LoadBitmap(0, MAKEINTRESOURCE(8)), 0);
    EXPECT_EQ(LoadBitmap(0, "NOSUCH"), 0);
    EXPECT_EQ(LoadBitmap(0x7777, "CHKBMP"), 0);
}

TEST(Icons, ResourceIconDrawsThroughItsMask) {
    HICON icon = LoadIcon(0, "green");
    ASSERT_NE(icon, 0);
    Canvas c(20, 20, 0x0000FF);
    EXPECT_TRUE(DrawIcon(c.dc, 2, 2, icon));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Drawn at 2,2, the green square at 6 to 13 is the icon's own 4 to 11; the mask keeps
            // the blue around it.
            bool inside = x >= 6 && x < 14 && y >= 6 && y < 14;
            ASSERT_EQ(c.at(x, y), inside ? 0x00FF00u : 0x0000FFu) << x << "," << y;
        }
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, icon));
}

TEST(Icons, SystemIconsAreSharedDistinctAndTransparentAtTheCorners) {
    int objects = GdiObjectCount();
    std::set<std::string> looks;
    for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON h = LoadIcon(0, id);
        ASSERT_NE(h, 0);
        EXPECT_EQ(LoadIcon(0, id), h);
        Canvas c(32, 32, 0x00FF00);
        DrawIcon(c.dc, 0, 0, h);
        EXPECT_EQ(c.at(0, 0), 0x00FF00u);
        EXPECT_EQ(c.at(31, 0), 0x00FF00u);
        EXPECT_NE(c.at(16, 16), 0x00FF00u);
        std::string pic;
        for (int i = 0; i < 32 * 32; ++i) pic += std::to_string(gdi::SurfacePixels(c.s)[i]) + ",";
        looks.insert(pic);
        // Destroying a shared icon reports success yet leaves the handle valid, so the object
        // count must end where it began.
        EXPECT_TRUE(DestroyIcon(h));
        EXPECT_EQ(LoadIcon(0, id), h);  // still there
    }
    EXPECT_EQ(looks.size(), 5u);
    EXPECT_EQ(GdiObjectCount(), objects);
}

}  // namespace
