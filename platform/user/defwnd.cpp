// The default window procedure.
#include <cstring>

#include "platform/user/wnd.h"

using namespace user;

namespace user {
// Supplies the behaviour a window gets for messages its own procedure passes on: frame drawing,
// text storage, background, focus, cursor and system commands. It works on the Wnd record found
// for the handle and returns 0 when there is none. Several cases feed one another: Alt+F4 posts
// SC_CLOSE to the top-level window, that command sends WM_CLOSE, and WM_CLOSE destroys the window,
// so a program can step in at each stage.
HBRUSH DefaultCtlColor(HDC dc, int kind) {
    if (kind == CTLCOLOR_SCROLLBAR) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return SysColorBrush(COLOR_SCROLLBAR);
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return SysColorBrush(COLOR_WINDOW);
}
}  // namespace user

extern "C" {

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    switch (msg) {
    // Returning zero here would make window creation fail.
    case WM_NCCREATE: return TRUE;
    case WM_NCPAINT:
        if (IsVisibleChain(w)) DrawNonClient(w);
        return 0;
    case WM_NCACTIVATE:
        w->frameActive = wParam != 0;
        if (IsVisibleChain(w) && !(w->style & WS_MINIMIZE)) DrawNonClient(w);
        return TRUE;
    // The casts keep the sign of screen coordinates: a low word of 0xFFF6 means -10, a point left
    // of the screen's origin, and not 65526.
    case WM_NCHITTEST: return NcHitTest(w, {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        NcMouseDown(w, wParam, {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))},
                    msg == WM_NCLBUTTONDBLCLK);
        return 0;
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        w->text = t ? t : "";
        if (!w->parent) {
            display::Current().SetTitle(w->native, w->text);
            // WS_CAPTION is made of two style bits, so both are compared; a plain border has just
            // one of them.
            if ((w->style & WS_CAPTION) == WS_CAPTION && IsVisibleChain(w)) DrawNonClient(w);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) return 0;
        // wParam counts the terminator too: a buffer of 5 gets at most 4 characters and a zero,
        // and the result is 4.
        size_t n = std::min<size_t>(w->text.size(), wParam - 1u);
        std::memcpy(out, w->text.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_ERASEBKGND: {
        HBRUSH b = BrushFromClassValue(w->cls->background);
        // Zero tells the caller that the background hasn't been erased.
        if (!b) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(static_cast<HDC>(wParam), &r, b);
        return 1;
    }
    case WM_CTLCOLOR: return DefaultCtlColor(static_cast<HDC>(wParam), HIWORD(lParam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty paint marks the window as up to date; otherwise WM_PAINT would keep coming
        // back.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system, so 0xF063 has to
        // count as 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_KEYMENU: {
            // A window made without a system menu has none to open (the About box, for one).
            if (!(w->style & WS_SYSMENU)) break;
            RECT r = WindowRectOnScreen(w);
            int f = w->client.left > 0 ? w->client.left : 0;
            TrackSystemMenu(hwnd, {r.left + f, r.top + w->client.top});
            break;
        }
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The command is posted, so the key message is finished
        // before the window closes.
        if (wParam == VK_F4 && (lParam & (1L << 29))) PostMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        if (wParam == ' ') SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_ACTIVATE:
        // The high word of lParam marks a minimised window, which gets no focus. A focus already
        // inside this window is left where it is.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam)) {
            HWND f = GetFocus();
            if (!f || TopLevelOf(f) != hwnd) SetFocus(hwnd);
        }
        return 0;
    case WM_SETREDRAW:
        // Just the style bit changes; nothing is redrawn, so whoever turns drawing on again must
        // invalidate the window.
        if (wParam) w->style |= WS_VISIBLE;
        else w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        return 0;
    case WM_MOUSEACTIVATE: return 1;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    case WM_SETFONT: w->font = wParam; return 0;
    case WM_GETFONT: return w->font;
    case WM_VKEYTOITEM:
    // -1 asks the list box to carry out its usual action for the key.
    case WM_CHARTOITEM: return -1;
    default: return 0;
    }
}

}  // extern "C"
