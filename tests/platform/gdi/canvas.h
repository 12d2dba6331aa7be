// A small framebuffer with a DC on it, and pictures of its pixels for exact comparisons.
#pragma once

#include <map>
#include <string>

#include "platform/gdi/surface.h"
#include "win/gdi.h"

struct Canvas {
    gdi::Surface* s;
    HDC dc;
    Canvas(int w, int h, uint32_t fill = 0xFFFFFF) : s(gdi::CreateSurface(w, h)) {
        uint32_t* p = gdi::SurfacePixels(s);
        for (int i = 0; i < w * h; ++i) p[i] = fill;
        dc = gdi::CreateSurfaceDC(s, {0, 0}, RECT{0, 0, w, h});
    }
    ~Canvas() {
        gdi::DeleteSurfaceDC(dc);
        gdi::DestroySurface(s);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    int w() const { return gdi::SurfaceWidth(s); }
    int h() const { return gdi::SurfaceHeight(s); }
    uint32_t at(int x, int y) const { return gdi::SurfacePixels(s)[y * w() + x]; }
    // One character a pixel, from a legend of colours (0x00RRGGBB); others show as '?'.
    std::string Picture(const std::map<uint32_t, char>& legend, RECT r = {0, 0, -1, -1}) const {
        if (r.right < 0) r = {0, 0, w(), h()};
        std::string out;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                auto it = legend.find(at(x, y));
                out += it == legend.end() ? '?' : it->second;
            }
            out += '\n';
        }
        return out;
    }
};

inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) s += std::string(r) + "\n";
    return s;
}
