// The "static" class: left, centred and right text with & mnemonics, icons, rectangles and frames.
#include "platform/user/controls/common.h"

namespace user::ctl {

namespace {

// Implements a control that shows text, an icon, a filled rectangle or a frame, chosen by the low
// bits of its window style. Each window has one state record, made during creation and dropped at
// WM_NCDESTROY, and StaticProc looks it up for each message before passing it to a handler. Text
// lives with the default window procedure and is read back at paint time; the record holds just
// the font, the icon and the instance that icons are loaded from. Changes to text, icon or enabled
// state merely invalidate the window, and PaintInto draws the whole control again.
struct Static {
    HFONT font = 0;
    HICON icon = 0;
    HINSTANCE inst = 0;
};

StateMap<Static> g_statics;

UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

// A name such as "#32" is read as the numeric resource id 32. Digits are taken up to the first
// other character, so "#12ab" gives 12.
HICON LoadNamedIcon(HINSTANCE inst, const std::string& name) {
    if (name.empty()) return 0;
    if (name[0] == '#') {
        int id = 0;
        for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) id = id * 10 + (name[i] - '0');
        return LoadIcon(inst, MAKEINTRESOURCE(id));
    }
    return LoadIcon(inst, name.c_str());
}

// An icon static takes the size of an icon, wherever the template placed it.
void SetIcon(HWND hwnd, Static& s, HICON icon) {
    s.icon = icon;
    if (icon)
        SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs for a null icon too, so that a removed icon is wiped from the screen.
    InvalidateRect(hwnd, nullptr, TRUE);
}

UINT TextFormat(HWND hwnd, UINT type) {
    UINT f = DT_EXPANDTABS;
    switch (type) {
    case SS_CENTER: f |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: f |= DT_RIGHT | DT_WORDBREAK; break;
    // Assigns instead of adding to the flags, so simple text loses tab expansion as well as word
    // wrap.
    case SS_SIMPLE: f = DT_SINGLELINE | DT_LEFT; break;
    case SS_LEFTNOWORDWRAP: f |= DT_LEFT; break;
    default: f |= DT_LEFT | DT_WORDBREAK; break;
    }
    // Without SS_NOPREFIX, DrawText takes "&" as the mark of a mnemonic and underlines the next
    // character.
    if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOPREFIX) f |= DT_NOPREFIX;
    return f;
}

void PaintInto(HWND hwnd, Static& s, HDC hdc) {
    UINT type = TypeOf(hwnd);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);  // long text stays inside
    HFONT oldFont = SelectFontOrSystem(hdc, s.font);
    Colours c = AskColours(hwnd, hdc, CTLCOLOR_STATIC);
    switch (type) {
    case SS_BLACKRECT: FillSolid(hdc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillSolid(hdc, rc, GetSysColor(COLOR_BACKGROUND)); break;
    case SS_WHITERECT: FillSolid(hdc, rc, GetSysColor(COLOR_WINDOW)); break;
    // Frames leave their inside alone: they are drawn round other controls.
    case SS_BLACKFRAME: FrameSolid(hdc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameSolid(hdc, rc, GetSysColor(COLOR_BACKGROUND)); break;
    case SS_WHITEFRAME: FrameSolid(hdc, rc, GetSysColor(COLOR_WINDOW)); break;
    case SS_ICON:
        FillRect(hdc, &rc, c.brush);
        if (s.icon) DrawIcon(hdc, 0, 0, s.icon);
        break;
    case SS_USERITEM: break;
    default: {
        FillRect(hdc, &rc, c.brush);
        // Comes after AskColours so that the grey of a disabled control wins over the text colour
        // its target chose.
        if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        std::string text = TextOf(hwnd);
        DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &rc, TextFormat(hwnd, type));
        break;
    }
    }
    ReleaseColours(c);
    if (oldFont) SelectObject(hdc, oldFont);
}

LRESULT OnCreate(HWND hwnd, Static& s, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // The instance has to be stored before the icon is loaded below, and OnSetText needs it again
    // for later names.
    if (cs) s.inst = cs->hInstance;
    if (TypeOf(hwnd) == SS_ICON && cs && cs->lpszName) {
        HICON icon = LoadNamedIcon(s.inst, cs->lpszName);
        if (icon) SetIcon(hwnd, s, icon);
    }
    return 0;
}

LRESULT OnPaint(HWND hwnd, Static& s) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintInto(hwnd, s, hdc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetText(HWND hwnd, Static& s, WPARAM wParam, LPARAM lParam) {
    // The default procedure stores the text first, since painting reads it from there. For an icon
    // control the text is the name of the icon, and a name that can't be loaded clears the one
    // shown.
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    if (TypeOf(hwnd) == SS_ICON) {
        auto* name = reinterpret_cast<LPCSTR>(lParam);
        SetIcon(hwnd, s, name ? LoadNamedIcon(s.inst, name) : 0);
    } else {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return r;
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) g_statics.Fresh(hwnd);
    if (msg == WM_CREATE) g_statics.FindOrFresh(hwnd);
    Static* s = g_statics.Find(hwnd);
    // Messages that come before the record exists or after it was dropped get the default
    // treatment.
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, *s, lParam);
    case WM_NCDESTROY: {
        // The default procedure runs first and the record goes last; the pointer s must not be
        // used after Drop.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        g_statics.Drop(hwnd);
        return r;
    }
    case WM_PAINT: return OnPaint(hwnd, *s);
    // Claims the erase as done, because PaintInto fills the background itself. This avoids flicker
    // and keeps frames from wiping out what they surround.
    case WM_ERASEBKGND: return 1;
    // Lets mouse input fall through to the window beneath, so a label or frame doesn't block it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: return OnSetText(hwnd, *s, wParam, lParam);
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return s->font;
    case STM_SETICON: {
        // The previous icon goes back to the caller, since this control doesn't destroy icons it
        // lets go of.
        HICON old = s->icon;
        SetIcon(hwnd, *s, static_cast<HICON>(wParam));
        return old;
    }
    case STM_GETICON: return s->icon;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterStatic() {
    WNDCLASS wc{};
    // CS_PARENTDC lets a control draw with the parent's clipping area, which is why PaintInto
    // clips to the client rectangle itself.
    wc.style = CS_GLOBALCLASS | CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "static";
    RegisterClass(&wc);
}

}  // namespace user::ctl
