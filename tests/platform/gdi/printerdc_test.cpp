// Printer DCs: CreateDC loads the driver module and wraps its device; GDI keeps the state, lays
// text out and hands each call to the device; DeleteDC frees device and module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/device.h"
#include "win/kernel.h"

namespace {

// The log is fetched by calling the device directly with an escape code that the test driver
// answers by writing to the string. Taking it also empties it, so each call returns only what was
// recorded since the last one. The DC must be a printer DC, since a screen DC has no device to
// ask.
std::string TakeLog(HDC dc) {
    std::string log;
    gdi::DeviceOfDC(dc)->Escape(dc, 9999, 0, nullptr, &log);
    return log;
}

TEST(PrinterDC, TheDeviceAnswersForFontsCapsAndEnumeration) {
    HDC dc = CreateDC("TESTPRN", "Rec", "FILE:", nullptr);
    ASSERT_NE(dc, 0);
    ASSERT_NE(gdi::DeviceOfDC(dc), nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 50);
    EXPECT_EQ(tm.tmExternalLeading, 2);
    char face[32];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Courier");
    // The device's default font is 30 units wide per character, so three characters give 90. The
    // positions expected in the later tests rest on this width.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "abc", 3)), 90);
    HFONT f = CreateFont(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times");
    HGDIOBJ old = SelectObject(dc, f);
    ASSERT_NE(old, 0);
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Times");
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 60);
    SelectObject(dc, old);
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Courier");
    // EnumFonts returns what the callback returned last, so handing back the type shows that the
    // device's fonts were listed. A nonzero result also keeps the enumeration going.
    EXPECT_EQ(EnumFonts(dc, nullptr, [](const LOGFONT*, const TEXTMETRIC*, int type, LPARAM) { return type; }, 0),
              DEVICE_FONTTYPE);
    // Only the selection of Times is logged as a font request; going back to the default font adds
    // no line. The null face name reaches the driver as a request for all faces.
    EXPECT_EQ(TakeLog(dc), "font Times -60\nenum (all)\n");
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(f);
}

TEST(PrinterDC, DrawingReachesTheDeviceWithTheDCsState) {
    HDC dc = CreateDC("TESTPRN", "Rec", "FILE:", nullptr);
    ASSERT_NE(dc, 0);
    SetTextColor(dc, RGB(0x11, 0x22, 0x33));
    SetBkMode(dc, TRANSPARENT);
    int tab = 300;
    // GDI splits the text at the tab and sends two runs. The tab stop of 300 counts from the last
    // argument, 100, so 'c' lands at 400.
    TabbedTextOut(dc, 100, 200, "ab\tc", 4, 1, &tab, 100);
    SetTextAlign(dc, TA_BASELINE | TA_RIGHT);
    // GDI resolves the alignment before the device sees the call. Two characters are 60 wide, so
    // the left edge is 1000 - 60 = 940, and the baseline at 200 becomes a top of 160.
    TextOut(dc, 1000, 200, "xy", 2);
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    SetTextCharacterExtra(dc, 4);
    // With extra spacing the characters are sent one at a time: 'b' goes to 10 + 30 + 4 = 44. The
    // extent counts the extra after each character, so it is 2 * 34 = 68.
    TextOut(dc, 10, 0, "ab", 2);
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "ab", 2)), 68);
    SetTextCharacterExtra(dc, 0);
    IntersectClipRect(dc, 10, 20, 500, 600);
    // The text starts outside the clip and is still sent. GDI passes the clip along and leaves the
    // cutting to the device.
    TextOut(dc, 0, 0, "q", 1);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ oldpen = SelectObject(dc, pen);
    MoveTo(dc, 5, 6);
    LineTo(dc, 70, 80);
    HBRUSH br = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ oldbr = SelectObject(dc, br);
    Rectangle(dc, 1, 2, 3, 4);
    RECT r{10, 10, 20, 20};
    FillRect(dc, &r, br);
    SelectObject(dc, oldpen);
    SelectObject(dc, oldbr);
    // Colours are logged as COLORREF values with red in the low byte, so RGB(0x11, 0x22, 0x33)
    // reads 332211. The clip is the full page of 2400 by 3000 until the program narrows it.
    EXPECT_EQ(TakeLog(dc),
              "text 100 200 'ab' Courier 332211 transparent clip 0 0 2400 3000\n"
              "text 400 200 'c' Courier 332211 transparent clip 0 0 2400 3000\n"
              "text 940 160 'xy' Courier 332211 transparent clip 0 0 2400 3000\n"
              "text 10 0 'a' Courier 332211 transparent clip 0 0 2400 3000\n"
              "text 44 0 'b' Courier 332211 transparent clip 0 0 2400 3000\n"
              "text 0 0 'q' Courier 332211 transparent clip 10 20 500 600\n"
              "line 5 6 70 80 pen 0 030201\n"
              "rect 1 2 3 4 brush 060504\n"
              "fill 10 10 20 20 060504\n");
    // Raster transfers and curves have nowhere to go on this device.
    EXPECT_FALSE(Ellipse(dc, 0, 0, 10, 10));
    HDC mem = CreateCompatibleDC(0);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, mem, 0, 0, SRCCOPY));
    DeleteDC(mem);
    DeleteDC(dc);
    DeleteObject(pen);
    DeleteObject(br);
}

// A device is told the bounds of the DC's clip: the page, cut by the program's own clipping.
TEST(PrinterDC, TheDeviceClipIsTheBoundsOfTheDCsClip) {
    HDC dc = CreateDC("TESTPRN", "Rec", "FILE:", nullptr);
    ASSERT_NE(dc, 0);
    // A transparent background keeps the tab gap from being filled, so the log holds nothing but
    // the two text runs.
    SetBkMode(dc, TRANSPARENT);
    // The clip of the runs of one tabbed line; both runs get the same.
    auto clip = [&] {
        TabbedTextOut(dc, 0, 0, "q\tr", 3, 0, nullptr, 0);
        std::string log = TakeLog(dc);
        std::vector<std::string> clips;
        // The marker is six characters long, so the bounds begin at at + 6 and run to the end of
        // the line.
        for (size_t at = log.find(" clip "); at != std::string::npos; at = log.find(" clip ", at + 1))
            clips.push_back(log.substr(at + 6, log.find('\n', at) - at - 6));
        EXPECT_EQ(clips.size(), 2u) << log;
        EXPECT_TRUE(clips.size() == 2 && clips[0] == clips[1]) << log;
        return clips.empty() ? std::string() : clips[0];
    };
    EXPECT_EQ(clip(), "0 0 2400 3000");
    SaveDC(dc);
    ExcludeClipRect(dc, 0, 0, 100, 3000);
    EXPECT_EQ(clip(), "100 0 2400 3000");
    // The rectangle reaches past the page and over the excluded strip, yet the clip can only
    // shrink: left stays 100 and right stays 2400, while top and bottom become 10 and 20.
    IntersectClipRect(dc, -50, 10, 5000, 20);
    EXPECT_EQ(clip(), "100 10 2400 20");
    RestoreDC(dc, -1);
    ExcludeClipRect(dc, 500, 500, 600, 600);  // a hole leaves the bounds as they were
    EXPECT_EQ(clip(), "0 0 2400 3000");
    // Cutting off a full-width strip does move an edge, so the bottom becomes 2000. The hole made
    // before is still there and still does not show.
    ExcludeClipRect(dc, 0, 2000, 2400, 3000);
    EXPECT_EQ(clip(), "0 0 2400 2000");
    // Left equals right, so the clip becomes empty and its bounds are given as all zeros. The two
    // runs still reach the device, as the helper's count of two confirms.
    IntersectClipRect(dc, 700, 700, 700, 900);
    EXPECT_EQ(clip(), "0 0 0 0");
    DeleteDC(dc);

    // With an opaque background the gap a tab leaves is filled; the device clips it.
    dc = CreateDC("TESTPRN", "Rec", "FILE:", nullptr);
    ASSERT_NE(dc, 0);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    SetBkColor(dc, RGB(7, 8, 9));
    IntersectClipRect(dc, 0, 0, 200, 3000);
    int tab = 300;
    TabbedTextOut(dc, 0, 0, "a\tb", 3, 1, &tab, 0);
    // The fill runs from the end of 'a' at 30 to the tab stop at 300 and is one text height tall.
    // It is not shortened to the clip's right edge at 200.
    EXPECT_EQ(TakeLog(dc), "text 0 0 'a' Courier 000000 opaque clip 0 0 200 3000\n"
                           "fill 30 0 300 " + std::to_string(tm.tmHeight) + " 090807\n"
                           "text 300 0 'b' Courier 000000 opaque clip 0 0 200 3000\n");
    DeleteDC(dc);
}

// What a printer cannot do with a raster operation it gets as a fill in the colour the operation
// makes; an information context answers like its printer but draws nothing.
TEST(PrinterDC, FillsInTheColourOfTheOperationAndNothingOnAnInformationContext) {
    // The bytes of a 32-bit pixel are blue, green, red and one unused, so 00 00 FF is red.
    const uint8_t red[8] = {0x00, 0x00, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};  // 2x1: red, white
    HBITMAP bm = CreateBitmap(2, 1, 1, 32, red);
    HBRUSH pattern = CreatePatternBrush(bm);
    HBRUSH solid = CreateSolidBrush(RGB(4, 5, 6));
    // Each PatBlt has its own size, so the log shows which operation was dropped: the 40 by 40 one
    // is missing. The two-coloured pattern arrives as a plain red fill, 0000ff.
    auto draw = [&](HDC dc) {
        TextOut(dc, 10, 20, "ab", 2);
        MoveTo(dc, 1, 2);
        LineTo(dc, 3, 4);
        HGDIOBJ old = SelectObject(dc, solid);
        PatBlt(dc, 0, 0, 10, 10, PATCOPY);
        PatBlt(dc, 0, 0, 20, 20, BLACKNESS);
        PatBlt(dc, 0, 0, 30, 30, WHITENESS);
        PatBlt(dc, 0, 0, 40, 40, DSTINVERT);  // no colour does that
        SelectObject(dc, pattern);
        PatBlt(dc, 0, 0, 50, 50, PATCOPY);
        SelectObject(dc, old);
        EXPECT_FALSE(Ellipse(dc, 0, 0, 10, 10));
    };
    HDC dc = CreateDC("TESTPRN", "Rec", "FILE:", nullptr);
    HDC ic = CreateIC("TESTPRN", "Rec", "FILE:", nullptr);
    ASSERT_NE(dc, 0);
    ASSERT_NE(ic, 0);
    draw(dc);
    EXPECT_EQ(TakeLog(dc), "text 10 20 'ab' Courier 000000 opaque clip 0 0 2400 3000\n"
                           "line 1 2 3 4 pen 0 000000\n"
                           "fill 0 0 10 10 060504\n"
                           "fill 0 0 20 20 000000\n"
                           "fill 0 0 30 30 ffffff\n"
                           "fill 0 0 50 50 0000ff\n");
    draw(ic);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 300);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(ic, &tm));
    EXPECT_EQ(tm.tmHeight, 50);
    HFONT f = CreateFont(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times");
    HGDIOBJ old = SelectObject(ic, f);
    TextOut(ic, 0, 0, "q", 1);
    // This log covers everything done on the information context, including the whole of draw.
    // Selecting the font reached the device because metrics depend on it; none of the drawing
    // calls did.
    EXPECT_EQ(TakeLog(ic), "font Times -60\n");
    SelectObject(ic, old);
    DeleteDC(ic);
    DeleteDC(dc);
    DeleteObject(f);
    DeleteObject(pattern);
    DeleteObject(solid);
    DeleteObject(bm);
}

TEST(PrinterDC, TheModuleLivesAsLongAsItsLastDC) {
    int objects = GdiObjectCount();
    HDC a = CreateDC("TESTPRN", "Rec", "LPT1:", nullptr);
    // The name with its extension and in lower case leads to the same module, so the usage count
    // is 2 and not two modules with 1 each. An information context counts like a full DC.
    HDC b = CreateIC("testprn.drv", "Rec", "LPT1:", nullptr);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    HMODULE mod = GetModuleHandle("TESTPRN");
    ASSERT_NE(mod, 0);
    EXPECT_EQ(GetModuleUsage(mod), 2);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_EQ(GetModuleUsage(mod), 1);
    EXPECT_TRUE(DeleteDC(b));
    // The last DC takes the module with it, so the name is no longer found.
    EXPECT_EQ(GetModuleHandle("TESTPRN"), 0);
    // A driver that refuses, and one that does not exist.
    EXPECT_EQ(CreateDC("TESTPRN", "refuse", "LPT1:", nullptr), 0);
    EXPECT_EQ(GetModuleHandle("TESTPRN"), 0);
    EXPECT_EQ(CreateDC("NOSUCH", "x", "LPT1:", nullptr), 0);
    EXPECT_EQ(CreateDC(nullptr, "x", "LPT1:", nullptr), 0);
    EXPECT_EQ(gdi::DeviceOfDC(0), nullptr);
    // Neither the deleted DCs nor the failed calls may leave an object behind. The count is
    // compared before the screen DC below is made.
    EXPECT_EQ(GdiObjectCount(), objects);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, 0);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    // A DISPLAY context is drawn by GDI itself, so it has no device, and null is how callers tell
    // it from a printer DC.
    EXPECT_EQ(gdi::DeviceOfDC(screen), nullptr);
    DeleteDC(screen);
}

}  // namespace
