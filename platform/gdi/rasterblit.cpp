// The raster devices' bit-block transfers: copies, stretches and mirrors between framebuffers
// with ternary raster operations, colour and monochrome converted through the DCs' colours.
#include <algorithm>
#include <memory>

#include "platform/gdi/raster.h"

namespace gdi {
namespace {

// Source pixel as the destination sees it: monochrome and colour convert through the DCs'
// text and background colours.
uint32_t ConvertPixel(uint32_t v, const Surface* src, COLORREF src_bk, const Surface* dst, const DrawState& st) {
    if (src->mono && !dst->mono) return v ? ToPixel(st.bk_color) : ToPixel(st.text_color);
    if (!src->mono && dst->mono) return v == ToPixel(src_bk) ? 0xFFFFFF : 0;
    return v;
}

// The source pixels along one axis that land on destination pixel i when sn source pixels are
// stretched over dn: those whose centres fall inside it ([first, last), several when shrinking),
// and the one at its centre (kept).
struct Span {
    int first, last, kept;
};
Span SourceSpan(int i, int dn, int sn, bool flip) {
    int kept = static_cast<int>((2LL * i + 1) * sn / (2LL * dn));
    int first = kept, last = kept + 1;
    if (dn < sn) {
        // Source j lands on floor((2j + 1) * dn / (2 * sn)); the first j landing on i or later:
        auto start = [&](long long k) {
            long long a = 2 * k * sn - dn, b = 2LL * dn;
            return static_cast<int>(a <= 0 ? 0 : (a + b - 1) / b);
        };
        first = start(i);
        last = start(i + 1LL);
    }
    if (flip) return {sn - last, sn - first, sn - 1 - kept};
    return {first, last, kept};
}

// AND (BLACKONWHITE) or OR (WHITEONBLACK) of the source pixels of r that lie inside the surface;
// false when none does.
bool Combine(const Surface& s, int mode, Rect r, uint32_t& out) {
    r = r.Intersect({0, 0, s.w, s.h});
    if (r.Empty()) return false;
    uint32_t v = mode == WHITEONBLACK ? 0u : 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = s.px.data() + static_cast<size_t>(y) * s.w;
        for (int x = r.left; x < r.right; ++x) v = mode == WHITEONBLACK ? (v | row[x]) : (v & row[x]);
    }
    out = v;
    return true;
}

}  // namespace

bool RasterDevice::Blt(const DrawState& st, POINT d0, POINT d1, const BltSource& src, uint8_t code) {
    // The source is read without its clip: only its framebuffer's bounds limit it.
    if (!src.pixels.surface) return false;
    Target dt;
    if (!TargetFor(st, dt)) return true;
    POINT s0 = src.from, s1 = src.to;
    int dw = d1.x - d0.x, dh = d1.y - d0.y, srw = s1.x - s0.x, srh = s1.y - s0.y;
    if (dw == 0 || dh == 0 || srw == 0 || srh == 0) return true;
    // Opposite signs of the two widths (or heights) mirror the image.
    bool flipx = (dw < 0) != (srw < 0), flipy = (dh < 0) != (srh < 0);
    int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(srw), ash = std::abs(srh);
    int dl = std::min(d0.x, d1.x) + dt.org.x, dtp = std::min(d0.y, d1.y) + dt.org.y;
    int sl = std::min(s0.x, s1.x) + src.pixels.origin.x, stp = std::min(s0.y, s1.y) + src.pixels.origin.y;
    Paint pat = UsesPattern(code) ? MakePaint(dt) : Paint{};
    // Only the destination pixels inside the clip are computed; a source that is the destination
    // itself is read from a copy, so overlapping blits see the old pixels.
    Rect dst_box = RegionBounds(dt.clip).Intersect({dl, dtp, dl + adw, dtp + adh});
    if (dst_box.Empty()) return true;
    std::unique_ptr<Surface> copy;
    const Surface* from = src.pixels.surface;
    from->MakePixels();
    if (from == dt.s) {
        copy = std::make_unique<Surface>(*from);
        from = copy.get();
    }
    // A shrink in BLACKONWHITE or WHITEONBLACK mode combines every source pixel that falls on a
    // destination pixel; otherwise each destination pixel takes the one source pixel at its centre.
    int mode = st.stretch_mode;
    bool combine = mode != COLORONCOLOR && (adw < asw || adh < ash);
    for (int yy = dst_box.top; yy < dst_box.bottom; ++yy) {
        Span rows = SourceSpan(yy - dtp, adh, ash, flipy);
        int syy = stp + rows.kept;
        if (!combine && (syy < 0 || syy >= from->h)) continue;
        const uint32_t* srow = from->px.data() + static_cast<size_t>(std::clamp(syy, 0, from->h - 1)) * from->w;
        uint32_t* drow = dt.s->px.data() + static_cast<size_t>(yy) * dt.s->w;
        for (int xx = dst_box.left; xx < dst_box.right; ++xx) {
            if (!InClip(dt, xx, yy)) continue;
            Span cols = SourceSpan(xx - dl, adw, asw, flipx);
            uint32_t raw;
            if (combine) {
                if (!Combine(*from, mode, {sl + cols.first, stp + rows.first, sl + cols.last, stp + rows.last}, raw))
                    continue;
            } else {
                int sxx = sl + cols.kept;
                if (sxx < 0 || sxx >= from->w) continue;
                raw = srow[sxx];
            }
            uint32_t v = ConvertPixel(raw, from, src.bk_color, dt.s, st);
            uint32_t p = pat.null ? 0 : pat.At(xx, yy);
            drow[xx] = code == 0xCC ? v : Rop3(code, p, v, drow[xx]);
        }
    }
    for (const Rect& c : dt.clip) MarkDirtyRect(dt.s, c.Intersect({dl, dtp, dl + adw, dtp + adh}));
    return true;
}

}  // namespace gdi
