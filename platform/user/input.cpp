// Input: events of the display driver (or automation) become mouse and keyboard messages when the
// queue reaches them, so that capture and focus set by earlier messages decide where they go.
#include <array>

#include "platform/kernel/eventloop.h"
#include "platform/user/wnd.h"

namespace user {
HWND IconicAt(POINT p);

namespace {

// `raw` holds events as they arrived, `ready` the messages made from them. `down` changes when an
// event is converted, so key state matches the messages being read, not the keys at this instant.
struct InputState {
    std::deque<display::InputEvent> raw;
    std::deque<MSG> ready;
    std::array<bool, 256> down{};
    POINT pointer{};
    bool pointerKnown = false;
};
InputState& Input() {
    // Allocated once and not freed, so it stays usable while static objects are destroyed at exit.
    static auto* s = new InputState;
    return *s;
}

void Emit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.pt = Input().pointer;
    m.time = static_cast<DWORD>(GetMessageTime());
    Input().ready.push_back(m);
}

// The modifiers are overwritten from each mouse or key event, so a release that was never reported
// is put right by the next one.
void SetMods(unsigned mods) {
    auto& d = Input().down;
    d[VK_SHIFT] = (mods & display::kShift) != 0;
    d[VK_CONTROL] = (mods & display::kCtrl) != 0;
    d[VK_MENU] = (mods & display::kAlt) != 0;
}

WPARAM MouseKeys() {
    auto& d = Input().down;
    WPARAM k = 0;
    if (d[VK_LBUTTON]) k |= MK_LBUTTON;
    if (d[0x02]) k |= MK_RBUTTON;
    if (d[VK_SHIFT]) k |= MK_SHIFT;
    if (d[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

// The deepest child of `parent` under a screen point that takes the mouse. A child answering
// HTTRANSPARENT (a group box, a static) lets it through to the siblings beneath; disabled and
// hidden children are passed over, as WindowFromPoint does.
HWND HitChild(Wnd* parent, POINT p, int* hit) {
    POINT o = ClientOriginOnScreen(parent);
    POINT local{p.x - o.x, p.y - o.y};
    // Children are clipped to the parent's client area: a point outside it hits none of them, even
    // where a child's rectangle extends further.
    Rect cr{0, 0, parent->client.Width(), parent->client.Height()};
    if (!cr.Contains(local)) return 0;
    std::vector<HWND> kids = parent->children;
    for (HWND c : kids) {
        Wnd* cw = W(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED) || !cw->rect.Contains(local)) continue;
        LRESULT r = SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        // The handler may have destroyed the child, so it is looked up again before use.
        if (r == HTTRANSPARENT || !(cw = W(c))) continue;
        // Only a client-area hit goes deeper; a hit on the child's own frame or scroll bar stays
        // with the child, and `hit` keeps that code.
        if (r == HTCLIENT)
            if (HWND d = HitChild(cw, p, hit)) return d;
        *hit = static_cast<int>(r);
        return c;
    }
    return 0;
}

// Top-level windows are tried from the front of the list, where activation puts them. Minimised
// ones are skipped because IconicAt finds them by their icon. Disabled ones are not skipped:
// ConvertMouse needs them to bring up the box that blocks them.
HWND HitWindow(POINT p, int* hit) {
    std::vector<HWND> tops = TopLevels();
    for (HWND t : tops) {
        Wnd* w = W(t);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || !w->rect.Contains(p)) continue;
        LRESULT r = SendMessage(t, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        if (!(w = W(t))) continue;
        if (r == HTCLIENT)
            if (HWND d = HitChild(w, p, hit)) return d;
        *hit = static_cast<int>(r);
        return t;
    }
    *hit = HTNOWHERE;
    return 0;
}

LPARAM ClientPoint(HWND h, POINT p) {
    POINT c = p;
    ScreenToClient(h, &c);
    return MAKELPARAM(c.x, c.y);
}

// A window counts as disabled if it or an ancestor is.
bool Disabled(HWND h) {
    for (Wnd* w = W(h); w; w = w->parent ? W(w->parent) : nullptr)
        if (w->style & WS_DISABLED) return true;
    return false;
}

// The stages run in order of priority, and one that takes the event ends the work: a frame drag,
// then capture, then a press on a minimised icon, then the hit test. Pointer and key state are
// updated before all of them, so they stay right even when no message results.
void ConvertMouse(const display::InputEvent& e) {
    POINT p{e.x, e.y};
    TrackPointer(p.x, p.y);
    SetMods(e.mods);
    using K = display::InputEvent::Kind;
    bool left = e.button == 1;
    if (e.kind == K::MouseDown && e.button <= 3) Input().down[left ? VK_LBUTTON : 0x02] = true;
    if (e.kind == K::MouseUp && e.button <= 3) Input().down[left ? VK_LBUTTON : 0x02] = false;
    if (e.button == 2) return;

    if (NcDragging()) {
        if (e.kind == K::MouseMove) NcDragMove(p);
        else if (e.kind == K::MouseUp) NcDragEnd();
        return;
    }
    // Captured input skips the hit test, the cursor message and double clicks: a second quick
    // press arrives as an ordinary button-down.
    if (HWND cap = GetCapture()) {
        UINT m = e.kind == K::MouseMove ? WM_MOUSEMOVE
               : e.kind == K::MouseDown ? (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
                                        : (left ? WM_LBUTTONUP : WM_RBUTTONUP);
        Emit(cap, m, MouseKeys(), ClientPoint(cap, p));
        return;
    }
    if (e.kind == K::MouseDown) {
        if (HWND icon = IconicAt(p)) {
            if (e.clicks >= 2) ShowWindow(icon, SW_RESTORE);
            else if (!Disabled(icon)) ActivateTopLevel(icon, WA_CLICKACTIVE);
            return;
        }
    }
    int hit;
    HWND h = HitWindow(p, &hit);
    if (!h) return;
    if (e.kind == K::MouseDown) {
        HWND top = TopLevelOf(h);
        if (Disabled(top)) {
            // A click on a window that a modal dialog or message box disabled brings that box up.
            if (HWND popup = EnabledPopupOf(top)) ActivateTopLevel(popup, WA_CLICKACTIVE);
            return;
        }
        // Activation is sent now, while the button message is only queued later, so the window is
        // active before it sees the click. The handlers may destroy the target, hence the check
        // after it.
        if (GetActiveWindow() != top || !HasDesktopFocus()) ActivateTopLevel(top, WA_CLICKACTIVE);
        if (!W(h)) return;
    }
    if (Disabled(h)) return;
    if (hit == HTCLIENT) {
        // Sent rather than queued, so the cursor is settled before the mouse message is read.
        SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, 0));
        if (!W(h)) return;
        // A double click needs both a click count of 2 or more and CS_DBLCLKS on the class;
        // without the style the second press is a plain button-down.
        UINT m;
        if (e.kind == K::MouseMove) m = WM_MOUSEMOVE;
        else if (e.kind == K::MouseUp) m = left ? WM_LBUTTONUP : WM_RBUTTONUP;
        else if (e.clicks >= 2 && (W(h)->cls->style & CS_DBLCLKS)) m = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        else m = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        Emit(h, m, MouseKeys(), ClientPoint(h, p));
    } else if (left) {
        UINT m = e.kind == K::MouseMove ? WM_NCMOUSEMOVE
               : e.kind == K::MouseUp   ? WM_NCLBUTTONUP
               : e.clicks >= 2          ? WM_NCLBUTTONDBLCLK
                                        : WM_NCLBUTTONDOWN;
        // Non-client messages carry the hit code in wParam and screen coordinates, not client
        // ones.
        Emit(h, m, static_cast<WPARAM>(hit), MAKELPARAM(p.x, p.y));
    }
}

void ConvertKey(const display::InputEvent& e) {
    using K = display::InputEvent::Kind;
    SetMods(e.mods);
    int vk = e.vkey & 0xFF;
    bool downEvt = e.kind == K::KeyDown;
    // Read before the table is updated, since it decides the repeat bit below.
    bool wasDown = Input().down[vk];
    // Written after SetMods, so for a modifier key its own event outweighs the event's modifier
    // mask.
    if (vk) Input().down[vk] = downEvt;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) Input().down[vk] = downEvt;
    HWND target = GetFocus();
    bool alt = (e.mods & display::kAlt) != 0;
    // Without a focus window the key goes to the active window, and then as a system key.
    bool sys = alt || vk == VK_F10 || !target;
    if (!target) target = GetActiveWindow();
    if (!target || !vk) return;
    // The repeat count is 1 and the virtual key sits in bits 16 to 23: 0x41 gives 0x00410001, with
    // Alt 0x20410001, and released without Alt 0xC0410001 in the low 32 bits.
    LPARAM lp = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
    if (alt) lp |= 1L << 29;
    if (!downEvt) lp |= (1L << 30) | (1L << 31);
    else if (wasDown) lp |= 1L << 30;
    UINT m = downEvt ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Emit(target, m, static_cast<WPARAM>(vk), lp);
}

// Unlike keys, text has no fallback to the active window and is dropped when nothing has the
// focus.
void ConvertText(const display::InputEvent& e) {
    HWND target = GetFocus();
    if (!target) return;
    // Alt with a letter is a command (a mnemonic, a menu), not typing; some desktops still send the
    // letter as text. Ctrl with Alt is AltGr, which types.
    bool alt = Input().down[VK_MENU] || (e.mods & display::kAlt);
    bool ctrl = Input().down[VK_CONTROL] || (e.mods & display::kCtrl);
    if (alt && !ctrl) return;
    // The layer's code page is UTF-8: a character travels as its bytes, one WM_CHAR each.
    for (unsigned char c : e.text) Emit(target, WM_CHAR, c, 1);
}

// Stops at the first event that yields a message, so later events are converted only after that
// message has been taken and may have moved focus or capture. Events that yield nothing are used
// up on the way.
void ConvertOne() {
    InputState& s = Input();
    while (s.ready.empty() && !s.raw.empty()) {
        display::InputEvent e = s.raw.front();
        // Removed before it is handled: conversion sends messages, and a handler that reads the
        // queue must not meet the same event again.
        s.raw.pop_front();
        using K = display::InputEvent::Kind;
        switch (e.kind) {
        case K::MouseMove:
        case K::MouseDown:
        case K::MouseUp: ConvertMouse(e); break;
        case K::KeyDown:
        case K::KeyUp: ConvertKey(e); break;
        case K::Text: ConvertText(e); break;
        case K::Close:
            // A disabled window ignores the close request, so the owner of an open modal box
            // cannot be closed from the desktop.
            for (HWND t : TopLevels())
                if (Wnd* w = W(t); w && w->native == e.native && !(w->style & WS_DISABLED)) {
                    PostMessage(t, WM_SYSCOMMAND, SC_CLOSE, 0);
                    break;
                }
            break;
        case K::Exposed:
            // A native id of 0 stands for every window. The whole surface is marked dirty, and no
            // paint message is sent here.
            for (HWND t : TopLevels())
                if (Wnd* w = W(t); w && w->surface && (e.native == 0 || w->native == e.native))
                    gdi::MarkDirty(w->surface, {0, 0, gdi::SurfaceWidth(w->surface), gdi::SurfaceHeight(w->surface)});
            break;
        case K::FocusLost: DesktopFocusLost(); break;
        case K::FocusGained: {
            // Stays 0 when no top-level window has that native id; DesktopFocusGained then falls
            // back to the active window.
            HWND top = 0;
            for (HWND t : TopLevels())
                if (Wnd* w = W(t); w && e.native && w->native == e.native) top = t;
            DesktopFocusGained(top);
            break;
        }
        }
    }
}

}  // namespace

// Only stores the event and wakes the loop; conversion waits until TakeInputMessage is called.
void QueueInput(const display::InputEvent& e) {
    Input().raw.push_back(e);
    kernel::WakeEventLoop();
}

// With `remove` false the message stays at the front and the next call finds it again. Messages
// whose window has gone are dropped here.
bool TakeInputMessage(MSG* msg, bool remove) {
    InputState& s = Input();
    for (;;) {
        if (s.ready.empty()) ConvertOne();
        if (s.ready.empty()) return false;
        if (!W(s.ready.front().hwnd)) {
            s.ready.pop_front();
            continue;
        }
        *msg = s.ready.front();
        if (remove) s.ready.pop_front();
        return true;
    }
}

// May be true although no message follows, since a raw event can convert to nothing.
bool InputPending() { return !Input().raw.empty() || !Input().ready.empty(); }

// Nothing to do, because TakeInputMessage checks each window before handing out its message.
void InputWindowGone(HWND) {}

void TrackPointer(int x, int y) {
    Input().pointer = {x, y};
    Input().pointerKnown = true;
}

// The driver is asked only until a position is known; after that, mouse events keep it current.
POINT PointerPos() {
    if (!Input().pointerKnown) {
        Input().pointer = display::Current().PointerPosition();
        Input().pointerKnown = true;
    }
    return Input().pointer;
}

}  // namespace user

using namespace user;

extern "C" {

// A held key gives -32768, so both a sign test and a test of 0x8000 work. No toggle state is
// reported.
int GetKeyState(int vkey) {
    if (vkey < 0 || vkey > 255) return 0;
    return Input().down[static_cast<size_t>(vkey)] ? static_cast<int16_t>(0x8000) : 0;
}

// Reads the same table, so it too reflects the last converted event rather than the live keyboard.
int GetAsyncKeyState(int vkey) { return GetKeyState(vkey); }

}  // extern "C"
