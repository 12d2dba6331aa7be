// Static controls: text alignment, frames that leave their inside alone, icons, dialog codes.
#include <gtest/gtest.h>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Makes static controls in a test host window and judges them by the pixels they leave and by
// their answers to messages. The two drawing tests hand the host a teal brush to answer colour
// requests with, make one control per case, force it to paint and read pixels back straight away.
// In the text test teal marks the background, so any other colour counts as ink. The brush is
// taken back from the host before it is deleted.
const COLORREF kTeal = RGB(0, 128, 128);

// UpdateWindow sends WM_PAINT at once instead of leaving it to a message loop, so a caller can
// read pixels on the next line.
void Repaint(HWND w) {
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
}

// The leftmost and rightmost columns holding a pixel other than the background.
std::pair<int, int> InkColumns(HWND w, COLORREF back) {
    RECT rc{};
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    int first = -1, last = -1;
    for (int x = 0; x < rc.right; ++x)
        for (int y = 0; y < rc.bottom; ++y)
            if (GetPixel(dc, x, y) != back) {
                if (first < 0) first = x;
                last = x;
                // One pixel settles a column. As x only grows, last ends on the rightmost inked
                // column; a control without ink gives {-1, -1}.
                break;
            }
    ReleaseDC(w, dc);
    return {first, last};
}

TEST(Static, TextSitsWhereItsStyleSays) {
    Host host;
    HBRUSH teal = CreateSolidBrush(kTeal);
    host.AnswerColours(teal);
    struct Case {
        DWORD style;
        bool left, middle, right;  // which third of the control holds ink
    };
    const Case cases[] = {
        {SS_LEFT, true, false, false},
        {SS_CENTER, false, true, false},
        {SS_RIGHT, false, false, true},
    };
    for (const Case& c : cases) {
        HWND s = host.Make("static", "0", c.style, 10, 10, 90, 16, 2078);
        Repaint(s);
        auto [first, last] = InkColumns(s, kTeal);
        // Without this stop an empty control, with first at -1, would satisfy the test for the
        // left third.
        ASSERT_GE(first, 0) << "style " << c.style << " drew no text";
        // The control is 90 wide, so its thirds meet at 30 and 60. A digit in columns 41 to 48
        // gives false, true, false, which is the SS_CENTER row.
        EXPECT_EQ(first < 30, c.left) << "style " << c.style;
        EXPECT_EQ(first >= 30 && last < 60, c.middle) << "style " << c.style;
        EXPECT_EQ(last >= 60, c.right) << "style " << c.style;
        DestroyWindow(s);
    }
    host.AnswerColours(0);
    DeleteObject(teal);
}

TEST(Static, FramesLeaveTheirInsideAndRectsFillIt) {
    Host host;
    HBRUSH teal = CreateSolidBrush(kTeal);
    host.AnswerColours(teal);
    struct Case {
        DWORD style;
        int colour;
        bool filled;
    };
    const Case cases[] = {
        {SS_BLACKFRAME, COLOR_WINDOWFRAME, false}, {SS_GRAYFRAME, COLOR_BACKGROUND, false},
        {SS_WHITEFRAME, COLOR_WINDOW, false},      {SS_BLACKRECT, COLOR_WINDOWFRAME, true},
        {SS_GRAYRECT, COLOR_BACKGROUND, true},     {SS_WHITERECT, COLOR_WINDOW, true},
    };
    const COLORREF kRed = RGB(255, 0, 0);
    for (const Case& c : cases) {
        // What lies under the control before it paints: red on the parent.
        HDC parent = GetDC(host.hwnd());
        // The same 60 by 40 area that the control will cover, painted again for each case because
        // the control before it drew there.
        RECT under{10, 10, 70, 50};
        HBRUSH red = CreateSolidBrush(kRed);
        FillRect(parent, &under, red);
        DeleteObject(red);
        ReleaseDC(host.hwnd(), parent);
        HWND s = host.Make("static", "Text", c.style, 10, 10, 60, 40, 3051);
        Repaint(s);
        HDC dc = GetDC(s);
        EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(c.colour)) << "style " << c.style;
        EXPECT_EQ(GetPixel(dc, 59, 39), GetSysColor(c.colour)) << "style " << c.style;
        // The first two points are opposite corners, this one is the centre. Red here shows that a
        // frame neither filled its inside nor erased it with the host's teal brush.
        EXPECT_EQ(GetPixel(dc, 30, 20), c.filled ? GetSysColor(c.colour) : kRed) << "style " << c.style;
        ReleaseDC(s, dc);
        EXPECT_FALSE(host.Of(WM_CTLCOLOR).empty()) << "frames ask for colours too";
        DestroyWindow(s);
    }
    host.AnswerColours(0);
    DeleteObject(teal);
}

TEST(Static, IconsTakeTheIconSizeAndStaticsLetTheMouseThrough) {
    Host host;
    HWND s = host.Make("static", "", SS_ICON, 10, 10, 16, 17, -1);
    HICON icon = LoadIcon(0, IDI_APPLICATION);
    ASSERT_NE(icon, 0);
    SendMessage(s, STM_SETICON, icon, 0);
    EXPECT_EQ(SendMessage(s, STM_GETICON, 0, 0), icon);
    RECT rc{};
    GetWindowRect(s, &rc);
    // The control was made 16 by 17; setting the icon replaces that size with the system's icon
    // size.
    EXPECT_EQ(rc.right - rc.left, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(rc.bottom - rc.top, GetSystemMetrics(SM_CYICON));
    HWND label = host.Make("static", "&Header:", SS_LEFT, 10, 60, 60, 16, -1);
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_EQ(SendMessage(label, WM_NCHITTEST, 0, MAKELPARAM(15, 65)), HTTRANSPARENT);
    SetWindowText(label, "&Footer:");
    EXPECT_EQ(Text(label), "&Footer:");
}

}  // namespace
