// Framebuffers: creation, resizing, pixels and the dirty rectangle.
#include <algorithm>

#include "platform/gdi/raster.h"

namespace gdi {

// Puts off pixel storage: a new surface is only marked blank, resizing a blank one changes just
// its size, and SurfacePixels calls MakePixels before it hands out the buffer. Each surface
// gathers its drawn area in one dirty rectangle, kept within its bounds, until TakeDirtyRect
// returns it and empties it. The screen size is held here too, apart from the surfaces.
static int g_screen_w = 1024, g_screen_h = 768;

Surface* CreateSurface(int width, int height) {
    auto* s = new Surface;
    s->w = std::max(width, 0);
    s->h = std::max(height, 0);
    s->blank = true;
    return s;
}

void DestroySurface(Surface* s) { delete s; }

void ResizeSurface(Surface* s, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (s->blank) {  // white it was, white it stays
        s->w = width;
        s->h = height;
        s->dirty = s->dirty.Intersect({0, 0, width, height});
        return;
    }
    // Area gained by growing starts out white. Rows are copied singly because the stride is the
    // width: growing from 4 to 6 columns moves row 1 from index 4 to index 6.
    std::vector<uint32_t> px(static_cast<size_t>(width) * height, 0xFFFFFF);
    int cw = std::min(width, s->w), ch = std::min(height, s->h);
    for (int y = 0; y < ch; ++y)
        std::copy_n(s->px.begin() + static_cast<size_t>(y) * s->w, cw, px.begin() + static_cast<size_t>(y) * width);
    s->px.swap(px);
    s->w = width;
    s->h = height;
    s->dirty = s->dirty.Intersect({0, 0, width, height});
}

int SurfaceWidth(const Surface* s) { return s->w; }
int SurfaceHeight(const Surface* s) { return s->h; }
uint32_t* SurfacePixels(Surface* s) {
    s->MakePixels();
    return s->px.data();
}
const uint32_t* SurfacePixels(const Surface* s) {
    s->MakePixels();
    return s->px.data();
}

RECT TakeDirtyRect(Surface* s) {
    RECT r = s->dirty;
    s->dirty = {};
    return r;
}

void MarkDirtyRect(Surface* s, const Rect& r) { s->dirty = s->dirty.Union(r.Intersect({0, 0, s->w, s->h})); }

void MarkDirty(Surface* s, const RECT& r) { MarkDirtyRect(s, r); }

void SetSurfaceScreenOrigin(Surface* s, POINT screen) { s->screen = screen; }

void SetScreenSize(int width, int height) {
    g_screen_w = width;
    g_screen_h = height;
}

int ScreenWidth() { return g_screen_w; }
int ScreenHeight() { return g_screen_h; }

}  // namespace gdi
