// Non-client areas in the Windows 3.x manner: frames, caption, system-menu and minimise boxes,
// hit-testing, dragging by the caption and sizing by the sizing frame.
#include <algorithm>
#include <cstring>

#include "platform/user/ncscroll.h"
#include "platform/user/wnd.h"

namespace user {
namespace {

constexpr int kBox = 18;  // caption height without its bottom line; also the boxes' width

bool IsDialogClass(const std::string& cls) { return cls == "#32770"; }

// The order of the tests decides between combined styles. WS_CAPTION is WS_BORDER and WS_DLGFRAME
// together, so the comparison finds only a dialog frame without a border; a captioned window
// without a sizing frame gets one pixel. DS_MODALFRAME counts only for the dialog class, as other
// classes may use that bit for styles of their own.
int FrameWidth(DWORD style, bool topLevel, const std::string& cls) {
    bool modal = topLevel && IsDialogClass(cls) && (style & DS_MODALFRAME);
    if (modal || (style & WS_CAPTION) == WS_DLGFRAME) return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER) return 1;
    return 0;
}

// Both bits must be set; testing for either would give a caption to windows with just a border.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// One press on the caption, the minimise box or the sizing frame. NcMouseDown fills it, NcDragMove
// reads it and NcDragEnd clears it. Presses on scroll bars are kept separately in ncscroll.cpp.
struct Tracking {
    enum Kind { None, Drag, Minimize, Size } kind = None;
    HWND hwnd = 0;
    POINT start{};
    RECT startRect{};
    int edge = 0;          // the HT code of the frame part being dragged
    MINMAXINFO limits{};   // what the window allows while it is sized
};
Tracking& Track() {
    static Tracking t;
    return t;
}

// In window coordinates. A window 200 wide with a one-pixel frame gives {1, 1, 199, 19}; the line
// under the caption is drawn at y 19, outside this rectangle.
Rect CaptionRect(Wnd* w) {
    int f = FrameWidth(w->style, !w->parent, ClassNameOf(w));
    return {f, f, w->rect.Width() - f, f + kBox};
}

Rect SysBoxRect(Wnd* w) {
    Rect c = CaptionRect(w);
    return {c.left, c.top, c.left + kBox, c.bottom};
}

Rect MinBoxRect(Wnd* w) {
    Rect c = CaptionRect(w);
    return {c.right - kBox, c.top, c.right, c.bottom};
}

// The part of a sizing frame under `p` (window coordinates), or 0. Each corner takes the frame
// along both its sides as far as a caption box reaches, as in Windows.
int SizingEdge(Wnd* w, POINT p) {
    if (!(w->style & WS_THICKFRAME) || w->parent || (w->style & WS_MINIMIZE)) return 0;
    int f = FrameWidthOf(w), width = w->rect.Width(), height = w->rect.Height();
    bool left = p.x < f, right = p.x >= width - f, top = p.y < f, bottom = p.y >= height - f;
    if (!left && !right && !top && !bottom) return 0;
    // With a 4-pixel frame the corners reach 22 pixels along each side, so (15, 2) is the top left
    // corner while (50, 2) is the top edge.
    int corner = f + kBox;
    bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
    // Corners are tested before plain edges, since a point in a corner also lies on an edge.
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    return top ? HTTOP : HTBOTTOM;
}

// The limits a window gives for its size: the defaults, then what the window says to WM_GETMINMAXINFO.
MINMAXINFO SizeLimits(Wnd* w) {
    int f = FrameWidthOf(w);
    MINMAXINFO mm{};
    mm.ptMaxSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * f, GetSystemMetrics(SM_CYSCREEN) + 2 * f};
    // A maximised window is larger than the screen by its frame on every side and starts at minus
    // the frame width, which puts the frame just outside the screen.
    mm.ptMaxPosition = {-f, -f};
    mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = mm.ptMaxSize;
    SendMessage(w->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    // Whatever the window answered, the minimum is at least 1 and the maximum at least the
    // minimum. The clamps in NcDragMove need bounds in that order.
    mm.ptMinTrackSize.x = std::max<LONG>(mm.ptMinTrackSize.x, 1);
    mm.ptMinTrackSize.y = std::max<LONG>(mm.ptMinTrackSize.y, 1);
    mm.ptMaxTrackSize.x = std::max(mm.ptMaxTrackSize.x, mm.ptMinTrackSize.x);
    mm.ptMaxTrackSize.y = std::max(mm.ptMaxTrackSize.y, mm.ptMinTrackSize.y);
    return mm;
}

void Fill(HDC dc, RECT r, int color) { FillRect(dc, &r, SysColorBrush(color)); }

// The end coordinate is exclusive, as in a RECT.
void HLine(HDC dc, int x0, int x1, int y, int color) { Fill(dc, {x0, y, x1, y + 1}, color); }
void VLine(HDC dc, int x, int y0, int y1, int color) { Fill(dc, {x, y0, x + 1, y1}, color); }

}  // namespace

// The result is not a rectangle but four widths, to be taken off the window's left, top, right and
// bottom. A one-pixel frame with a 16-pixel vertical bar gives 1 + 16 - 1 = 16 on the right.
Rect NcInsets(DWORD style, bool topLevel, const std::string& cls) {
    int f = FrameWidth(style, topLevel, cls);
    Rect r{f, f, f, f};
    if (HasCaption(style)) r.top += GetSystemMetrics(SM_CYCAPTION) - 1;
    // A scroll bar lies over the frame's innermost line: bar and frame share one line.
    int over = f > 0 ? 1 : 0;
    if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL) - over;
    if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL) - over;
    return r;
}

int FrameWidthOf(Wnd* w) { return FrameWidth(w->style, !w->parent, ClassNameOf(w)); }

void DrawNonClient(Wnd* w) {
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc) return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    std::string cls = ClassNameOf(w);
    int f = FrameWidth(w->style, !w->parent, cls);
    // The active window's frame is switched on before it becomes the active one and the old
    // one's off while it still is: WM_NCACTIVATE says which to draw, not GetActiveWindow.
    bool active = !w->parent && w->frameActive;
    int frameColor = active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
    bool dlgFrame = f > 1 && !(w->style & WS_THICKFRAME);
    // The frame is drawn as one-pixel rings from the outside in. With a width of 4, rings 0 and 3
    // are window frame lines and rings 1 and 2 carry the colour; a width of 1 is a single line.
    for (int i = 0; i < f; ++i) {
        int c = (i == 0 || i == f - 1) ? COLOR_WINDOWFRAME
                                       : (dlgFrame ? frameColor : (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
        RECT r{i, i, width - i, height - i};
        FrameRect(dc, &r, SysColorBrush(c));
    }
    if (HasCaption(w->style)) {
        RECT cap = CaptionRect(w);
        Fill(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        HLine(dc, cap.left, cap.right, cap.bottom, COLOR_WINDOWFRAME);
        // Each box drawn below moves its bound inwards, leaving the space between them for the
        // title.
        int left = cap.left, right = cap.right;
        if (w->style & WS_SYSMENU) {
            RECT b = SysBoxRect(w);
            Fill(dc, b, COLOR_BTNFACE);
            VLine(dc, b.right - 1, b.top, b.bottom, COLOR_WINDOWFRAME);
            Rect bar{b.left + 3, b.top + 7, b.right - 4, b.top + 10};
            // The shadow is drawn one pixel down and right before the bar, which then covers all
            // but its far edges.
            Fill(dc, bar.Offset(1, 1), COLOR_BTNSHADOW);
            Fill(dc, bar, COLOR_WINDOW);
            FrameRect(dc, &bar, SysColorBrush(COLOR_WINDOWFRAME));
            left = b.right;
        }
        if (w->style & WS_MINIMIZEBOX) {
            RECT b = MinBoxRect(w);
            Fill(dc, b, COLOR_BTNFACE);
            VLine(dc, b.left, b.top, b.bottom, COLOR_WINDOWFRAME);
            HLine(dc, b.left + 1, b.right, b.top, COLOR_WINDOW);
            VLine(dc, b.left + 1, b.top, b.bottom, COLOR_WINDOW);
            HLine(dc, b.left + 1, b.right, b.bottom - 1, COLOR_BTNSHADOW);
            int cx = (b.left + b.right) / 2, cy = b.top + 7;
            for (int i = 0; i < 4; ++i) HLine(dc, cx - 3 + i, cx + 4 - i, cy + i, COLOR_BTNTEXT);
            right = b.left;
        }
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t{left + 1, cap.top, right - 1, cap.bottom};
        // Keeps a long title from running over the boxes. The clip is not undone, as the title is
        // the last thing drawn on this DC.
        IntersectClipRect(dc, t.left, t.top, t.right, t.bottom);
        DWORD ext = GetTextExtent(dc, w->text.c_str(), static_cast<int>(w->text.size()));
        // Centres the title, but starts one that is too wide at the left edge: in 100 pixels, a
        // text of 60 is moved in by 20 and a text of 140 by 0.
        int tx = t.left + std::max(0, (t.right - t.left - static_cast<int>(LOWORD(ext))) / 2);
        int ty = t.top + (t.bottom - t.top - static_cast<int>(HIWORD(ext))) / 2;
        TextOut(dc, tx, ty, w->text.c_str(), static_cast<int>(w->text.size()));
        SelectObject(dc, oldFont);
    }
    ReleaseDC(w->hwnd, dc);
    // Must follow the frame, because the bars cover its innermost line. They get a DC of their
    // own.
    DrawScrollBars(w);
}

LRESULT NcHitTest(Wnd* w, POINT screen) {
    Rect wr = WindowRectOnScreen(w);
    if (!wr.Contains(screen)) return HTNOWHERE;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    if (w->client.Contains(p)) return HTCLIENT;
    // Tested before the sizing frame because a bar overlaps the frame's innermost line, and a
    // press there should scroll.
    if (int sb = ScrollHitTest(w, p)) return sb;
    if (int edge = SizingEdge(w, p)) return edge;
    if (HasCaption(w->style)) {
        // The boxes lie inside the caption rectangle, so they have to be tested before it.
        if ((w->style & WS_SYSMENU) && SysBoxRect(w).Contains(p)) return HTSYSMENU;
        if ((w->style & WS_MINIMIZEBOX) && MinBoxRect(w).Contains(p)) return HTMINBUTTON;
        if (CaptionRect(w).Contains(p)) return HTCAPTION;
    }
    // What remains includes the line under the caption, frames that cannot be sized and the corner
    // between two scroll bars.
    return HTBORDER;
}

void NcMouseDown(Wnd* w, int hit, POINT screen, bool dbl) {
    HWND h = w->hwnd;
    switch (hit) {
    case HTCAPTION:
        // Child windows are not dragged by their caption.
        if (w->parent) return;
        Track() = {Tracking::Drag, h, screen, w->rect};
        break;
    case HTSYSMENU:
        // Posted rather than sent, so the window closes only after this mouse press has been dealt
        // with.
        if (dbl) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        else {
            RECT wr = WindowRectOnScreen(w);
            RECT b = SysBoxRect(w);
            // The extra pixel puts the menu below the line under the caption.
            TrackSystemMenu(h, {wr.left + b.left, wr.top + b.bottom + 1});
        }
        break;
    // This only arms the box; NcDragEnd decides whether the window is minimised.
    case HTMINBUTTON: Track() = {Tracking::Minimize, h, screen, w->rect}; break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTBOTTOM:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT: {
        MINMAXINFO limits = SizeLimits(w);
        // SizeLimits sends a message, during which the window may have been destroyed or moved. It
        // is looked up again, and its rectangle is read only afterwards.
        if (!(w = W(h))) return;
        Tracking t;
        t.kind = Tracking::Size;
        t.hwnd = h;
        t.start = screen;
        t.startRect = w->rect;
        t.edge = hit;
        t.limits = limits;
        Track() = t;
        break;
    }
    case HTVSCROLL:
    case HTHSCROLL: ScrollMouseDown(w, hit, screen); break;
    default: break;
    }
}

bool NcDragging() { return Track().kind != Tracking::None || ScrollTracking(); }

void NcDragMove(POINT screen) {
    // Comes first because a press on a scroll bar leaves this file's own tracking empty.
    if (ScrollTracking()) return ScrollMouseMove(screen);
    Tracking& t = Track();
    Wnd* w = W(t.hwnd);
    if (!w) return;
    // Measured from the press and applied to the starting rectangle, so that repeated moves add up
    // no error.
    int dx = screen.x - t.start.x, dy = screen.y - t.start.y;
    if (t.kind == Tracking::Size) {
        // The edges held move with the pointer; the others stay, also when a limit stops the size.
        Rect r = t.startRect;
        bool left = t.edge == HTLEFT || t.edge == HTTOPLEFT || t.edge == HTBOTTOMLEFT;
        bool right = t.edge == HTRIGHT || t.edge == HTTOPRIGHT || t.edge == HTBOTTOMRIGHT;
        bool top = t.edge == HTTOP || t.edge == HTTOPLEFT || t.edge == HTTOPRIGHT;
        bool bottom = t.edge == HTBOTTOM || t.edge == HTBOTTOMLEFT || t.edge == HTBOTTOMRIGHT;
        int width = r.Width() + (right ? dx : 0) - (left ? dx : 0);
        int height = r.Height() + (bottom ? dy : 0) - (top ? dy : 0);
        width = std::clamp<int>(width, t.limits.ptMinTrackSize.x, t.limits.ptMaxTrackSize.x);
        height = std::clamp<int>(height, t.limits.ptMinTrackSize.y, t.limits.ptMaxTrackSize.y);
        // The position is worked out from the limited size. If a window spans x 100 to 300 and its
        // left edge is dragged 150 to the right with a minimum width of 100, the width becomes 100
        // and x 200, so the right edge stays at 300.
        int x = left ? r.right - width : r.left, y = top ? r.bottom - height : r.top;
        MoveWindow(t.hwnd, x, y, width, height, TRUE);
        return;
    }
    // A press on the minimise box ignores movement.
    if (t.kind != Tracking::Drag) return;
    MoveWindow(t.hwnd, t.startRect.left + dx, t.startRect.top + dy, t.startRect.right - t.startRect.left,
               t.startRect.bottom - t.startRect.top, FALSE);
}

void NcDragEnd() {
    if (ScrollTracking()) return ScrollMouseUp();
    Tracking t = Track();
    Track() = {};
    Wnd* w = W(t.hwnd);
    if (!w) return;
    if (t.kind == Tracking::Minimize) {
        POINT p = PointerPos();
        // The pointer must still be over the box on release; letting go elsewhere cancels.
        if (NcHitTest(w, p) == HTMINBUTTON) PostMessage(t.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
}

}  // namespace user
