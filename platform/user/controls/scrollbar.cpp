// The "scrollbar" class: its geometry, drawing, mouse tracking with repeat, and keyboard.
#include "platform/user/controls/common.h"

#include <algorithm>

namespace user::ctl {

namespace {

// Lays out and draws a scroll bar, and turns mouse, timer and keyboard input into WM_VSCROLL or
// WM_HSCROLL messages for the bar's notify target. Drawing, hit testing and the conversion from
// pointer to position all start from Measure, so they agree on where each part lies. The control
// keeps its state per window in g_bars; a button press records the part hit, and the move, timer
// and release handlers act on it. The input handlers leave the stored position alone: it changes
// when SBM_SETPOS or SBM_SETRANGE arrives.
struct Geometry {
    int start, length, thickness, arrow, shaft0, shaft1, thumb;  // along the bar's axis
};

Geometry Measure(const RECT& rc, const ScrollBarState& sb) {
    Geometry g{};
    g.start = sb.vertical ? rc.top : rc.left;
    g.length = sb.vertical ? rc.bottom - rc.top : rc.right - rc.left;
    g.thickness = sb.vertical ? rc.right - rc.left : rc.bottom - rc.top;
    // Arrow boxes are square until the bar gets too short, then they share its length: 16 thick
    // and 20 long gives two arrows of 10 and an empty shaft.
    g.arrow = std::min(g.thickness, g.length / 2);
    g.shaft0 = g.start + g.arrow;
    g.shaft1 = g.start + g.length - g.arrow;
    int shaft = g.shaft1 - g.shaft0;
    // A thumb of 0 means there is none: the bar is disabled, its range is empty, or the shaft is
    // shorter than the thumb. A nonzero thumb thus guarantees max > min, which ScrollThumbRect
    // needs for its division.
    g.thumb = (sb.enabled && sb.max > sb.min && shaft >= g.thickness) ? g.thickness : 0;
    return g;
}

RECT Span(const RECT& rc, bool vertical, int a, int b) {
    return vertical ? RECT{rc.left, a, rc.right, b} : RECT{a, rc.top, b, rc.bottom};
}

void Face(HDC hdc, const RECT& r) {
    FillSolid(hdc, r, GetSysColor(COLOR_BTNFACE));
    FrameSolid(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Bevel(hdc, in, true, 1);
}

}  // namespace

RECT ScrollThumbRect(const RECT& rc, const ScrollBarState& sb) {
    Geometry g = Measure(rc, sb);
    if (!g.thumb) return RECT{0, 0, 0, 0};
    int travel = g.shaft1 - g.shaft0 - g.thumb;
    int pos = std::clamp(sb.pos, sb.min, sb.max);
    // The product is taken in 64 bits because travel times range can exceed an int. A vertical bar
    // 16 wide and 116 high has its shaft at 16 to 100 and a travel of 68; position 50 of 0 to 100
    // puts the thumb at 16 + 34 = 50.
    int at = g.shaft0 + static_cast<int>(static_cast<long long>(travel) * (pos - sb.min) / (sb.max - sb.min));
    return Span(rc, sb.vertical, at, at + g.thumb);
}

void DrawScrollBar(HDC hdc, const RECT& rc, const ScrollBarState& sb, HBRUSH shaft) {
    Geometry g = Measure(rc, sb);
    RECT up = Span(rc, sb.vertical, g.start, g.shaft0);
    RECT down = Span(rc, sb.vertical, g.shaft1, g.start + g.length);
    RECT mid = Span(rc, sb.vertical, g.shaft0, g.shaft1);
    if (shaft)
        FillRect(hdc, &mid, shaft);
    else
        FillSolid(hdc, mid, GetSysColor(COLOR_SCROLLBAR));
    // The shaft's sides carry the bar's outline.
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    if (sb.vertical) {
        VLine(hdc, rc.left, mid.top, mid.bottom, frame);
        VLine(hdc, rc.right - 1, mid.top, mid.bottom, frame);
    } else {
        HLine(hdc, mid.left, mid.right, rc.top, frame);
        HLine(hdc, mid.left, mid.right, rc.bottom - 1, frame);
    }
    // An empty range greys the arrows just as a disabled bar does, though HitScrollBar still
    // reports them while the bar is enabled.
    COLORREF arrow = sb.enabled && sb.max > sb.min ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (g.arrow > 0) {
        Face(hdc, up);
        Face(hdc, down);
        Arrow(hdc, up, sb.vertical ? 0 : 2, arrow);
        Arrow(hdc, down, sb.vertical ? 1 : 3, arrow);
    }
    RECT thumb = ScrollThumbRect(rc, sb);
    if (thumb.right > thumb.left) Face(hdc, thumb);
}

// The arrows are tested before the thumb, so they respond even when there is no thumb; the bare
// shaft then counts as no part.
ScrollPart HitScrollBar(const RECT& rc, const ScrollBarState& sb, POINT pt) {
    if (!Rect(rc).Contains(pt) || !sb.enabled) return ScrollPart::None;
    Geometry g = Measure(rc, sb);
    int v = sb.vertical ? pt.y : pt.x;
    if (v < g.shaft0) return ScrollPart::LineUp;
    if (v >= g.shaft1) return ScrollPart::LineDown;
    RECT thumb = ScrollThumbRect(rc, sb);
    if (thumb.right <= thumb.left) return ScrollPart::None;
    int t0 = sb.vertical ? thumb.top : thumb.left, t1 = sb.vertical ? thumb.bottom : thumb.right;
    if (v < t0) return ScrollPart::PageUp;
    if (v >= t1) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

// The inverse of ScrollThumbRect; grab is how far into the thumb the pointer took hold, so the
// thumb does not jump to the pointer. Without room to travel the position stays as it is.
int ScrollPosFromPoint(const RECT& rc, const ScrollBarState& sb, POINT pt, int grab) {
    Geometry g = Measure(rc, sb);
    int travel = g.shaft1 - g.shaft0 - g.thumb;
    if (!g.thumb || travel <= 0) return sb.pos;
    int at = (sb.vertical ? pt.y : pt.x) - grab - g.shaft0;
    at = std::clamp(at, 0, travel);
    // Adding half the travel rounds to the nearest position. With a travel of 68, a range of 0 to
    // 100 and at = 34, this is (3400 + 34) / 68 = 50.
    return sb.min + static_cast<int>((static_cast<long long>(at) * (sb.max - sb.min) + travel / 2) / travel);
}

// Thumb and None have no repeating code and give -1, which OnTimer takes as the sign to stop.
int ScrollCodeOf(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    default: return -1;
    }
}

namespace {

constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

struct ScrollBar {
    ScrollBarState sb;
    ScrollPart pressed = ScrollPart::None;
    int grab = 0;
    // Position under the dragged thumb, meaningful only while pressed is Thumb; sb.pos keeps the
    // last position set by message.
    int trackPos = 0;
};

StateMap<ScrollBar> g_bars;

RECT ClientOf(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

// The parent may destroy the scroll bar while it handles the message: callers look the state up
// again (Alive) before using it afterwards.
void SendScroll(HWND hwnd, bool vertical, int code, int pos) {
    // The low word of lParam carries the position and the high word the bar's own handle. Without
    // a target nothing is sent.
    HWND parent = NotifyTarget(hwnd);
    if (parent)
        SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code), MAKELPARAM(pos, hwnd));
}

// Compares addresses without reading s, so it can be asked after the state has been dropped.
bool Alive(HWND hwnd, const ScrollBar& s) { return g_bars.Find(hwnd) == &s; }

void PaintInto(HWND hwnd, ScrollBar& s, HDC hdc) {
    // Enabled is read afresh at each paint, which is why WM_ENABLE only has to redraw.
    s.sb.enabled = IsWindowEnabled(hwnd) != 0;
    RECT rc = ClientOf(hwnd);
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    Colours c = AskColours(hwnd, hdc, CTLCOLOR_SCROLLBAR);
    ScrollBarState shown = s.sb;
    // A copy is altered so that the thumb follows the drag while sb.pos stays unchanged.
    if (s.pressed == ScrollPart::Thumb) shown.pos = s.trackPos;
    DrawScrollBar(hdc, ClientOf(hwnd), shown, c.brush);
    ReleaseColours(c);
}

// Paints at once instead of invalidating, so a dragged thumb moves before the parent starts
// handling the scroll message.
void Redraw(HWND hwnd, ScrollBar& s) {
    if (!IsWindowVisible(hwnd)) return;
    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    PaintInto(hwnd, s, hdc);
    ReleaseDC(hwnd, hdc);
}

LRESULT OnButtonDown(HWND hwnd, ScrollBar& s, LPARAM lParam) {
    POINT pt = PointOf(lParam);
    RECT rc = ClientOf(hwnd);
    s.sb.enabled = IsWindowEnabled(hwnd) != 0;
    ScrollPart part = HitScrollBar(rc, s.sb, pt);
    if (part == ScrollPart::None) return 0;
    if ((GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
    SetCapture(hwnd);
    s.pressed = part;
    if (part == ScrollPart::Thumb) {
        RECT thumb = ScrollThumbRect(rc, s.sb);
        s.grab = s.sb.vertical ? pt.y - thumb.top : pt.x - thumb.left;
        s.trackPos = s.sb.pos;
        return 0;
    }
    // The first step goes out on the press itself; the timer then waits the longer first delay
    // before repeating.
    SendScroll(hwnd, s.sb.vertical, ScrollCodeOf(part), 0);
    if (Alive(hwnd, s)) SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, ScrollBar& s, LPARAM lParam) {
    if (s.pressed != ScrollPart::Thumb) return 0;
    int pos = ScrollPosFromPoint(ClientOf(hwnd), s.sb, PointOf(lParam), s.grab);
    // Pointer moves too small to change the position send nothing.
    if (pos == s.trackPos) return 0;
    s.trackPos = pos;
    Redraw(hwnd, s);
    SendScroll(hwnd, s.sb.vertical, SB_THUMBTRACK, pos);
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, ScrollBar& s) {
    if (s.pressed == ScrollPart::None) return 0;
    ScrollPart part = s.pressed;
    // Cleared before any message goes out, so a loss of focus during those calls finds nothing
    // pressed and does not end the scroll twice. It also makes the last redraw show sb.pos: the
    // thumb goes back unless the parent set the new position.
    s.pressed = ScrollPart::None;
    KillTimer(hwnd, kRepeatTimer);
    ReleaseCapture();
    bool vertical = s.sb.vertical;
    if (part == ScrollPart::Thumb) SendScroll(hwnd, vertical, SB_THUMBPOSITION, s.trackPos);
    if (!Alive(hwnd, s)) return 0;
    SendScroll(hwnd, vertical, SB_ENDSCROLL, 0);
    if (Alive(hwnd, s)) Redraw(hwnd, s);
    return 0;
}

LRESULT OnTimer(HWND hwnd, ScrollBar& s) {
    int code = ScrollCodeOf(s.pressed);
    if (code < 0) {
        KillTimer(hwnd, kRepeatTimer);
        return 0;
    }
    // Setting the same timer again replaces the first delay with the shorter repeat interval. It
    // comes before the send because s may be gone afterwards.
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
    SendScroll(hwnd, s.sb.vertical, code, 0);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, ScrollBar& s, WPARAM key) {
    int code = -1;
    switch (key) {
    case VK_UP:
    case VK_LEFT: code = SB_LINEUP; break;
    case VK_DOWN:
    case VK_RIGHT: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return 0;
    }
    // Copied because the first message may destroy the bar and its state before the second is
    // sent.
    bool vertical = s.sb.vertical;
    SendScroll(hwnd, vertical, code, 0);
    SendScroll(hwnd, vertical, SB_ENDSCROLL, 0);
    return 0;
}

LRESULT OnPaint(HWND hwnd, ScrollBar& s) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintInto(hwnd, s, hdc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetRange(HWND hwnd, ScrollBar& s, int min, int max, bool redraw) {
    // A reversed range collapses to an empty one: 10 to 5 becomes 10 to 10, which shows no thumb.
    // std::clamp below also requires min <= max.
    if (max < min) max = min;
    s.sb.min = min;
    s.sb.max = max;
    s.sb.pos = std::clamp(s.sb.pos, min, max);
    if (redraw) Redraw(hwnd, s);
    return 0;
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) g_bars.Fresh(hwnd);
    if (msg == WM_CREATE) g_bars.FindOrFresh(hwnd);
    ScrollBar* s = g_bars.Find(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: s->sb.vertical = (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; return 0;
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        // Dropped last, after default handling; s must not be used from here on.
        g_bars.Drop(hwnd);
        return r;
    }
    case WM_PAINT: return OnPaint(hwnd, *s);
    // Painting covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, *s, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, *s);
    case WM_TIMER: return OnTimer(hwnd, *s);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam);
    // Losing focus during a press ends it like a button release, with the closing messages, timer
    // and capture dealt with; otherwise it does nothing.
    case WM_KILLFOCUS: return OnButtonUp(hwnd, *s);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: Redraw(hwnd, *s); return 0;
    case SBM_SETPOS: {
        int old = s->sb.pos;
        // The low word is read as signed, so 0xFFFF means -1, and is then held within the range.
        // The answer is the position before the change.
        s->sb.pos = std::clamp(static_cast<int>(static_cast<SHORT>(wParam)), s->sb.min, s->sb.max);
        if (lParam && s->sb.pos != old) Redraw(hwnd, *s);
        return old;
    }
    case SBM_GETPOS: return s->sb.pos;
    case SBM_SETRANGE:
        return OnSetRange(hwnd, *s, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam != 0);
    case SBM_GETRANGE: return MAKELONG(s->sb.min, s->sb.max);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterScrollBar() {
    WNDCLASS wc{};
    // With CS_DBLCLKS the second of two quick clicks arrives as WM_LBUTTONDBLCLK, which the
    // procedure treats as another press. The redraw styles repaint the whole bar on resizing,
    // since its layout depends on its size.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ScrollBarProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "scrollbar";
    RegisterClass(&wc);
}

}  // namespace user::ctl
