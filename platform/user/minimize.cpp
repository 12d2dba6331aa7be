// Minimised windows: a small native window at the bottom of the screen showing the class icon and
// the title; a double click restores the window.
#include <algorithm>

#include "platform/user/wnd.h"

namespace user {
namespace {

constexpr int kWidth = 72, kHeight = 56;

// Owns its surface and native window from the time ShowIconic adds it until ShowIconic removes it.
// `rect` is in screen coordinates, for hit testing and for finding free slots.
struct Iconic {
    HWND hwnd;
    gdi::Surface* surface;
    uint32_t native;
    Rect rect;
};
std::vector<Iconic>& All() {
    static auto* v = new std::vector<Iconic>;
    return *v;
}

// The 32-pixel icon is centred at x = (72 - 32) / 2 = 20, and the title gets the strip from y = 36
// to the bottom edge.
void Render(Wnd* w, Iconic& ic) {
    RECT all{0, 0, kWidth, kHeight};
    HDC dc = gdi::CreateSurfaceDC(ic.surface, {0, 0}, all);
    if (!dc) return;
    FillRect(dc, &all, SysColorBrush(COLOR_BACKGROUND));
    HICON icon = w->cls->icon ? w->cls->icon : LoadIcon(0, IDI_APPLICATION);
    if (icon) DrawIcon(dc, (kWidth - 32) / 2, 2, icon);
    // The previous font is put back before the DC is deleted.
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT tr{0, 36, kWidth, kHeight};
    DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &tr, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    gdi::DeleteSurfaceDC(dc);
    display::Current().Present(ic.native, all);
}

}  // namespace

// Turning on a window that already has an icon only redraws it, and turning off one without an
// icon does nothing, so repeated calls are harmless.
void ShowIconic(Wnd* w, bool on) {
    auto& v = All();
    auto it = std::find_if(v.begin(), v.end(), [w](const Iconic& i) { return i.hwnd == w->hwnd; });
    auto& d = display::Current();
    if (!on) {
        if (it == v.end()) return;
        // The native window was created over the surface, so it goes first.
        d.DestroyNative(it->native);
        gdi::DestroySurface(it->surface);
        v.erase(it);
        return;
    }
    if (it == v.end()) {
        // Takes the leftmost free slot. Slots start at x = 8, 88, 168 and so on; with 8 and 168 in
        // use the next icon goes to 88.
        int slot = 0;
        while (std::any_of(v.begin(), v.end(), [slot](const Iconic& i) { return i.rect.left == 8 + slot * (kWidth + 8); })) ++slot;
        int x = 8 + slot * (kWidth + 8), y = d.ScreenHeight() - kHeight - 8;
        gdi::Surface* s = gdi::CreateSurface(kWidth, kHeight);
        v.push_back({w->hwnd, s, d.CreateNative(s, x, y, w->text), {x, y, x + kWidth, y + kHeight}});
        // push_back may move the elements, so the iterator is taken afresh.
        it = v.end() - 1;
        w->mapPending = false;
        if (w->native) d.ShowNative(w->native, false);
        d.ShowNative(it->native, true);
    }
    Render(w, *it);
}

// ConvertMouse asks this before its ordinary hit test, as HitWindow passes over minimised windows.
HWND IconicAt(POINT p) {
    for (auto& i : All())
        if (i.rect.Contains(p)) return i.hwnd;
    return 0;
}

}  // namespace user

namespace user {

// Only a top-level window with a native window and a class icon has anything to hand to the
// desktop.
void PushDesktopIcon(Wnd* w) {
    if (!w || w->parent || !w->native || !w->cls->icon) return;
    constexpr int kSize = 32;
    // Drawn on black and on white: where the two agree the icon is opaque.
    gdi::Surface* s[2] = {gdi::CreateSurface(kSize, kSize), gdi::CreateSurface(kSize, kSize)};
    RECT all{0, 0, kSize, kSize};
    for (int i = 0; i < 2; ++i) {
        HDC dc = gdi::CreateSurfaceDC(s[i], {0, 0}, all);
        if (!dc) continue;
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(i ? WHITE_BRUSH : BLACK_BRUSH)));
        DrawIcon(dc, 0, 0, w->cls->icon);
        gdi::DeleteSurfaceDC(dc);
    }
    std::vector<uint32_t> argb(kSize * kSize);
    const uint32_t* a = gdi::SurfacePixels(s[0]);
    const uint32_t* b = gdi::SurfacePixels(s[1]);
    // A pixel that is 0x00FF0000 on both becomes 0xFFFF0000; one that is black on one and white on
    // the other becomes 0, fully transparent.
    for (int i = 0; i < kSize * kSize; ++i) argb[static_cast<size_t>(i)] = a[i] == b[i] ? (0xFF000000u | a[i]) : 0;
    display::Current().SetIcon(w->native, argb.data(), kSize, kSize);
    gdi::DestroySurface(s[0]);
    gdi::DestroySurface(s[1]);
}

}  // namespace user
