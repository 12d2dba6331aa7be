// Objects and DC state: selection and deletion rules, live counts, GetObject, SaveDC/RestoreDC,
// device capabilities and mapping.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/gdi/canvas.h"

namespace {

TEST(Objects, CreateDeleteCyclesLeaveTheCountWhereItStarted) {
    Canvas c(4, 4);
    int start = GdiObjectCount();
    for (int i = 0; i < 50; ++i) {
        HPEN p = CreatePen(PS_SOLID, 1, RGB(i, 0, 0));
        HBRUSH b = CreateSolidBrush(RGB(0, i, 0));
        HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
        HBITMAP bm = CreateCompatibleBitmap(c.dc, 8, 8);
        // The pattern brush does not keep its bitmap in use: the loop below deletes the bitmap
        // first, and both deletions succeed.
        HBRUSH pb = CreatePatternBrush(bm);
        ASSERT_TRUE(p && b && f && bm && pb);
        EXPECT_EQ(GdiObjectCount(), start + 5);
        HGDIOBJ op = SelectObject(c.dc, p), ob = SelectObject(c.dc, b), of = SelectObject(c.dc, f);
        // Putting the previous objects back releases the three new ones. Without this their
        // deletion would fail and the count would grow with every round.
        SelectObject(c.dc, op);
        SelectObject(c.dc, ob);
        SelectObject(c.dc, of);
        for (HGDIOBJ o : {static_cast<HGDIOBJ>(bm), pb, p, b, f}) EXPECT_TRUE(DeleteObject(o));
    }
    EXPECT_EQ(GdiObjectCount(), start);
}

TEST(Objects, SelectedObjectsAreNotFreedAndStockObjectsNever) {
    Canvas c(4, 4);
    HPEN p = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(c.dc, p);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    int n = GdiObjectCount();
    // Refusing means that nothing changes: the count stays, and the pen can still be read through
    // its handle.
    EXPECT_FALSE(DeleteObject(p));
    EXPECT_EQ(GdiObjectCount(), n);
    LOGPEN lp{};
    EXPECT_EQ(GetObject(p, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // A saved state still holds it.
    SaveDC(c.dc);
    // The pen is no longer current, but the state pushed by SaveDC still refers to it, so deletion
    // fails again.
    SelectObject(c.dc, old);
    EXPECT_FALSE(DeleteObject(p));
    // Restoring makes the pen current once more, so it must be deselected a second time before it
    // can be deleted. After that the handle is dead and GetObject returns 0.
    RestoreDC(c.dc, -1);
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(p));
    EXPECT_EQ(GetObject(p, sizeof lp, &lp), 0);
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_PEN)));
    EXPECT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));
    EXPECT_FALSE(DeleteObject(0));
}

TEST(Objects, BitmapLivesInOneMemoryDCAtATime) {
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(5, 3, 1, 32, nullptr);
    // The return value is the bitmap the DC held from the start. It is needed later to get the new
    // one out of the DC.
    HGDIOBJ first = SelectObject(a, bm);
    EXPECT_NE(first, 0);
    // A zero result means the selection was refused. The bitmap stays with the first DC, which is
    // why it cannot be deleted yet either.
    EXPECT_EQ(SelectObject(b, bm), 0);
    EXPECT_FALSE(DeleteObject(bm));
    BITMAP info{};
    EXPECT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    SelectObject(a, first);
    EXPECT_TRUE(DeleteObject(bm));
    // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
    HBITMAP mono = CreateCompatibleBitmap(a, 4, 4);
    EXPECT_EQ(GetObject(mono, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(mono);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    // A second deletion of the same DC fails because its handle is no longer valid.
    EXPECT_FALSE(DeleteDC(a));
}

TEST(Objects, GetObjectReportsWhatWasCreated) {
    HBRUSH br = CreateSolidBrush(RGB(9, 8, 7));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(br, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(9, 8, 7));
    // Italic and strikeout are set while underline between them is 0, so flags stored in the wrong
    // order would show. The face name comes back as requested, not as the font it may be matched
    // to.
    HFONT f = CreateFont(-13, 0, 0, 0, FW_BOLD, 1, 0, 1, ANSI_CHARSET, 0, 0, PROOF_QUALITY, FF_ROMAN | VARIABLE_PITCH, "Tms Rmn");
    LOGFONT lf{};
    EXPECT_EQ(GetObject(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_STREQ(lf.lfFaceName, "Tms Rmn");
    // A short buffer gets what fits.
    EXPECT_EQ(GetObject(f, 4, &lf), 4);
    DeleteObject(br);
    DeleteObject(f);
}

TEST(DCState, SaveAndRestoreBringBackAttributesObjectsAndClip) {
    Canvas c(8, 2);
    SetTextColor(c.dc, RGB(1, 1, 1));
    SetBkMode(c.dc, TRANSPARENT);
    // SaveDC returns the depth of the stack, so the first state is 1 and the next is 2. Brush
    // origin and current position are still at zero here, which is what the restore must bring
    // back.
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    SetTextColor(c.dc, RGB(2, 2, 2));
    SetBkMode(c.dc, OPAQUE);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    IntersectClipRect(c.dc, 0, 0, 1, 1);
    SetBrushOrg(c.dc, 3, 4);
    MoveTo(c.dc, 5, 6);
    EXPECT_EQ(SaveDC(c.dc), 2);
    // A positive argument names a level, a negative one counts back from the top. Going to level 1
    // discards level 2 as well and empties the stack, so both restores at the end of the test
    // fail.
    EXPECT_TRUE(RestoreDC(c.dc, 1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(c.dc), TRANSPARENT);
    EXPECT_EQ(GetBrushOrg(c.dc), 0u);
    EXPECT_EQ(GetCurrentPosition(c.dc), 0u);
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 8, 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.at(x, 0), 0u) << x;  // black pen, no clip
    EXPECT_FALSE(RestoreDC(c.dc, 1));
    EXPECT_FALSE(RestoreDC(c.dc, -1));
}

TEST(DCState, ScreenCapsAndTextMapping) {
    gdi::SetScreenSize(800, 600);
    Canvas c(2, 2);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(c.dc, VERTRES), 600);
    EXPECT_EQ(GetDeviceCaps(c.dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_TRUE(GetDeviceCaps(c.dc, RASTERCAPS) & RC_STRETCHBLT);
    // The screen size belongs to no single DC, so it is changed again once it has been checked;
    // 800 by 600 must not stay for later tests.
    gdi::SetScreenSize(1024, 768);
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    POINT pts[2] = {{63, 39}, {-5, 7}};
    EXPECT_TRUE(DPtoLP(c.dc, pts, 2));
    EXPECT_EQ(pts[0].x, 63);
    EXPECT_EQ(pts[1].y, 7);
    SetWindowOrg(c.dc, 10, 20);
    EXPECT_TRUE(LPtoDP(c.dc, pts, 1));
    // With one unit per pixel, device is logical minus window origin: 63 - 10 is 53 and 39 - 20 is
    // 19.
    EXPECT_EQ(pts[0].x, 53);
    EXPECT_EQ(pts[0].y, 19);
    EXPECT_EQ(SetMapMode(c.dc, MM_LOENGLISH), MM_TEXT);
    SetWindowOrg(c.dc, 0, 0);
    // MM_LOENGLISH counts hundredths of an inch with y pointing up. One hundred units are one
    // inch, 96 pixels here, and the negative y comes out as a positive device row. The window
    // origin was cleared first, or it would shift the result.
    POINT inch{100, -100};
    LPtoDP(c.dc, &inch, 1);
    EXPECT_EQ(inch.x, 96);
    EXPECT_EQ(inch.y, 96);
}

}  // namespace
