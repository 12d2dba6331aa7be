// The controls under input as the display driver delivers it: mouse capture across windows,
// double clicks, modifier keys and typed text.
#include <gtest/gtest.h>

#include "platform/display/driver.h"
#include "tests/platform/user/controls/host.h"

using namespace ctltest;

namespace {

using Kind = display::InputEvent::Kind;

// Runs the queue until it is empty, so what an input event caused has happened before a test looks
// at it. TranslateMessage is needed for key messages to yield characters.
void Pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Hands one event to the display layer and pumps at once. A button press can thereby set the focus
// or the capture before the next event is delivered, which the drag and the dropped list depend
// on.
void Mouse(Kind kind, POINT screen, unsigned mods = 0, int clicks = 1) {
    display::InputEvent e{};
    e.kind = kind;
    e.x = screen.x;
    e.y = screen.y;
    e.mods = mods;
    e.clicks = clicks;
    display::DeliverInput(e);
    Pump();
}

// Moves to the point first, as a real pointer would. A count of 2 marks the press as the second of
// a double click, so the caller makes the first click itself.
void ClickAt(POINT screen, unsigned mods = 0, int clicks = 1) {
    Mouse(Kind::MouseMove, screen, mods);
    Mouse(Kind::MouseDown, screen, mods, clicks);
    Mouse(Kind::MouseUp, screen, mods, clicks);
}

// Both events carry the modifiers, so the key counts as shifted or Alt-held from press to release.
void Press(int vk, unsigned mods = 0) {
    display::InputEvent e{};
    e.kind = Kind::KeyDown;
    e.vkey = vk;
    e.mods = mods;
    display::DeliverInput(e);
    e.kind = Kind::KeyUp;
    display::DeliverInput(e);
    Pump();
}

void TypeText(const std::string& text) {
    display::InputEvent e{};
    e.kind = Kind::Text;
    e.text = text;
    display::DeliverInput(e);
    Pump();
}

// Input events take screen coordinates, while the tests think in the client coordinates of a
// control.
POINT OnScreen(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
}

DWORD Sel(HWND e) { return static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0)); }
DWORD Range(int a, int b) { return static_cast<DWORD>(MAKELONG(a, b)); }

TEST(RealInput, DraggingAndShiftSelectInAnEdit) {
    Host host;
    HWND e = host.Make("edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 20, 8023);
    ClickAt(OnScreen(e, 5, 5));
    ASSERT_EQ(GetFocus(), e);
    TypeText("alpha beta");
    EXPECT_EQ(Text(e), "alpha beta");
    Press(VK_HOME);
    Press(VK_RIGHT, display::kShift);
    Press(VK_RIGHT, display::kShift);
    EXPECT_EQ(Sel(e), Range(0, 2)) << "shift held at the keyboard extends";
    // Drag from the start past the right edge: the capture keeps the moves coming.
    Mouse(Kind::MouseMove, OnScreen(e, 1, 5));
    Mouse(Kind::MouseDown, OnScreen(e, 1, 5));
    // x = 400 is well outside the 200-pixel edit, over the parent, so without capture this move
    // and the release would go to another window.
    Mouse(Kind::MouseMove, OnScreen(e, 400, 5));
    Mouse(Kind::MouseUp, OnScreen(e, 400, 5));
    EXPECT_EQ(Sel(e), Range(0, 10));
    // A capture left behind would pull the following click away from the window under the pointer.
    EXPECT_EQ(GetCapture(), 0);
    ClickAt(OnScreen(e, 1, 5));
    EXPECT_EQ(Sel(e), Range(0, 0));
    Press(VK_END, display::kShift);
    EXPECT_EQ(Sel(e), Range(0, 10));
}

TEST(RealInput, TypedTextInTheCodePage) {
    Host host;
    HWND e = host.Make("edit", "", ES_AUTOHSCROLL, 10, 10, 200, 20, 8023);
    SetFocus(e);
    // The bytes C3 A9 are one character in UTF-8. The control must hold it as one too, or a single
    // backspace would leave half of it before the "e!".
    TypeText("caf\xC3\xA9");
    Press(VK_BACK);
    TypeText("e!");
    EXPECT_EQ(Text(e), "cafe!") << "backspace takes a whole character";
}

TEST(RealInput, TheDroppedListTakesAClickFromAnotherWindow) {
    Host host;
    HWND cb = host.Make("combobox", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 10, 10, 200, 120, 2000);
    for (const char* s : {"a.txt", "b.txt", "c.txt"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT rc{};
    GetClientRect(cb, &rc);
    // Four pixels in from the right edge lies on the combo box's drop button.
    ClickAt(OnScreen(cb, rc.right - 4, rc.bottom / 2));
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The open list holds the mouse capture, which gives the test its handle.
    HWND list = GetCapture();
    ASSERT_NE(list, 0);
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // The point is taken relative to the list, a separate window, and falls in entry 1, "b.txt".
    ClickAt(OnScreen(list, 5, item.top + 2));
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Text(cb), "b.txt");
    EXPECT_EQ(host.Notifications(cb, CBN_SELCHANGE), 1);
    // Alt+Down opens it from the keyboard, Esc closes it.
    Press(VK_DOWN, display::kAlt);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0)) << "Alt+Down";
    Press(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    Press(VK_F4);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0)) << "F4";
    // F4 toggles, so this closes the list again before the last part opens it with the mouse.
    Press(VK_F4);
    // Open again and click on the parent far from the list: it closes and nothing changes.
    ClickAt(OnScreen(cb, rc.right - 4, rc.bottom / 2));
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    ClickAt(OnScreen(host.hwnd(), 400, 300));
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Text(cb), "b.txt");
}

TEST(RealInput, ListBoxClickAndDoubleClick) {
    Host host;
    HWND lb = host.Make("listbox", "", WS_BORDER | LBS_NOTIFY, 10, 10, 150, 100, 8008);
    for (const char* s : {"Courier", "Helv", "Tms Rmn"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT item{};
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT p = OnScreen(lb, 5, item.top + 2);
    ClickAt(p);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(host.Notifications(lb, LBN_SELCHANGE), 1);
    // The same point with a click count of 2 completes a double click on the entry chosen just
    // before.
    ClickAt(p, 0, 2);
    EXPECT_EQ(host.Notifications(lb, LBN_DBLCLK), 1);
}

TEST(RealInput, AGroupBoxLetsClicksThroughToTheControlsInside) {
    Host host;
    host.Make("button", "Current Device/Driver ", BS_GROUPBOX, 10, 10, 200, 100, -1);
    HWND setup = host.Make("button", "&Setup ...", BS_PUSHBUTTON, 120, 20, 80, 24, 8020);
    HWND label = host.Make("static", "Device:", SS_LEFT, 20, 30, 80, 12, -1);
    // The frame spans 300 by 200 and so covers both buttons, as the group box does; hit testing
    // has to pass over the two to reach them.
    HWND frame = host.Make("static", "", SS_BLACKFRAME, 0, 0, 300, 200, 3051);  // a panel round it all
    HWND expand = host.Make("button", "&Expand", BS_AUTOCHECKBOX, 20, 60, 80, 16, 8034);
    (void)label;
    (void)frame;
    RECT r{};
    GetWindowRect(setup, &r);
    // Window rectangles are already in screen coordinates, so the centre needs no conversion.
    ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(host.Notifications(setup, BN_CLICKED), 1);
    GetWindowRect(expand, &r);
    ClickAt(POINT{r.left + 4, (r.top + r.bottom) / 2});
    EXPECT_EQ(SendMessage(expand, BM_GETCHECK, 0, 0), 1) << "beneath the group box and the panel";
}

}  // namespace
