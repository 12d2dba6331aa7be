// Window placement: showing, moving and sizing, coordinate mapping, hit-testing by point.
#include <algorithm>

#include "platform/user/remote.h"
#include "platform/user/wnd.h"

namespace user {

// Keeps each window's rectangle and client area up to date, converts between surface, screen and
// client coordinates, and finds windows by point. A child's rectangle is in its parent's client
// coordinates, so the mapping helpers climb the parent chain until they reach a top-level window.
// MoveWindow and SetWindowPos both go through SetGeometry, which stores the new rectangle,
// recomputes the client area and only then sends WM_MOVE and WM_SIZE. Message handlers may destroy
// the window, so code that goes on using it after a send looks its handle up again.
void RecalcClient(Wnd* w) {
    Rect in = NcInsets(w->style, !w->parent, ClassNameOf(w));
    int width = w->rect.Width(), height = w->rect.Height();
    w->client = {in.left, in.top, std::max(in.left, width - in.right), std::max(in.top, height - in.bottom)};
}

// Adds up offsets from the top-level window down. With a top-level client area at (4,23) and a
// child rectangle at (10,5), the child's origin is (14,28).
POINT WindowOriginOnSurface(Wnd* w) {
    if (!w->parent) return {0, 0};
    Wnd* p = W(w->parent);
    POINT o = WindowOriginOnSurface(p);
    return {o.x + p->client.left + w->rect.left, o.y + p->client.top + w->rect.top};
}

POINT ClientOriginOnScreen(Wnd* w) {
    Rect r = WindowRectOnScreen(w);
    return {r.left + w->client.left, r.top + w->client.top};
}

// Mutually recursive with ClientOriginOnScreen. The recursion ends at the top-level window, whose
// rectangle is already in screen coordinates.
Rect WindowRectOnScreen(Wnd* w) {
    if (!w->parent) return w->rect;
    return w->rect.Offset(ClientOriginOnScreen(W(w->parent)));
}

Rect VisibleClipOnSurface(Wnd* w, bool client) {
    POINT o = WindowOriginOnSurface(w);
    Rect r = client ? w->client.Offset(o) : Rect{o.x, o.y, o.x + w->rect.Width(), o.y + w->rect.Height()};
    // Every ancestor cuts the rectangle, not just the nearest, because a parent may itself stick
    // out of its own parent.
    for (Wnd* p = w->parent ? W(w->parent) : nullptr; p; p = p->parent ? W(p->parent) : nullptr)
        r = r.Intersect(p->client.Offset(WindowOriginOnSurface(p)));
    return r;
}

}  // namespace user

using namespace user;

namespace {

void SetGeometry(Wnd* w, int x, int y, int cx, int cy, bool repaint) {
    // Clamping comes before the comparison, so a width of -5 becomes 0, and a request that ends up
    // at the present place and size returns without repainting or messages.
    cx = std::clamp(cx, 0, 16384);
    cy = std::clamp(cy, 0, 16384);
    RECT old = w->rect;
    bool moved = old.left != x || old.top != y;
    bool sized = old.right - old.left != cx || old.bottom - old.top != cy;
    if (!moved && !sized) return;
    HWND h = w->hwnd;
    // Must run before w->rect changes, while the window still holds its old place.
    if (w->parent && (w->style & WS_VISIBLE)) InvalidateParentArea(w);
    w->rect = {x, y, x + cx, y + cy};
    RecalcClient(w);
    if (!w->parent) {
        auto& d = display::Current();
        if (sized) {
            // Surface and native window get at least one pixel each way, while w->rect may keep a
            // zero size.
            gdi::ResizeSurface(w->surface, std::max(cx, 1), std::max(cy, 1));
            d.ResizeNative(w->native, std::max(cx, 1), std::max(cy, 1));
        }
        if (moved) d.MoveNative(w->native, x, y);
    }
    // A child is drawn in its top-level's surface, so even a plain move needs repainting. A
    // top-level window that only moved keeps its pixels unless the caller asked for a repaint.
    if (sized || repaint || w->parent) {
        w->ncDirty = true;
        InvalidateTree(w, nullptr, true);
    }
    if (moved) SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->client.left + x, w->client.top + y));
    // The WM_MOVE handler may have destroyed the window, hence the new lookup from the saved
    // handle.
    if (sized && (w = W(h)))
        SendMessage(h, WM_SIZE, 0, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
}

}  // namespace

extern "C" {

// The result tells whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Wnd* w = W(hwnd);
    if (!w) {
        if (hwnd && Remote() && Remote()->Owns(hwnd)) return Remote()->Show(hwnd, cmd);
        return FALSE;
    }
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    bool activate = !w->parent && (cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED);

    if (!w->parent && (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)) {
        if (!(w->style & WS_MINIMIZE)) {
            w->style |= WS_MINIMIZE | WS_VISIBLE;
            ShowIconic(w, true);
            // Only SW_MINIMIZE hands activation on, to an enabled owner or to nobody; the other
            // two minimising commands leave it alone.
            if (GetActiveWindow() == hwnd && cmd == SW_MINIMIZE) {
                HWND next = w->owner && IsWindowEnabled(w->owner) ? w->owner : 0;
                ActivateTopLevel(next, WA_ACTIVE, false);
            }
        }
        return wasVisible;
    }
    if (!w->parent && (w->style & WS_MINIMIZE) && (cmd == SW_SHOWNORMAL || cmd == SW_RESTORE)) {
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        ShowIconic(w, false);
        wasVisible = false;  // the framebuffer window comes back
        // Clearing the bit makes show differ from wasVisible, so the common path below sends
        // WM_SHOWWINDOW, invalidates the window and queues its mapping.
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    // Still minimised: hiding takes the icon away but keeps WS_MINIMIZE, and a later SW_RESTORE
    // can still bring the window back.
    if (w->style & WS_MINIMIZE) {
        if (!show) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            ShowIconic(w, false);
        } else if (activate) {
            ActivateTopLevel(hwnd, WA_ACTIVE);
        }
        return wasVisible;
    }

    if (show != wasVisible) {
        // Sent before the style changes, so the handler still sees the old visibility. It may also
        // destroy the window.
        SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
        if (!(w = W(hwnd))) return wasVisible;
        if (show) {
            w->style |= WS_VISIBLE;
            w->ncDirty = true;
            InvalidateTree(w, nullptr, true);
            if (!w->parent) w->mapPending = true;  // PresentAll shows it once painted
        } else {
            if (w->parent) InvalidateParentArea(w);
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            if (!w->parent) {
                // Cancels a show that has not been presented yet; otherwise a later PresentAll
                // could map a hidden window.
                w->mapPending = false;
                display::Current().ShowNative(w->native, false);
            }
            HWND f = GetFocus();
            // Focus must not stay in a hidden subtree: it goes to the parent, or to nothing for a
            // top-level window.
            if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(w->parent ? w->parent : 0);
            if (!w->parent && GetActiveWindow() == hwnd) {
                // Activation goes back to the owner, else to the next visible window.
                HWND next = 0;
                if (w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) next = w->owner;
                // The list is in z order, so the first visible, enabled window found is the one
                // nearest the top.
                for (HWND t : TopLevels()) {
                    if (next) break;
                    Wnd* o = W(t);
                    if (t != hwnd && o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroyed) next = t;
                }
                ActivateTopLevel(next, WA_ACTIVE, false);
            }
        }
    }
    if (show && activate && (w = W(hwnd)) && !(w->style & WS_DISABLED)) ActivateTopLevel(hwnd, WA_ACTIVE);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) { return IsVisibleChain(W(hwnd)); }

BOOL IsIconic(HWND hwnd) {
    Wnd* w = W(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    Wnd* w = W(hwnd);
    if (!w) return FALSE;
    SetGeometry(w, x, y, cx, cy, repaint);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Wnd* w = W(hwnd);
    if (!w) return FALSE;
    // Ignored coordinates are replaced by the current ones, so SetGeometry sees no change in them.
    if (flags & SWP_NOMOVE) x = w->rect.left, y = w->rect.top;
    if (flags & SWP_NOSIZE) cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
    SetGeometry(w, x, y, cx, cy, !(flags & SWP_NOREDRAW));
    if (!(w = W(hwnd))) return TRUE;
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& sibs = w->parent ? W(w->parent)->children : TopLevels();
        // Taken out first so that the handle stays in the list once. Placing A after C in A, B, C
        // gives B, C, then B, C, A.
        sibs.erase(std::remove(sibs.begin(), sibs.end(), hwnd), sibs.end());
        if (after == HWND_BOTTOM) sibs.push_back(hwnd);
        else if (after == HWND_TOP || !W(after)) sibs.insert(sibs.begin(), hwnd);
        else {
            auto it = std::find(sibs.begin(), sibs.end(), after);
            // If the reference window is not a sibling, the window goes to the top.
            sibs.insert(it == sibs.end() ? sibs.begin() : it + 1, hwnd);
        }
        if (!w->parent && after != HWND_BOTTOM) display::Current().RaiseNative(w->native);
        InvalidateTree(w, nullptr, true);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    // Runs after the show, so with both flags set the window ends up hidden.
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The two flags make the zeros harmless; without them the window would shrink to nothing at the
// origin.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

void GetWindowRect(HWND hwnd, LPRECT rc) {
    if (!rc) return;
    Wnd* w = W(hwnd);
    *rc = w ? WindowRectOnScreen(w) : RECT{0, 0, 0, 0};
}

void GetClientRect(HWND hwnd, LPRECT rc) {
    if (!rc) return;
    Wnd* w = W(hwnd);
    *rc = w ? RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top} : RECT{0, 0, 0, 0};
}

// Changes the point in place, and leaves it untouched for an unknown handle. With the client
// origin at (104,73), (10,5) becomes (114,78); ScreenToClient reverses this.
void ClientToScreen(HWND hwnd, LPPOINT pt) {
    Wnd* w = W(hwnd);
    if (!w || !pt) return;
    POINT o = ClientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
}

void ScreenToClient(HWND hwnd, LPPOINT pt) {
    Wnd* w = W(hwnd);
    if (!w || !pt) return;
    POINT o = ClientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
}

// Looks at direct children only, and disabled ones count. A point outside the client area gives 0;
// one inside that hits no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Wnd* p = W(parent);
    if (!p) return 0;
    Rect pc{0, 0, p->client.Width(), p->client.Height()};
    if (!pc.Contains(pt)) return 0;
    for (HWND c : p->children)
        if (Wnd* cw = W(c); cw && (cw->style & WS_VISIBLE) && cw->rect.Contains(pt)) return c;
    return parent;
}

HWND WindowFromPoint(POINT pt) {
    for (HWND t : TopLevels()) {
        Wnd* w = W(t);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || !w->rect.Contains(pt)) continue;
        // Descend to the deepest visible child under the point.
        for (;;) {
            POINT o = ClientOriginOnScreen(w);
            POINT local{pt.x - o.x, pt.y - o.y};
            Rect cr{0, 0, w->client.Width(), w->client.Height()};
            // The point is on the frame, so the search stops at this window.
            if (!cr.Contains(local)) break;
            Wnd* next = nullptr;
            for (HWND c : w->children) {
                Wnd* cw = W(c);
                // Disabled children are passed over, so the point falls through to a lower sibling
                // or to the parent.
                if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) && cw->rect.Contains(local)) {
                    next = cw;
                    break;
                }
            }
            if (!next) break;
            w = next;
        }
        return w->hwnd;
    }
    return 0;
}

}  // extern "C"
