// The dialog manager's keyboard: Tab and arrow navigation, Enter and Esc, mnemonics, and the
// default push button following the focus.
#include <cctype>

#include "platform/user/dialog.h"

namespace user {
namespace {

// The message goes along in lParam so that a control can answer for that very key; without one,
// lParam is null and the answer is a general one.
LRESULT Code(HWND h, const MSG* msg = nullptr) {
    return SendMessage(h, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
}

bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

// Both bits count, so the answer stays the same when the button gains or loses the default look.
bool IsPush(HWND h) { return h && (Code(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// The low four style bits hold the button kind. The class is compared too, since other classes
// give those bits other meanings.
bool IsButtonStyle(HWND h, DWORD kind) {
    Wnd* w = W(h);
    return w && ClassNameOf(w) == "button" && (w->style & 0x0F) == kind;
}

bool IsLabel(HWND h) { return (Code(h) & DLGC_STATIC) || IsButtonStyle(h, BS_GROUPBOX); }

// The character after a single '&' in a control's text, lower case, or 0.
int Mnemonic(HWND h) {
    // Text past 255 characters is cut, so a mnemonic beyond that is not found.
    char text[256];
    GetWindowText(h, text, sizeof text);
    for (char* p = text; *p; ++p) {
        if (*p != '&') continue;
        // A doubled '&' is a literal one and both are skipped: "R&&D &Total" gives 't'.
        if (p[1] == '&') {
            ++p;
            continue;
        }
        // The cast keeps bytes above 127 from reaching tolower as negative values, which is
        // undefined. An '&' at the very end gives 0.
        return p[1] ? std::tolower(static_cast<unsigned char>(p[1])) : 0;
    }
    return 0;
}

// Plays the space bar on the control. The key-down handler may destroy the window, so the key-up
// is sent only if it still exists.
void Press(HWND h) {
    SendMessage(h, WM_KEYDOWN, VK_SPACE, 1 | (0x39L << 16));
    if (W(h)) SendMessage(h, WM_KEYUP, VK_SPACE, 1 | (0x39L << 16) | (1L << 30) | (1L << 31));
}

// The scan starts after `from` and wraps, so controls sharing a letter take turns: with four
// children and `from` at index 1 the order is 2, 3, 0, 1. True means the character is used up,
// even for a label with no usable control to move to.
bool DoMnemonic(HWND dlg, HWND from, int ch) {
    ch = std::tolower(ch);
    Wnd* d = W(dlg);
    // Refusing low values also keeps the 0 that Mnemonic returns for "none" from matching.
    if (!d || ch <= ' ') return false;
    // A copy, because the messages sent below run window code that may change the child list.
    std::vector<HWND> kids = d->children;
    size_t n = kids.size(), start = 0;
    for (size_t i = 0; i < n; ++i)
        if (kids[i] == from) start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND c = kids[(start + k) % n];
        if (!Usable(c) || Mnemonic(c) != ch) continue;
        if (IsLabel(c)) {
            // A label's mnemonic moves to the control after it.
            size_t at = (start + k) % n;
            for (size_t j = 1; j < n; ++j) {
                HWND next = kids[(at + j) % n];
                if (Usable(next) && !IsLabel(next)) {
                    DlgSetFocus(dlg, next);
                    return true;
                }
            }
            return true;
        }
        LRESULT code = Code(c);
        // A push button is clicked by notifying the dialog directly and does not get the focus
        // here. Owner-drawn buttons are recognised by style, whatever dialog code they report.
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) || IsButtonStyle(c, BS_OWNERDRAW)) {
            SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(c)), MAKELPARAM(c, BN_CLICKED));
        } else if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
            DlgSetFocus(dlg, c);
            if (W(c)) Press(c);
        } else {
            DlgSetFocus(dlg, c);
        }
        return true;
    }
    return false;
}

// Shared by Enter and Esc. An id without a control is still sent, with a zero handle, which is how
// Esc reaches a dialog that has no Cancel button.
void Command(HWND dlg, int id) {
    HWND ctl = GetDlgItem(dlg, id);
    if (ctl && !IsWindowEnabled(ctl)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(ctl, BN_CLICKED));
}

HWND DialogOf(HWND h) {
    for (Wnd* w = W(h); w; w = w->parent ? W(w->parent) : nullptr)
        if (w->dlg) return w->hwnd;
    return 0;
}

}  // namespace

// Maps a window nested inside a composite control to the direct child of the dialog that holds it;
// the dialog itself gives 0.
HWND DlgChildOf(HWND dlg, HWND h) {
    for (Wnd* w = W(h); w && w->parent; w = W(w->parent))
        if (w->parent == dlg) return w->hwnd;
    return 0;
}

void DlgSetFocus(HWND dlg, HWND ctl) {
    if (!W(ctl)) return;
    if (Code(ctl) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    SetFocus(ctl);
}

// SetFocus calls this once the new focus is in place. A focused push button takes the default
// look; on any other control the look returns to the button of defId, which is not changed here.
void DialogFocusChanged(HWND, HWND now) {
    HWND dlg = DialogOf(W(now) ? W(now)->parent : 0);
    DlgInfo* d = Dlg(dlg);
    if (!d) return;
    HWND child = DlgChildOf(dlg, now);
    HWND def = d->defId ? GetDlgItem(dlg, d->defId) : 0;
    HWND want = IsPush(child) ? child : (IsPush(def) ? def : 0);
    if (want == d->shownDefault) return;
    HWND was = d->shownDefault;
    // Stored before the messages go out, so a focus change made while they are handled compares
    // against the new button.
    d->shownDefault = want;
    if (W(was)) SendMessage(was, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (W(want)) SendMessage(want, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace user

using namespace user;

extern "C" {

// The last candidate tried is `ctl` itself, so a lone tab stop is returned again.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    Wnd* d = W(dlg);
    if (!d) return 0;
    const std::vector<HWND> kids = d->children;
    int n = static_cast<int>(kids.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[static_cast<size_t>(i)] == ctl) at = i;
    for (int k = 1; k <= n; ++k) {
        int i;
        // A `ctl` that is not a child starts the search at the first or last child. Otherwise the
        // extra + n repairs a negative remainder: n = 3, at = 0, backwards gives -1, then 2.
        if (at < 0) i = previous ? n - k : k - 1;
        else i = ((previous ? at - k : at + k) % n + n) % n;
        HWND c = kids[static_cast<size_t>(i)];
        Wnd* cw = W(c);
        if (cw && (cw->style & WS_TABSTOP) && Usable(c)) return c;
    }
    return 0;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    Wnd* d = W(dlg);
    if (!d || !W(ctl)) return 0;
    const std::vector<HWND> kids = d->children;
    int n = static_cast<int>(kids.size()), at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[static_cast<size_t>(i)] == ctl) at = i;
    if (at < 0) return 0;
    // The group runs from the last WS_GROUP control at or before `ctl` to the next WS_GROUP one.
    int first = at;
    while (first > 0 && !(W(kids[static_cast<size_t>(first)])->style & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(W(kids[static_cast<size_t>(last + 1)])->style & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int k = 1; k < size; ++k) {
        // The position is wrapped within the group: first = 2, size = 3, at = 2, one step back
        // gives offset 2, index 4.
        int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
        HWND c = kids[static_cast<size_t>(i)];
        if (Usable(c) && !IsLabel(c)) return c;
    }
    return ctl;
}

// TRUE means the message was used or already dispatched here, so the caller must not dispatch it
// again.
BOOL IsDialogMessage(HWND dlg, LPMSG msg) {
    if (!msg || !W(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    HWND focusChild = DlgChildOf(dlg, msg->hwnd);
    LRESULT code = 0;
    bool keyish = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (keyish) code = Code(msg->hwnd, msg);
    if (keyish && (code & DLGC_WANTMESSAGE)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            // This break leaves only the inner switch; the key then goes to the control through
            // the dispatch at the end.
            if (code & DLGC_WANTTAB) break;
            if (HWND next = GetNextDlgTabItem(dlg, focusChild, (GetKeyState(VK_SHIFT) & 0x8000) != 0)) DlgSetFocus(dlg, next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if ((code & DLGC_WANTARROWS) || !focusChild) break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, focusChild, back);
            if (next && next != focusChild) {
                DlgSetFocus(dlg, next);
                // Moving the focus does not check a radio button, so it is pressed as well.
                if (W(next) && (Code(next) & DLGC_RADIOBUTTON)) Press(next);
            }
            return TRUE;
        }
        // The order is the focused default button, then the id the dialog reports, then IDOK. The
        // cast restores negative ids: 0xFFFF becomes -1.
        case VK_RETURN: {
            int id = IDOK;
            if (focusChild && (Code(focusChild) & DLGC_DEFPUSHBUTTON)) id = GetDlgCtrlID(focusChild);
            else {
                LRESULT r = SendMessage(dlg, DM_GETDEFID, 0, 0);
                if (HIWORD(r) == DC_HASDEFID) id = static_cast<int16_t>(LOWORD(r));
            }
            Command(dlg, id);
            return TRUE;
        }
        case VK_ESCAPE: Command(dlg, IDCANCEL); return TRUE;
        default: break;
        }
        break;
    case WM_CHAR:
        // A control that takes typing keeps plain letters; the Alt form below skips this test, so
        // mnemonics work from there too.
        if (code & DLGC_WANTCHARS) break;
        if (DoMnemonic(dlg, focusChild, msg->wParam)) return TRUE;
        break;
    case WM_SYSCHAR:
        if (DoMnemonic(dlg, focusChild, msg->wParam)) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

}  // extern "C"
