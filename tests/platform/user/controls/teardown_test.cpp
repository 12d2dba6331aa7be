// A parent may destroy a control from inside the control's own notification; a destroyed control
// leaves no timer behind.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/user/controls/host.h"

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

// Runs the message loop for `ms`; counts the WM_TIMER messages for each window in `windows`.
std::vector<int> RunLoop(int ms, const std::vector<HWND>& windows) {
    std::vector<int> timers(windows.size(), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        MSG m;
        if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (size_t i = 0; i < windows.size(); ++i)
            if (m.message == WM_TIMER && m.hwnd == windows[i]) timers[i]++;
        DispatchMessage(&m);
    }
    return timers;
}

// A scroll bar held down on an arrow repeats through a timer; destroyed while it repeats, its
// timer must end with it, also for whatever window gets its handle next.
TEST(Teardown, ADestroyedWindowGetsNoMoreTimerMessages) {
    Host host;
    HWND s = host.Make("scrollbar", "", SBS_VERT, 10, 10, 16, 100, 42);
    ASSERT_NE(s, 0);
    SetScrollRange(s, SB_CTL, 0, 100, FALSE);
    SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 95));  // the down arrow
    host.Clear();
    RunLoop(600, {});
    ASSERT_GT(host.Of(WM_VSCROLL).size(), 2u) << "the arrow does not repeat";

    SetTimer(host.hwnd(), 7, 10, nullptr);  // shows that timers do run
    DestroyWindow(s);
    HWND next = host.Make("scrollbar", "", SBS_VERT, 10, 10, 16, 100, 43);
    std::vector<int> timers = RunLoop(300, {s, next, host.hwnd()});
    KillTimer(host.hwnd(), 7);
    EXPECT_EQ(timers[0], 0);
    EXPECT_EQ(timers[1], 0);
    EXPECT_GT(timers[2], 5);
}

}  // namespace
