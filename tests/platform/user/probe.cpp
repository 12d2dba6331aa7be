// Probe controls and input helpers for the USER tests.
#include "tests/platform/user/probe.h"

#include <deque>
#include <functional>

#include "platform/display/driver.h"
#include "platform/kernel/eventloop.h"

namespace probe {
namespace {

// Window procedures here play dialog controls and write what reaches them to the shared log as
// "id:what"; messages they do not handle go on to Common and then DefWindowProc. The input helpers
// go the other way, building display events and handing them to the driver. A third path runs
// queued steps: an idle hook posts to a hidden helper window, which takes one step per message.
// Register must come first, because the helper window needs its class. The log and the step queue
// outlive a test. Ids are cut to signed 16 bits, so 65535 is logged as -1.
std::string Id(HWND h) { return std::to_string(static_cast<int16_t>(GetDlgCtrlID(h))); }

void Note(HWND h, const std::string& what) { Log().push_back(Id(h) + ":" + what); }

LRESULT Common(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETFOCUS: Note(h, "focus"); return 0;
    case WM_CHAR: Note(h, std::string("char ") + static_cast<char>(wp)); return 0;
    // The BeginPaint and EndPaint pair marks the window as painted; without it WM_PAINT would keep
    // coming and Pump would not run dry.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT Button(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case WM_KEYUP:
        if (wp == VK_SPACE) {
            // Logged before the send, so the click precedes whatever the parent's WM_COMMAND
            // handler records.
            Note(h, "click");
            SendMessage(GetParent(h), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(h)), MAKELPARAM(h, BN_CLICKED));
        }
        return 0;
    default: return Common(h, msg, wp, lp);
    }
}

LRESULT Radio(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    // Unlike Button, this only logs the click: the parent gets no WM_COMMAND.
    if (msg == WM_KEYUP && wp == VK_SPACE) {
        Note(h, "click");
        return 0;
    }
    return Common(h, msg, wp, lp);
}

LRESULT Static(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    // Lets the mouse fall through to the window beneath the label.
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return Common(h, msg, wp, lp);
}

LRESULT Edit(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    if (msg == WM_LBUTTONDOWN) {
        // SetFocus sends WM_SETFOCUS at once, so "down" has to be noted first to appear ahead of
        // "focus".
        Note(h, "down");
        SetFocus(h);
        return 0;
    }
    if (msg == EM_SETSEL) {
        Note(h, "setsel");
        return 0;
    }
    return Common(h, msg, wp, lp);
}

std::deque<std::function<void()>>& Steps() {
    static std::deque<std::function<void()>> s;
    return s;
}

LRESULT Helper(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 77 && !Steps().empty()) {
        // The step leaves the queue before it runs: it may open a nested message loop that takes
        // further steps, and must not be found at the front again.
        auto step = std::move(Steps().front());
        Steps().pop_front();
        step();
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

HWND HelperWindow() {
    static HWND h = 0;
    if (!IsWindow(h)) {
        h = CreateWindow("probehelper", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
        kernel::AddIdleHook([] {
            // Posting instead of calling the step here makes it run from ordinary dispatch, inside
            // whichever loop is then in force.
            if (!Steps().empty()) PostMessage(HelperWindow(), WM_USER + 77, 0, 0);
        });
    }
    return h;
}

void Deliver(display::InputEvent e) { display::DeliverInput(e); }

}  // namespace

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

void Clear() { Log().clear(); }

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::pair<const char*, WNDPROC> classes[] = {
        {"probebutton", Button}, {"proberadio", Radio}, {"probestatic", Static}, {"probeedit", Edit}, {"probehelper", Helper}};
    for (auto& [name, proc] : classes) {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        // A global class can be used from any module, not just the one that registered it.
        wc.style = CS_GLOBALCLASS;
        RegisterClass(&wc);
    }
    HelperWindow();
}

void Key(int vk, unsigned mods) {
    // As a keyboard does: modifiers go down first and come up last.
    const std::pair<unsigned, int> modKeys[] = {{display::kCtrl, VK_CONTROL}, {display::kAlt, VK_MENU}, {display::kShift, VK_SHIFT}};
    display::InputEvent e{};
    unsigned held = 0;
    for (auto& [bit, key] : modKeys)
        if (mods & bit) {
            // The state sent with a modifier's press already includes it, and the one sent with
            // its release no longer does. Ctrl+Shift goes down as Ctrl, then Ctrl+Shift; Ctrl is
            // released first, leaving Shift, then nothing.
            held |= bit;
            e = {};
            e.kind = display::InputEvent::Kind::KeyDown;
            e.vkey = key;
            e.mods = held;
            Deliver(e);
        }
    e = {};
    e.kind = display::InputEvent::Kind::KeyDown;
    e.vkey = vk;
    e.mods = mods;
    Deliver(e);
    e.kind = display::InputEvent::Kind::KeyUp;
    Deliver(e);
    for (auto& [bit, key] : modKeys)
        if (mods & bit) {
            held &= ~bit;
            e = {};
            e.kind = display::InputEvent::Kind::KeyUp;
            e.vkey = key;
            e.mods = held;
            Deliver(e);
        }
}

void Char(const std::string& text) {
    display::InputEvent e{};
    e.kind = display::InputEvent::Kind::Text;
    e.text = text;
    Deliver(e);
}

void ClickAt(int x, int y, int clicks) {
    display::InputEvent e{};
    e.x = x;
    e.y = y;
    e.kind = display::InputEvent::Kind::MouseMove;
    Deliver(e);
    // Set after the move, so only press and release carry the count. A count of 2 sends one pair
    // marked 2, not two pairs.
    e.clicks = clicks;
    e.kind = display::InputEvent::Kind::MouseDown;
    Deliver(e);
    e.kind = display::InputEvent::Kind::MouseUp;
    Deliver(e);
}

void Drag(int x, int y, int to_x, int to_y) {
    display::InputEvent e{};
    e.x = x;
    e.y = y;
    e.button = 1;
    e.kind = display::InputEvent::Kind::MouseMove;
    Deliver(e);
    e.kind = display::InputEvent::Kind::MouseDown;
    Deliver(e);
    e.x = to_x;
    e.y = to_y;
    e.kind = display::InputEvent::Kind::MouseMove;
    Deliver(e);
    e.kind = display::InputEvent::Kind::MouseUp;
    Deliver(e);
}

void ClickCentre(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void WhenIdle(std::function<void()> step) {
    // Makes sure the window and its idle hook exist before a step waits on them. A step that no
    // loop gets to stays queued for the next one.
    HelperWindow();
    Steps().push_back(std::move(step));
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

std::string TextOf(HWND h) {
    char buf[512];
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

}  // namespace probe
