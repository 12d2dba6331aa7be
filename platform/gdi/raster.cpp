// Raster primitives shared by the drawing calls: regions, raster operations, brushes as paints,
// clipped fills and pixels.
#include <algorithm>

#include "platform/gdi/dcstate.h"

namespace gdi {

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) return {0, 0, 0, 0};
    return r;
}

RECT NormalizeRect(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

void IntersectRegion(Region& rgn, const RECT& r) {
    Region out;
    for (const RECT& a : rgn) {
        RECT i = IntersectRects(a, r);
        if (!IsEmpty(i)) out.push_back(i);
    }
    rgn.swap(out);
}

void SubtractRegion(Region& rgn, const RECT& r) {
    Region out;
    for (const RECT& a : rgn) {
        RECT i = IntersectRects(a, r);
        if (IsEmpty(i)) {
            out.push_back(a);
            continue;
        }
        if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
        if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
        if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
        if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
    }
    rgn.swap(out);
}

RECT RegionBounds(const Region& rgn) {
    RECT b{0, 0, 0, 0};
    bool first = true;
    for (const RECT& r : rgn) {
        if (first) {
            b = r;
            first = false;
            continue;
        }
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

uint32_t PixelFor(const Surface* s, COLORREF c) {
    uint32_t p = ToPixel(c);
    if (!s || !s->mono) return p;
    // A monochrome bitmap keeps white for light colours and black for the rest.
    int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
    return lum >= 128 ? 0xFFFFFF : 0;
}

uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
    unsigned code = static_cast<unsigned>(rop2 - 1) & 15;
    uint32_t r = 0;
    if (code & 1) r |= ~p & ~d;
    if (code & 2) r |= ~p & d;
    if (code & 4) r |= p & ~d;
    if (code & 8) r |= p & d;
    return r & 0xFFFFFF;
}

uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) {
        case 0xCC: return s;
        case 0xF0: return p;
        case 0x00: return 0;
        case 0xFF: return 0xFFFFFF;
        case 0x55: return ~d & 0xFFFFFF;
        case 0x33: return ~s & 0xFFFFFF;
        case 0x88: return s & d;
        case 0xEE: return s | d;
        case 0x66: return s ^ d;
        case 0x5A: return p ^ d;
        default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(rop & (1 << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

uint32_t Paint::At(int x, int y) const {
    if (!pat) return solid;
    int px = (x - ox) % pat->w, py = (y - oy) % pat->h;
    if (px < 0) px += pat->w;
    if (py < 0) py += pat->h;
    uint32_t v = pat->px[static_cast<size_t>(py) * pat->w + px];
    if (pat_mono) return v ? bg : fg;
    return v;
}

Paint MakePaint(const Target& t, HBRUSH h) {
    Paint p;
    GdiObj* o = LookupObj(h, ObjKind::Brush);
    if (!o || o->brush.lbStyle == BS_NULL) return p;
    p.null = false;
    if (o->brush.lbStyle == BS_PATTERN && o->pattern && o->pattern->w > 0 && o->pattern->h > 0) {
        p.pat = o->pattern.get();
        p.pat_mono = o->pattern->mono;
        if (t.dc) {
            p.fg = PixelFor(t.s, t.dc->st.text);
            p.bg = PixelFor(t.s, t.dc->st.bk);
            // The origin is a screen point; the surface knows where it lies on the screen.
            p.ox = t.dc->st.brush_org.x - t.s->screen.x;
            p.oy = t.dc->st.brush_org.y - t.s->screen.y;
        }
        return p;
    }
    p.solid = PixelFor(t.s, o->brush.lbColor);
    return p;
}

bool InClip(const Target& t, int x, int y) {
    for (const RECT& r : t.clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

void FillSurfaceRect(Target& t, const RECT& r, const Paint& p, uint8_t rop) {
    if (p.null && (rop & 0xF0) != (rop << 4 & 0xF0)) return;  // a null brush paints nothing
    for (const RECT& c : t.clip) {
        RECT a = IntersectRects(c, r);
        if (IsEmpty(a)) continue;
        for (int y = a.top; y < a.bottom; ++y) {
            uint32_t* row = t.s->px.data() + static_cast<size_t>(y) * t.s->w;
            if (rop == 0xF0 && !p.pat) {
                std::fill(row + a.left, row + a.right, p.solid);
                continue;
            }
            for (int x = a.left; x < a.right; ++x) row[x] = Rop3(rop, p.null ? 0 : p.At(x, y), 0, row[x]);
        }
        MarkDirtyRect(t.s, a);
    }
}

void PlotPixel(Target& t, int x, int y, uint32_t color, int rop2) {
    if (!InClip(t, x, y)) return;
    uint32_t& d = t.s->px[static_cast<size_t>(y) * t.s->w + x];
    d = rop2 == R2_COPYPEN ? color : Rop2(rop2, color, d);
    MarkDirtyRect(t.s, {x, y, x + 1, y + 1});
}

}  // namespace gdi
