// Buttons: owner-drawn states, clicks by mouse and space bar, radio groups, dialog codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

// Sends messages straight to buttons and checks what reaches their parent. Host creates the
// controls and records what they send it; Of and Notifications read that record and Clear empties
// it. Draws picks the draw requests out of the record in order, so its last element shows the
// state a button ended in. For looks that no message reports, BoundsOf reads the painted pixels
// back.
std::vector<DRAWITEMSTRUCT> Draws(const Host& host) {
    std::vector<DRAWITEMSTRUCT> out;
    for (const Sent& s : host.Of(WM_DRAWITEM)) out.push_back(s.draw);
    return out;
}

TEST(OwnerDrawnButton, DrawItemCarriesTheStateOfEachChange) {
    Host host;
    // Only there to take the focus away from the owner-drawn button in a later step.
    HWND other = host.Make("button", "other", BS_PUSHBUTTON, 200, 10, 60, 24, 7);
    HWND b = host.Make("button", "&Ok", BS_OWNERDRAW | WS_TABSTOP, 10, 10, 54, 36, 1);
    ASSERT_NE(b, 0);
    // Paints at once, without a message loop, so that exactly one draw request is on record.
    UpdateWindow(b);
    auto d = Draws(host);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(d[0].CtlID, 1u);
    EXPECT_EQ(d[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(d[0].itemState, 0u);
    EXPECT_EQ(d[0].hwndItem, b);
    EXPECT_NE(d[0].hDC, 0);
    EXPECT_EQ(d[0].rcItem.right - d[0].rcItem.left, 54);
    EXPECT_EQ(d[0].rcItem.bottom - d[0].rcItem.top, 36);

    // One action, with the action and state expected in the last draw request it causes and the
    // number of clicks it reports.
    struct Step {
        const char* what;
        void (*act)(HWND b, HWND other);
        UINT action;
        UINT state;
        int clicks;
    };
    // The order matters, as each step starts from the state the one before left. The focus given
    // first stays in the state until "focus away", so a press shows ODS_SELECTED together with
    // ODS_FOCUS. The button is 54 by 36: (200, 5) is off it and (6, 6) on it, so the release there
    // counts as a click, and so does letting go of the space bar.
    const Step steps[] = {
        {"focus", [](HWND b, HWND) { SetFocus(b); }, ODA_FOCUS, ODS_FOCUS, 0},
        {"press", [](HWND b, HWND) { SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }, ODA_SELECT,
         ODS_SELECTED | ODS_FOCUS, 0},
        {"drag off", [](HWND b, HWND) { SendMessage(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5)); }, ODA_SELECT,
         ODS_FOCUS, 0},
        {"drag back", [](HWND b, HWND) { SendMessage(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6)); }, ODA_SELECT,
         ODS_SELECTED | ODS_FOCUS, 0},
        {"release", [](HWND b, HWND) { SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(6, 6)); }, ODA_SELECT, ODS_FOCUS, 1},
        {"space down", [](HWND b, HWND) { SendMessage(b, WM_KEYDOWN, VK_SPACE, 1); }, ODA_SELECT,
         ODS_SELECTED | ODS_FOCUS, 0},
        {"space up", [](HWND b, HWND) { SendMessage(b, WM_KEYUP, VK_SPACE, 0xC0000001L); }, ODA_SELECT, ODS_FOCUS, 1},
        {"focus away", [](HWND, HWND other) { SetFocus(other); }, ODA_FOCUS, 0, 0},
        {"disable", [](HWND b, HWND) {
             EnableWindow(b, FALSE);
             // Disabling repaints the whole button, hence ODA_DRAWENTIRE; the update makes that
             // happen before the record is read.
             UpdateWindow(b);
         },
         ODA_DRAWENTIRE, ODS_DISABLED, 0},
    };
    for (const Step& s : steps) {
        // Without this the clicks of earlier steps would be counted again.
        host.Clear();
        s.act(b, other);
        auto got = Draws(host);
        // Stops here when nothing was drawn, because back() on an empty vector is undefined.
        ASSERT_FALSE(got.empty()) << s.what;
        EXPECT_EQ(got.back().itemAction, s.action) << s.what;
        EXPECT_EQ(got.back().itemState, s.state) << s.what;
        EXPECT_EQ(host.Notifications(b, BN_CLICKED), s.clicks) << s.what;
    }
}

TEST(Button, ReleasingOutsideDoesNotClick) {
    Host host;
    HWND b = host.Make("button", "Push", BS_PUSHBUTTON, 10, 10, 60, 24, 5);
    SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The press takes the mouse capture, which is how a button hears of moves and of a release
    // beyond its own edges.
    EXPECT_EQ(GetCapture(), b);
    SendMessage(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 50));
    SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(100, 50));
    EXPECT_EQ(GetCapture(), 0);
    // (100, 50) lies outside the 60 by 24 button: the release there gives up the capture but
    // reports no click.
    EXPECT_EQ(host.Notifications(b, BN_CLICKED), 0);
    Click(b, 5, 5);
    EXPECT_EQ(host.Notifications(b, BN_CLICKED), 1);
    // WM_COMMAND carries the notification code in the high word of lParam and the control's id in
    // wParam.
    EXPECT_EQ(HIWORD(host.Of(WM_COMMAND).back().lParam), BN_CLICKED);
    EXPECT_EQ(host.Of(WM_COMMAND).back().wParam, 5);
}

// The bounds of the pixels of colour c in the control's client area, or inside `inset` pixels of
// its edges (right and bottom exclusive).
RECT BoundsOf(HWND w, COLORREF c, int inset = 0) {
    // The box starts inside out, so the first match sets all four sides: a single pixel at (4, 7)
    // gives 4, 7, 5, 8. If nothing matches, right stays -1, which callers use as the sign for "not
    // found".
    RECT rc{}, box{1 << 20, 1 << 20, -1, -1};
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    for (int y = inset; y < rc.bottom - inset; ++y)
        for (int x = inset; x < rc.right - inset; ++x)
            if (GetPixel(dc, x, y) == c)
                box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                       std::max<int>(box.bottom, y + 1)};
    ReleaseDC(w, dc);
    return box;
}

TEST(Button, FocusRectangleSitsTightRoundTheCaption) {
    Host host;
    // A negative height asks for characters 11 units high, not for a cell of that height.
    HFONT helv = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    // The dotted rectangle inverts the face: light grey turns dark.
    const COLORREF dots = RGB(255 - 192, 255 - 192, 255 - 192), text = GetSysColor(COLOR_BTNTEXT);
    for (DWORD style : {BS_PUSHBUTTON, BS_DEFPUSHBUTTON}) {
        HWND b = host.Make("button", "&Setup ...", style | WS_TABSTOP, 10, 10, 75, 24, 8020);
        SendMessage(b, WM_SETFONT, helv, TRUE);
        UpdateWindow(b);
        EXPECT_EQ(BoundsOf(b, dots).right, -1) << "no focus, no rectangle";
        SetFocus(b);
        HDC dc = GetDC(b);
        // GetTextMetrics measures the font selected in the context, so the button's font goes in
        // first, and the old one goes back before the release.
        HGDIOBJ old = SelectObject(dc, helv);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(b, dc);
        for (bool pressed : {false, true}) {
            if (pressed) SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            RECT ink = BoundsOf(b, text, 3), fr = BoundsOf(b, dots);  // the ink inside the outline and bevel
            SCOPED_TRACE(std::string(style == BS_DEFPUSHBUTTON ? "default" : "push") + (pressed ? " pressed" : ""));
            // Round the caption's ink, a pixel or two from it, and as high as the text's cell.
            EXPECT_LE(fr.left, ink.left - 1);
            // With ink from 20 up to 50, the rectangle may start at 17 to 19 and end at 51 to 53.
            EXPECT_GE(fr.left, ink.left - 3);
            EXPECT_GE(fr.right, ink.right + 1);
            EXPECT_LE(fr.right, ink.right + 3);
            EXPECT_LE(fr.top, ink.top);
            EXPECT_GE(fr.bottom, ink.bottom);
            // The height comes from the font's cell, not from the letters, so a caption without
            // descenders gets the same rectangle.
            EXPECT_EQ(fr.bottom - fr.top, tm.tmHeight);
        }
        RECT pressedAt = BoundsOf(b, dots);
        // The button is still down when pressedAt is taken. Letting go at (200, 200), outside it,
        // raises it again without a click.
        SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
        RECT up = BoundsOf(b, dots);
        EXPECT_EQ(pressedAt.left, up.left + 1) << "a pressed caption moves right and down, and its rectangle with it";
        EXPECT_EQ(pressedAt.top, up.top + 1);
        DestroyWindow(b);
    }
    // The font goes last, after the buttons that were told to use it.
    DeleteObject(helv);
}

TEST(Button, AutomaticRadioButtonsClearTheirGroupOnly) {
    Host host;
    // WS_GROUP opens a group that runs in order of creation up to the next WS_GROUP: r1, r2, r3
    // and the check box form one, p1 and p2 the other.
    HWND r1 = host.Make("button", "Proof", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 16, 8012);
    HWND r2 = host.Make("button", "Draft", BS_AUTORADIOBUTTON, 10, 30, 80, 16, 8013);
    HWND r3 = host.Make("button", "Default", BS_AUTORADIOBUTTON, 10, 50, 80, 16, 8014);
    HWND box = host.Make("button", "Italic", BS_AUTOCHECKBOX, 10, 70, 80, 16, 8009);
    HWND p1 = host.Make("button", "Variable", BS_AUTORADIOBUTTON | WS_GROUP, 110, 10, 80, 16, 8015);
    HWND p2 = host.Make("button", "Fixed", BS_AUTORADIOBUTTON, 110, 30, 80, 16, 8016);
    SendMessage(r1, BM_SETCHECK, 1, 0);
    SendMessage(p1, BM_SETCHECK, 1, 0);
    // The check box stands in the first group, so it shows whether clearing looks at the kind of
    // button and not just at the group.
    SendMessage(box, BM_SETCHECK, 1, 0);
    Click(r3, 4, 4);
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(p1, BM_GETCHECK, 0, 0), 1) << "the next group is left alone";
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1) << "only radio buttons are cleared";
    Click(p2, 4, 4);
    // The same the other way round: a choice in the second group clears p1 and leaves r3 checked.
    EXPECT_EQ(SendMessage(p1, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 1);
    // Only the user's click on r3 is reported; p2 taking its turn adds nothing here.
    EXPECT_EQ(host.Notifications(r3, BN_CLICKED), 1);
}

TEST(Button, CheckBoxesToggleOnlyWhenAutomatic) {
    Host host;
    HWND autoBox = host.Make("button", "&Expand", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 80, 16, 8034);
    HWND plain = host.Make("button", "Plain", BS_CHECKBOX, 10, 30, 80, 16, 9);
    SetFocus(autoBox);
    Keys(autoBox, {VK_SPACE});
    EXPECT_EQ(SendMessage(autoBox, BM_GETCHECK, 0, 0), 1);
    Click(autoBox, 3, 3);
    EXPECT_EQ(SendMessage(autoBox, BM_GETCHECK, 0, 0), 0);
    // The space bar took the box from 0 to 1 and the mouse took it back to 0; each counts as one
    // click.
    EXPECT_EQ(host.Notifications(autoBox, BN_CLICKED), 2);
    Click(plain, 3, 3);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 0) << "the parent decides for a plain check box";
    EXPECT_EQ(host.Notifications(plain, BN_CLICKED), 1);
    SendMessage(plain, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 1);
}

TEST(Button, DialogCodesFollowTheStyle) {
    Host host;
    struct Case {
        DWORD style;
        LRESULT code;
    };
    // The dialog code tells a dialog how to treat a control, for example which push button can
    // become the default. Automatic and plain radio buttons answer alike, check boxes and
    // owner-drawn buttons give the bare DLGC_BUTTON, and a group box answers like static text.
    const Case cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},  {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const Case& c : cases) {
        HWND b = host.Make("button", "x", c.style, 10, 10, 60, 20, 3);
        EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
        DestroyWindow(b);
    }
    HWND b = host.Make("button", "&Setup", BS_PUSHBUTTON, 10, 10, 60, 20, 8020);
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The low four bits hold the kind of button, and BM_SETSTYLE changes the kind without touching
    // window styles such as WS_VISIBLE.
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLong(b, GWL_STYLE) & WS_VISIBLE) << "window styles are kept";
    // The dialog code follows the new style, so it is not fixed when the button is created.
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

}  // namespace
