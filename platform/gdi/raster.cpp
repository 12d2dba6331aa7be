// Raster primitives shared by the raster devices: raster operations, brushes as paints, clipped
// fills and pixels.
#include <algorithm>

#include "platform/gdi/raster.h"

namespace gdi {

uint32_t PixelFor(const Surface* s, COLORREF c) {
    uint32_t p = ToPixel(c);
    if (!s || !s->mono) return p;
    // A monochrome bitmap keeps white for light colours and black for the rest.
    int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
    // The weights add up to 100, so lum stays within 0 to 255: pure green gives 150 and turns
    // white, pure red gives 76 and turns black.
    return lum >= 128 ? 0xFFFFFF : 0;
}

// Each bit of rop2 - 1 switches on one combination of pen and destination bits. R2_XORPEN is 7, so
// code 6 joins ~p & d with p & ~d, which is p ^ d.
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
    // Bit i of the code is the result for pattern, source and destination bits read as the number
    // i. 0xB8 has bits 3, 4, 5 and 7 set, giving (p & ~s) | (s & d); the cases above are shortcuts
    // for the same rule.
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
    // The remainder of a negative offset is negative: 3 pixels left of the origin with a width of
    // 8 gives -3, moved here to column 5.
    if (px < 0) px += pat->w;
    if (py < 0) py += pat->h;
    uint32_t v = pat->px[static_cast<size_t>(py) * pat->w + px];
    if (pat_mono) return v ? bg : fg;
    return v;
}

Paint MakePaint(const Target& t) {
    Paint p;
    const DrawState& st = *t.st;
    if (st.brush.lbStyle == BS_NULL) return p;
    p.null = false;
    // The paint only borrows the pattern, so the state's pattern must outlive it.
    if (st.pattern) {
        p.pat = st.pattern;
        p.pat_mono = st.pattern->mono;
        p.fg = PixelFor(t.s, st.text_color);
        p.bg = PixelFor(t.s, st.bk_color);
        // The origin is a screen point; the surface knows where it lies on the screen.
        p.ox = st.brush_org.x - t.s->screen.x;
        p.oy = st.brush_org.y - t.s->screen.y;
        return p;
    }
    p.solid = PixelFor(t.s, st.brush.lbColor);
    return p;
}

Paint SolidPaint(const Target& t, COLORREF c) {
    Paint p;
    p.null = false;
    p.solid = PixelFor(t.s, c);
    return p;
}

uint8_t Rop2ToRop3(int rop2) {
    unsigned c = static_cast<unsigned>(rop2 - 1) & 15;
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        int pbit = (i >> 2) & 1, dbit = i & 1;
        // The source bit of i is ignored, so each of the four pen and destination cases sets two
        // bits. R2_XORPEN has cases 1 and 2, which set bits 1, 3, 4 and 6: 0x5A.
        if (c & (1u << ((pbit << 1) | dbit))) r |= static_cast<uint8_t>(1 << i);
    }
    return r;
}

bool InClip(const Target& t, int x, int y) {
    for (const Rect& r : t.clip)
        if (r.Contains(x, y)) return true;
    return false;
}

void FillSurfaceRect(Target& t, const Rect& r, const Paint& p, uint8_t rop) {
    if (p.null && UsesPattern(rop)) return;  // a null brush paints nothing
    // There is no bounds check here, so the clip must lie inside the surface. Its rectangles must
    // not overlap either, or an inverting operation would undo itself where they do.
    for (const Rect& c : t.clip) {
        Rect a = c.Intersect(r);
        if (a.Empty()) continue;
        for (int y = a.top; y < a.bottom; ++y) {
            uint32_t* row = t.s->px.data() + static_cast<size_t>(y) * t.s->w;
            if (rop == 0xF0 && !p.pat) {
                std::fill(row + a.left, row + a.right, p.solid);
                continue;
            }
            if (rop == 0xF0 && !p.null) {  // a pattern row repeats every pattern width: copy it along
                // With a pattern 8 wide and a span of 20, At runs for 8 pixels and the other 12
                // are copied from 8 places back; a span narrower than the pattern is computed
                // whole.
                int n = a.right - a.left, period = std::min(p.pat->w, n);
                uint32_t* d = row + a.left;
                for (int i = 0; i < period; ++i) d[i] = p.At(a.left + i, y);
                for (int i = period; i < n; ++i) d[i] = d[i - period];
                continue;
            }
            // A null brush gets this far only with operations that ignore the pattern, such as
            // 0x55, so the 0 standing in for it has no effect.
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
