// Window scroll bars: range and position per bar, drawing, and the mouse (arrows, page, thumb).
#include "platform/user/ncscroll.h"

#include <algorithm>
#include <map>

namespace user {
namespace {

// A new bar has min equal to max, which Empty reads as nothing to scroll. SetScrollRange keeps max
// at or above min and pos between the two, and SetScrollPos keeps pos there as well.
struct Bar {
    int min = 0, max = 0, pos = 0;
};
struct Bars {
    Bar v, h;
};
// Entries are made on first lookup through BarOf and stay until ScrollWindowGone erases them.
// Adding windows to a std::map does not move existing entries, so a Bar pointer holds until its
// own window is erased.
std::map<HWND, Bars>& All() {
    static auto* m = new std::map<HWND, Bars>;
    return *m;
}

// The one press being followed on a scroll bar; a zero hwnd means none. With thumb false the press
// was on an arrow or a page area, and only its release still matters.
struct Tracking {
    HWND hwnd = 0;
    bool vertical = true;
    bool thumb = false;
    int grab = 0;  // pointer offset inside the thumb
};
Tracking& Track() {
    static Tracking t;
    return t;
}

// The lookup creates both bars if the window has none yet, so the result is never null. The
// exported functions check W(hwnd) first, which keeps dead handles out of the map.
Bar* BarOf(HWND hwnd, bool vertical) {
    auto& b = All()[hwnd];
    return vertical ? &b.v : &b.h;
}

// Over a frame, the bar covers the frame's innermost line on three sides.
int Overlap(Wnd* w) { return FrameWidthOf(w) > 0 ? 1 : 0; }

// The bar's rectangle in window coordinates. With both bars, each shares a line with the other.
Rect BarRect(Wnd* w, bool vertical) {
    // For a client area {1, 1, 101, 81}, a 16-pixel bar and an overlap of 1, the vertical bar is
    // {101, 0, 117, 82}.
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL), o = Overlap(w);
    const RECT& c = w->client;
    if (vertical) return {c.right, c.top - o, c.right + cx, c.bottom + o};
    return {c.left - o, c.bottom, c.right + o, c.bottom + cy};
}

bool Empty(const Bar& b) { return b.max <= b.min; }

int Length(const RECT& r, bool v) { return v ? r.bottom - r.top : r.right - r.left; }
int Thick(const RECT& r, bool v) { return v ? r.right - r.left : r.bottom - r.top; }

// Thumb start along the bar (from the bar's start), or -1 when there is no thumb.
int ThumbOffset(Wnd* w, bool v) {
    RECT r = BarRect(w, v);
    Bar* b = BarOf(w->hwnd, v);
    int arrow = Thick(r, v), len = Length(r, v);
    // The two arrows and the thumb are each as long as the bar is thick; the rest is the thumb's
    // travel. A bar 100 long and 16 thick leaves 52. With no travel left there is no thumb.
    int track = len - 3 * arrow;
    if (b->max <= b->min || track <= 0) return -1;
    int pos = std::clamp(b->pos, b->min, b->max);
    // The product is taken in 64 bits because travel times range can exceed an int. With travel
    // 52, range 0 to 100 and position 50, the thumb starts at 16 + 26 = 42.
    return arrow + static_cast<int>(static_cast<long long>(track) * (pos - b->min) / (b->max - b->min));
}

// The shadow lines are drawn after the light ones, so they win the two corner pixels where both
// meet.
void Bevel(HDC dc, RECT r) {
    FillRect(dc, &r, SysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, SysColorBrush(COLOR_WINDOWFRAME));
    RECT hi{r.left + 1, r.top + 1, r.right - 1, r.top + 2};
    FillRect(dc, &hi, SysColorBrush(COLOR_WINDOW));
    RECT hl{r.left + 1, r.top + 1, r.left + 2, r.bottom - 1};
    FillRect(dc, &hl, SysColorBrush(COLOR_WINDOW));
    RECT sh{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1};
    FillRect(dc, &sh, SysColorBrush(COLOR_BTNSHADOW));
    RECT sv{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &sv, SysColorBrush(COLOR_BTNSHADOW));
}

// Four one-pixel strips make a triangle seven pixels wide at its base. Up and left grow from 1
// pixel to 7, down and right shrink from 7 to 1.
void Arrow(HDC dc, RECT r, int dir, bool enabled) {  // 0 up, 1 down, 2 left, 3 right
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HBRUSH b = SysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < 4; ++i) {
        RECT line;
        switch (dir) {
        case 0: line = {cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}; break;
        case 1: line = {cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}; break;
        case 2: line = {cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}; break;
        default: line = {cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}; break;
        }
        FillRect(dc, &line, b);
    }
}

void DrawBar(Wnd* w, HDC dc, bool v) {
    RECT r = BarRect(w, v);
    FillRect(dc, &r, SysColorBrush(COLOR_SCROLLBAR));
    FrameRect(dc, &r, SysColorBrush(COLOR_WINDOWFRAME));
    int a = Thick(r, v);
    RECT first = v ? RECT{r.left, r.top, r.right, r.top + a} : RECT{r.left, r.top, r.left + a, r.bottom};
    RECT last = v ? RECT{r.left, r.bottom - a, r.right, r.bottom} : RECT{r.right - a, r.top, r.right, r.bottom};
    Bevel(dc, first);
    Bevel(dc, last);
    // A bar kept without a range to scroll (a list box that always shows it) is disabled.
    bool enabled = !Empty(*BarOf(w->hwnd, v));
    Arrow(dc, first, v ? 0 : 2, enabled);
    Arrow(dc, last, v ? 1 : 3, enabled);
    int t = ThumbOffset(w, v);
    if (t >= 0) {
        RECT th = v ? RECT{r.left, r.top + t, r.right, r.top + t + a} : RECT{r.left + t, r.top, r.left + t + a, r.bottom};
        Bevel(dc, th);
    }
}

// The window procedure runs before this returns and may change the range or destroy the window, so
// a caller must look the window up again before using it.
void Notify(HWND hwnd, bool v, int code, int pos) {
    SendMessage(hwnd, v ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code), MAKELPARAM(pos, 0));
}

}  // namespace

void DrawScrollBars(Wnd* w) {
    if (!(w->style & (WS_VSCROLL | WS_HSCROLL))) return;
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc) return;
    if (w->style & WS_VSCROLL) DrawBar(w, dc, true);
    if (w->style & WS_HSCROLL) DrawBar(w, dc, false);
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        int o = Overlap(w);
        // The corner belongs to neither bar. It starts past the line where each bar reaches into
        // the other and stops short of the outer frame lines: a client corner at (101, 81) with
        // 16-pixel bars and overlap 1 gives {102, 82, 116, 96}.
        RECT corner{w->client.right + o, w->client.bottom + o, w->client.right + GetSystemMetrics(SM_CXVSCROLL) - o,
                    w->client.bottom + GetSystemMetrics(SM_CYHSCROLL) - o};
        FillRect(dc, &corner, SysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(w->hwnd, dc);
}

int ScrollHitTest(Wnd* w, POINT p) {
    // With a frame, both rectangles contain the pixel at the client's bottom right corner; testing
    // the vertical bar first gives it that pixel.
    if ((w->style & WS_VSCROLL) && BarRect(w, true).Contains(p)) return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && BarRect(w, false).Contains(p)) return HTHSCROLL;
    return 0;
}

void ScrollMouseDown(Wnd* w, int hit, POINT screen) {
    bool v = hit == HTVSCROLL;
    RECT wr = WindowRectOnScreen(w);
    RECT r = BarRect(w, v);
    // Distance of the pointer from the bar's start, the same measure that ThumbOffset returns.
    int along = v ? screen.y - wr.top - r.top : screen.x - wr.left - r.left;
    int a = Thick(r, v), len = Length(r, v);
    int t = ThumbOffset(w, v);
    Bar* b = BarOf(w->hwnd, v);
    if (Empty(*b)) return;  // disabled
    if (along < a) Notify(w->hwnd, v, SB_LINEUP, b->pos);
    else if (along >= len - a) Notify(w->hwnd, v, SB_LINEDOWN, b->pos);
    else if (t >= 0 && along >= t && along < t + a) {
        // Nothing is sent yet. The grab offset stops the thumb from jumping to the pointer: a
        // press at 47 on a thumb starting at 42 keeps 5.
        Track() = {w->hwnd, v, true, along - t};
        return;
    } else if (t >= 0) Notify(w->hwnd, v, along < t ? SB_PAGEUP : SB_PAGEDOWN, b->pos);
    // Arrow and page presses are tracked too, so that their release sends SB_ENDSCROLL.
    Track() = {w->hwnd, v, false, 0};
}

bool ScrollTracking() { return Track().hwnd != 0; }

namespace {
// The inverse of ThumbOffset. On a bar 100 long and 16 thick with range 0 to 100, a pointer at 47
// with grab 5 has travelled 47 - 5 - 16 = 26 of 52, which is position 50.
int PosFromPoint(Wnd* w, bool v, POINT screen, int grab) {
    RECT wr = WindowRectOnScreen(w);
    RECT r = BarRect(w, v);
    Bar* b = BarOf(w->hwnd, v);
    int a = Thick(r, v), track = Length(r, v) - 3 * a;
    int along = (v ? screen.y - wr.top - r.top : screen.x - wr.left - r.left) - grab - a;
    // Without travel the division below would be by zero, so the position stays as it is.
    if (track <= 0) return b->pos;
    along = std::clamp(along, 0, track);
    return b->min + static_cast<int>(static_cast<long long>(along) * (b->max - b->min) / track);
}
}  // namespace

void ScrollMouseMove(POINT screen) {
    Tracking t = Track();
    Wnd* w = W(t.hwnd);
    if (!w || !t.thumb) return;
    // The position is only reported. The stored one, and with it the drawn thumb, moves when
    // SetScrollPos or SetScrollRange is called.
    Notify(t.hwnd, t.vertical, SB_THUMBTRACK, PosFromPoint(w, t.vertical, screen, t.grab));
}

void ScrollMouseUp() {
    Tracking t = Track();
    // Cleared before any message goes out, so that ScrollTracking is already false while the
    // window handles them.
    Track() = {};
    Wnd* w = W(t.hwnd);
    if (!w) return;
    if (t.thumb) Notify(t.hwnd, t.vertical, SB_THUMBPOSITION, PosFromPoint(w, t.vertical, PointerPos(), t.grab));
    // The window may have been destroyed while handling SB_THUMBPOSITION, hence the second lookup.
    if (W(t.hwnd)) Notify(t.hwnd, t.vertical, SB_ENDSCROLL, 0);
}

void ScrollWindowGone(HWND hwnd) {
    All().erase(hwnd);
    // Ends a press that was still being followed, so no later mouse event is sent on to the dead
    // handle.
    if (Track().hwnd == hwnd) Track() = {};
}

}  // namespace user

using namespace user;

namespace {
void RedrawBars(HWND hwnd, BOOL redraw) {
    Wnd* w = W(hwnd);
    if (w && redraw && IsVisibleChain(w)) DrawScrollBars(w);
}

DWORD BarStyle(int bar) {
    switch (bar) {
    case SB_HORZ: return WS_HSCROLL;
    case SB_VERT: return WS_VSCROLL;
    case SB_BOTH: return WS_HSCROLL | WS_VSCROLL;
    default: return 0;
    }
}
}  // namespace

extern "C" {

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (!W(hwnd)) return 0;
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    Bar* b = BarOf(hwnd, bar == SB_VERT);
    int old = b->pos;
    // A position outside the range is pulled to its nearer end: 130 in a range of 0 to 100 is
    // stored as 100.
    b->pos = std::clamp(pos, b->min, std::max(b->min, b->max));
    RedrawBars(hwnd, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (!W(hwnd)) return 0;
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    return BarOf(hwnd, bar == SB_VERT)->pos;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (!W(hwnd)) return;
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(redraw), MAKELPARAM(min, max));
        return;
    }
    Bar* b = BarOf(hwnd, bar == SB_VERT);
    b->min = min;
    // A maximum below the minimum becomes an empty range, which also gives the clamp below valid
    // bounds.
    b->max = std::max(min, max);
    b->pos = std::clamp(b->pos, b->min, b->max);
    // A window's own bar goes away with an empty range and comes back with a range to scroll.
    bool shown = (W(hwnd)->style & BarStyle(bar)) != 0;
    // Equal values mean that the bar's visibility is wrong: shown with nothing to scroll, or
    // hidden with a range.
    if (shown == Empty(*b)) ShowScrollBar(hwnd, bar, !Empty(*b));
    else RedrawBars(hwnd, redraw);
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Wnd* w = W(hwnd);
    if (!w) return;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    DWORD bits = BarStyle(bar);
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (!bits || style == w->style) return;
    // Copied because the style change recomputes the client area; WM_SIZE is sent only if its
    // width or height really differs.
    RECT before = w->client;
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));  // the frame and client follow
    if ((w = W(hwnd)) && (before.right - before.left != w->client.right - w->client.left ||
                          before.bottom - before.top != w->client.bottom - w->client.top))
        SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
}

void GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
    int lo = 0, hi = 0;
    if (W(hwnd)) {
        if (bar == SB_CTL) {
            LRESULT r = SendMessage(hwnd, SBM_GETRANGE, 0, 0);
            // The control's answer packs two 16-bit values. The signed cast restores negatives, so
            // 0xFFFB reads as -5 and not 65531.
            lo = static_cast<int16_t>(LOWORD(r));
            hi = static_cast<int16_t>(HIWORD(r));
        } else {
            Bar* b = BarOf(hwnd, bar == SB_VERT);
            lo = b->min;
            hi = b->max;
        }
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

}  // extern "C"
