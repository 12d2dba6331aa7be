// The caret: one per task, drawn inverted over the framebuffer only while it is presented, so that
// window drawing and captures never see it.
#include "platform/user/wnd.h"

namespace user {
namespace {

struct Caret {
    HWND hwnd = 0;
    int w = 1, h = 1;
    POINT pos{};
    int hide = 1;  // a new caret starts hidden
};
Caret& CurrentCaret() {
    static Caret c;
    return c;
}

// The caret's rectangle on its top-level surface, clipped to the window's visible client area.
// While another program has the keyboard, the caret is not shown.
Rect CaretRect() {
    Caret& c = CurrentCaret();
    Wnd* w = W(c.hwnd);
    if (!w || c.hide > 0 || !IsVisibleChain(w) || !HasDesktopFocus()) return {};
    POINT o = WindowOriginOnSurface(w);
    Rect r{o.x + w->client.left + c.pos.x, o.y + w->client.top + c.pos.y, 0, 0};
    r.right = r.left + c.w;
    r.bottom = r.top + c.h;
    return r.Intersect(VisibleClipOnSurface(w, true));
}

void Touch() {
    Wnd* w = W(CurrentCaret().hwnd);
    Wnd* top = TopLevelOf(w);
    Rect r = CaretRect();
    if (top && top->surface && !r.Empty()) gdi::MarkDirty(top->surface, r);
}

}  // namespace

void DrawCaretOverlay(Wnd* top, bool) {
    Wnd* w = W(CurrentCaret().hwnd);
    if (!w || TopLevelOf(w) != top || !top->surface) return;
    Rect r = CaretRect();
    if (r.Empty()) return;
    uint32_t* px = gdi::SurfacePixels(top->surface);
    int sw = gdi::SurfaceWidth(top->surface), sh = gdi::SurfaceHeight(top->surface);
    r = r.Intersect({0, 0, sw, sh});
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) px[y * sw + x] ^= 0xFFFFFF;
}

void TouchCaret() { Touch(); }

void CaretWindowGone(HWND hwnd) {
    if (CurrentCaret().hwnd == hwnd) CurrentCaret() = {};
}

}  // namespace user

using namespace user;

extern "C" {

void CreateCaret(HWND hwnd, HBITMAP, int w, int h) {
    if (!W(hwnd)) return;
    DestroyCaret();
    CurrentCaret() = {hwnd, w > 0 ? w : 1, h > 0 ? h : 16, {0, 0}, 1};
}

void DestroyCaret(void) {
    Touch();
    CurrentCaret() = {};
}

void SetCaretPos(int x, int y) {
    Touch();
    CurrentCaret().pos = {x, y};
    Touch();
}

void ShowCaret(HWND hwnd) {
    if (!CurrentCaret().hwnd || (hwnd && hwnd != CurrentCaret().hwnd)) return;
    if (CurrentCaret().hide > 0) --CurrentCaret().hide;
    Touch();
}

void HideCaret(HWND hwnd) {
    if (!CurrentCaret().hwnd || (hwnd && hwnd != CurrentCaret().hwnd)) return;
    Touch();
    ++CurrentCaret().hide;
}

}  // extern "C"
