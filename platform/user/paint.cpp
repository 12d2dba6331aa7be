// Painting: update areas, WM_PAINT order, window and paint DCs on the top-level framebuffer, present.
#include <algorithm>
#include <chrono>
#include <set>

#include "platform/user/wnd.h"

namespace user {
namespace {

std::set<HDC>& OurDCs() {
    static auto* s = new std::set<HDC>;
    return *s;
}

gdi::Surface* ScreenSurface() {
    static gdi::Surface* s = nullptr;
    if (!s) s = gdi::CreateSurface(std::max(1, display::Current().ScreenWidth()), std::max(1, display::Current().ScreenHeight()));
    return s;
}

Rect ClientSize(Wnd* w) { return {0, 0, w->client.Width(), w->client.Height()}; }

HDC MakeDC(Wnd* w, bool client, const RECT* paintClip) {
    Wnd* top = TopLevelOf(w);
    if (!top || !top->surface) return 0;
    POINT o = WindowOriginOnSurface(w);
    if (client) o = {o.x + w->client.left, o.y + w->client.top};
    Rect clip;
    if (client && w->parent && (w->cls->style & CS_PARENTDC)) clip = VisibleClipOnSurface(W(w->parent), true);
    else clip = VisibleClipOnSurface(w, client);
    if (paintClip && !(w->parent && (w->cls->style & CS_PARENTDC))) clip = clip.Intersect(Rect(*paintClip).Offset(o));
    HDC dc = gdi::CreateSurfaceDC(top->surface, o, clip);
    if (dc) OurDCs().insert(dc);
    return dc;
}

// A loop that never blocks (a print job's abort procedure) presents at most this often.
constexpr std::chrono::milliseconds kPresentInterval{25};

std::chrono::steady_clock::time_point& LastPresent() {
    static std::chrono::steady_clock::time_point t;
    return t;
}

// How many windows owe a WM_PAINT: none, most of the time, so that a loop of PeekMessage (a print
// job's abort procedure) need not walk the windows to learn it. A window destroyed while owing
// one leaves the count high, which only costs that walk.
int& QueuedPaints() {
    static int n = 0;
    return n;
}

void SetPaintQueued(Wnd* w, bool queued) {
    if (w->paintQueued == queued) return;
    w->paintQueued = queued;
    QueuedPaints() += queued ? 1 : -1;
}

bool NeedsPaint(Wnd* w) { return w->paintQueued && (!w->update.Empty() || w->ncDirty); }

Wnd* FindIn(Wnd* w) {
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    if (NeedsPaint(w)) return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Wnd* f = FindIn(W(*it))) return f;
    return nullptr;
}

}  // namespace

HBRUSH BrushFromClassValue(HBRUSH b) {
    // Classes name system colours as COLOR_x + 1.
    if (b > 0 && b <= COLOR_ENDCOLORS + 1) return SysColorBrush(b - 1);
    return b;
}

void InvalidateTree(Wnd* w, const RECT* rc, bool erase) {
    if (!w || !(w->style & WS_VISIBLE) || w->destroyed) return;
    Rect r = rc ? Rect(*rc).Intersect(ClientSize(w)) : ClientSize(w);
    if (!rc) w->ncDirty = true;
    SetPaintQueued(w, true);
    if (!r.Empty()) {
        w->update = w->update.Union(r);
        w->erase = w->erase || erase;
    }
    // Without WS_CLIPCHILDREN the parent paints over its children, so they paint again after it.
    for (HWND c : w->children) {
        Wnd* cw = W(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        Rect in = r.Intersect(cw->rect);
        if (in.Empty()) continue;
        cw->ncDirty = true;
        SetPaintQueued(cw, true);
        Rect local = in.Offset(-cw->rect.left - cw->client.left, -cw->rect.top - cw->client.top);
        InvalidateTree(cw, &local, true);
    }
}

void PaintTaken(HWND hwnd) {
    if (Wnd* w = W(hwnd)) SetPaintQueued(w, false);
}

void InvalidateParentArea(Wnd* w) {
    if (!w->parent) return;
    Wnd* p = W(w->parent);
    if (p) InvalidateTree(p, &w->rect, true);
}

bool FindPaintWindow(HWND filter, HWND* out) {
    if (QueuedPaints() <= 0) return false;
    for (auto it = TopLevels().rbegin(); it != TopLevels().rend(); ++it) {
        Wnd* t = W(*it);
        if (!t || (t->style & WS_MINIMIZE)) continue;
        if (Wnd* f = FindIn(t)) {
            if (filter && f->hwnd != filter && !IsChild(filter, f->hwnd)) continue;
            *out = f->hwnd;
            return true;
        }
    }
    return false;
}

bool AnyPaintPending() {
    HWND h;
    return FindPaintWindow(0, &h);
}

void PresentAll() {
    for (HWND h : TopLevels()) {
        Wnd* w = W(h);
        if (!w || !w->surface || !w->native) continue;
        // only now: a program without windows needs no display at all
        auto& d = display::Current();
        if (w->mapPending) {
            // A window reaches the desktop painted, never as an empty box: only once it and
            // its children owe no paint.
            if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || FindIn(w)) continue;
            w->mapPending = false;
            gdi::TakeDirtyRect(w->surface);
            DrawCaretOverlay(w, true);
            d.ShowNative(w->native, true);
            DrawCaretOverlay(w, false);
            // activated while it could not take the keyboard yet
            if (GetActiveWindow() == h) d.RaiseNative(w->native);
            continue;
        }
        Rect dirty = gdi::TakeDirtyRect(w->surface);
        if (dirty.Empty()) continue;
        DrawCaretOverlay(w, true);
        d.Present(w->native, dirty);
        DrawCaretOverlay(w, false);
    }
    LastPresent() = std::chrono::steady_clock::now();
}

void PresentIfDue() {
    if (std::chrono::steady_clock::now() - LastPresent() >= kPresentInterval) PresentAll();
}

}  // namespace user

using namespace user;

extern "C" {

void InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) {
    if (!hwnd) {
        for (HWND t : TopLevels()) InvalidateRect(t, nullptr, erase);
        return;
    }
    InvalidateTree(W(hwnd), rc, erase != 0);
}

void ValidateRect(HWND hwnd, LPCRECT rc) {
    Wnd* w = W(hwnd);
    if (!w) return;
    if (!rc) {
        w->update = {};
        w->erase = false;
        w->ncDirty = false;
        return;
    }
    // A rectangle covering the whole pending area validates it; a partial one leaves it whole.
    if (w->update.Intersect(*rc) == w->update) w->update = {};
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
    Wnd* w = W(hwnd);
    if (!w) return FALSE;
    if (rc) *rc = w->update;
    return !w->update.Empty();
}

void UpdateWindow(HWND hwnd) {
    Wnd* w = W(hwnd);
    if (!w || !IsVisibleChain(w)) return;
    if (!w->update.Empty() || w->ncDirty) SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!(w = W(hwnd))) return;
    std::vector<HWND> kids(w->children.rbegin(), w->children.rend());
    for (HWND c : kids) UpdateWindow(c);
}

HDC GetDC(HWND hwnd) {
    EnsureInit();
    if (!hwnd) {
        gdi::Surface* s = ScreenSurface();
        RECT all{0, 0, gdi::SurfaceWidth(s), gdi::SurfaceHeight(s)};
        HDC dc = gdi::CreateSurfaceDC(s, {0, 0}, all);
        if (dc) OurDCs().insert(dc);
        return dc;
    }
    Wnd* w = W(hwnd);
    return w ? MakeDC(w, true, nullptr) : 0;
}

HDC GetWindowDC(HWND hwnd) {
    Wnd* w = W(hwnd);
    if (!w) return hwnd ? 0 : GetDC(0);
    return MakeDC(w, false, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    auto it = OurDCs().find(hdc);
    if (it == OurDCs().end()) return 0;
    OurDCs().erase(it);
    gdi::DeleteSurfaceDC(hdc);
    return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Wnd* w = W(hwnd);
    if (!w || !ps) return 0;
    *ps = {};
    if (w->ncDirty) {
        w->ncDirty = false;
        SendMessage(hwnd, WM_NCPAINT, 0, 0);
        if (!(w = W(hwnd))) return 0;
    }
    Rect area = w->update;
    bool erase = w->erase;
    w->update = {};
    w->erase = false;
    HDC dc = MakeDC(w, true, &area);
    if (!dc) return 0;
    ps->hdc = dc;
    ps->rcPaint = area;
    ps->fErase = FALSE;
    if (erase && !area.Empty()) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT FAR* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
}

}  // extern "C"
