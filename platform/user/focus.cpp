// Keyboard focus, activation of top-level windows and of the program among the desktop's, enabling,
// and mouse capture.
#include <algorithm>

#include "platform/user/remote.h"
#include "platform/user/wnd.h"

namespace user {
namespace {

struct FocusState {
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    // The program holds the desktop's keyboard focus. While another program has it, `active` and
    // `focus` stay what they were: the program's active window is only drawn inactive, and is
    // still the one its message boxes belong to.
    bool desktop = true;
};
FocusState& FocusWindows() {
    static FocusState f;
    return f;
}

bool Within(HWND root, HWND h) { return h && (h == root || IsChild(root, h)); }

// The program gets or loses the desktop's focus: the caret shows only with it, and every top-level
// window hears of it (WM_ACTIVATEAPP; the other program's task is not known here: lParam 0).
void SetDesktop(bool on) {
    FocusState& f = FocusWindows();
    if (f.desktop == on) return;
    if (!on) TouchCaret();
    f.desktop = on;
    if (on) TouchCaret();
    std::vector<HWND> tops = TopLevels();
    for (HWND t : tops)
        if (W(t)) SendMessage(t, WM_ACTIVATEAPP, on, 0);
}

}  // namespace

HWND ActivateTopLevel(HWND hwnd, int how, bool takeDesktop) {
    FocusState& f = FocusWindows();
    HWND old = f.active;
    // Handed on inside a program that another program has the desktop's focus for, activation
    // stays inside: the window is not raised nor drawn active, and takes no keyboard from anyone.
    bool quiet = !f.desktop && !takeDesktop;
    if (old == hwnd && (f.desktop || quiet || !hwnd)) return old;
    if (hwnd && !W(hwnd)) return old;
    if (hwnd && !f.desktop && !quiet) {
        // Activating a window takes the desktop's focus back for the program.
        SetDesktop(true);
        if (!W(hwnd)) return old;
        if (old == hwnd) {
            if (Wnd* w = W(hwnd); w->native) display::Current().RaiseNative(w->native);
            SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
            return old;
        }
    }
    if (W(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old)));
    }
    f.active = hwnd;
    if (!hwnd) {
        if (f.focus) SetFocus(0);
        return old;
    }
    Wnd* w = W(hwnd);
    auto& t = TopLevels();
    t.erase(std::remove(t.begin(), t.end(), hwnd), t.end());
    t.insert(t.begin(), hwnd);
    if (!quiet) {
        if (w->native) display::Current().RaiseNative(w->native);
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    }
    if (W(hwnd)) SendMessage(hwnd, WM_ACTIVATE, static_cast<WPARAM>(how), MAKELPARAM(old, IsIconic(hwnd)));
    return old;
}

bool HasDesktopFocus() { return FocusWindows().desktop; }

void DesktopFocusLost() {
    FocusState& f = FocusWindows();
    if (!f.desktop) return;
    if (W(f.active)) SendMessage(f.active, WM_NCACTIVATE, FALSE, 0);
    SetDesktop(false);
}

void DesktopFocusGained(HWND top) {
    FocusState& f = FocusWindows();
    if (f.desktop) return;  // moves between the program's own windows are the program's business
    HWND want = W(top) ? top : f.active;
    // A window that a modal dialog or message box disabled hands activation to that box; one that
    // the program disabled for itself, to the window that was active.
    if (Wnd* w = W(want); w && (w->style & WS_DISABLED)) {
        HWND popup = EnabledPopupOf(want);
        want = popup ? popup : f.active;
    }
    if (want) ActivateTopLevel(want, WA_ACTIVE);
    else SetDesktop(true);
}

HWND EnabledPopupOf(HWND owner) {
    for (HWND t : TopLevels())
        if (Wnd* o = W(t); o && o->owner == owner && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return t;
    return 0;
}

void WindowDestroyedFocus(Wnd* w) {
    FocusState& f = FocusWindows();
    if (Within(w->hwnd, f.focus)) f.focus = 0;
    if (f.active == w->hwnd) f.active = 0;
    if (Within(w->hwnd, f.capture)) f.capture = 0;
}

}  // namespace user

using namespace user;

extern "C" {

HWND SetFocus(HWND hwnd) {
    FocusState& f = FocusWindows();
    HWND old = f.focus;
    if (hwnd && !W(hwnd)) return 0;
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (top != f.active) {
            if (W(top) && (W(top)->style & WS_DISABLED)) return 0;
            ActivateTopLevel(top, WA_ACTIVE);
            old = f.focus;
            if (!W(hwnd)) return 0;
        }
    }
    if (old == hwnd) return old;
    f.focus = 0;
    if (W(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // A window that got focus elsewhere while losing it keeps that outcome.
    if (f.focus != 0) return old;
    f.focus = W(hwnd) ? hwnd : 0;
    if (f.focus) SendMessage(hwnd, WM_SETFOCUS, W(old) ? old : 0, 0);
    DialogFocusChanged(old, f.focus);
    return W(old) ? old : 0;
}

HWND GetFocus(void) { return W(FocusWindows().focus) ? FocusWindows().focus : 0; }

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd && !W(hwnd)) {
        if (Remote() && Remote()->Owns(hwnd)) return Remote()->Activate(hwnd);
        return 0;
    }
    HWND top = TopLevelOf(hwnd);
    if (top && (W(top)->style & WS_DISABLED)) return 0;
    return ActivateTopLevel(top, WA_ACTIVE);
}

HWND GetActiveWindow(void) { return W(FocusWindows().active) ? FocusWindows().active : 0; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Wnd* w = W(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        if (Within(hwnd, FocusWindows().capture)) ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
        if (Within(hwnd, FocusWindows().focus)) SetFocus(0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Wnd* w = W(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = FocusWindows().capture;
    FocusWindows().capture = W(hwnd) ? hwnd : 0;
    return W(old) ? old : 0;
}

void ReleaseCapture(void) { FocusWindows().capture = 0; }

HWND GetCapture(void) { return W(FocusWindows().capture) ? FocusWindows().capture : 0; }

}  // extern "C"
