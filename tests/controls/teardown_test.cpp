// A parent may destroy a control from inside the control's own notification; a destroyed control
// leaves no timer behind.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/controls/host.h"

using namespace ctltest;

namespace {

struct Case {
    const char* what;
    const char* cls;
    DWORD style;
    int code;  // the notification that destroys it; -1 for WM_VSCROLL
    void (*act)(HWND ctl);
};

TEST(Teardown, ControlsSurviveBeingDestroyedByTheirNotification) {
    const Case cases[] = {
        {"button released by space", "button", BS_AUTOCHECKBOX, BN_CLICKED, [](HWND b) { Keys(b, {VK_SPACE}); }},
        {"list double click", "listbox", LBS_NOTIFY, LBN_SELCHANGE,
         [](HWND lb) {
             SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
             SendMessage(lb, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
         }},
        {"combo pick", "combobox", CBS_DROPDOWN, CBN_CLOSEUP,
         [](HWND cb) {
             SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
             SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
             SendMessage(cb, WM_KEYDOWN, VK_DOWN, 1);
             SendMessage(cb, WM_KEYDOWN, VK_RETURN, 1);
         }},
        {"combo drop", "combobox", CBS_DROPDOWNLIST, CBN_DROPDOWN, [](HWND cb) { SendMessage(cb, WM_KEYDOWN, VK_F4, 1); }},
        {"edit typing", "edit", ES_AUTOHSCROLL, EN_UPDATE, [](HWND e) { Type(e, "a"); }},
        {"scroll bar key", "scrollbar", SBS_VERT, -1, [](HWND s) { SendMessage(s, WM_KEYDOWN, VK_DOWN, 1); }},
        {"scroll bar thumb", "scrollbar", SBS_VERT, -1,
         [](HWND s) {
             SetScrollRange(s, SB_CTL, 0, 10, FALSE);
             SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 24));
             SendMessage(s, WM_LBUTTONUP, 0, MAKELPARAM(8, 60));
         }},
    };
    for (const Case& c : cases) {
        Host host;
        HWND w = host.Make(c.cls, "", c.style, 10, 10, 100, 100, 42);
        ASSERT_NE(w, 0) << c.what;
        host.DestroyOn(c.code);
        c.act(w);
        EXPECT_FALSE(IsWindow(w)) << c.what << ": the notification never came";
        EXPECT_EQ(GetCapture(), 0) << c.what;
    }
}

// A scroll bar held down on an arrow repeats through a timer; destroyed while held, its timer
// must end with it, also for whatever window gets its handle next.
TEST(Teardown, ADestroyedWindowGetsNoMoreTimerMessages) {
    Host host;
    HWND s = host.Make("scrollbar", "", SBS_VERT, 10, 10, 16, 100, 42);
    ASSERT_NE(s, 0);
    SetScrollRange(s, SB_CTL, 0, 100, FALSE);
    SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 95));  // the down arrow
    SetTimer(host.hwnd(), 7, 10, nullptr);                          // shows that timers do run
    DestroyWindow(s);
    HWND next = host.Make("scrollbar", "", SBS_VERT, 10, 10, 16, 100, 43);

    int dead = 0, alive = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        MSG m;
        if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (m.message == WM_TIMER && (m.hwnd == s || m.hwnd == next)) dead++;
        if (m.message == WM_TIMER && m.hwnd == host.hwnd()) alive++;
        DispatchMessage(&m);
    }
    KillTimer(host.hwnd(), 7);
    EXPECT_EQ(dead, 0);
    EXPECT_GT(alive, 5);
}

}  // namespace
