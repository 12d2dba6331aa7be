// Rectangles and bit-block transfers: FillRect, FrameRect, InvertRect, DrawFocusRect, PatBlt,
// BitBlt, StretchBlt, SetPixel and GetPixel.
#include <algorithm>

#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;
COLORREF (*g_sys_color)(int) = nullptr;

// A brush, or a system colour index + 1 standing for a solid brush of that colour; the temporary
// brush lives as long as this.
struct BrushArg {
    HBRUSH h = 0;
    HBRUSH temp = 0;
    explicit BrushArg(HBRUSH b) : h(b) {
        if (b >= 1 && b < 32 && g_sys_color) {
            temp = CreateSolidBrush(g_sys_color(b - 1));
            h = temp;
        }
    }
    ~BrushArg() {
        if (temp) DeleteObject(temp);
    }
    BrushArg(const BrushArg&) = delete;
    BrushArg& operator=(const BrushArg&) = delete;
};

uint8_t RopCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
bool UsesSource(uint8_t r) { return ((r >> 2) & 0x33) != (r & 0x33); }
bool UsesPattern(uint8_t r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }

// A device rectangle of the DC filled with a brush and a raster operation (pattern and
// destination only).
void FillDevRect(DC& dc, RECT r, HBRUSH brush, uint8_t rop) {
    if (IsEmpty(r)) return;
    if (dc.device) {
        if (dc.kind != DCKind::Printer) return;
        DrawState st = StateForDevice(dc);
        COLORREF c = RGB(0, 0, 0);
        if (rop == 0xFF) c = RGB(255, 255, 255);
        else if (rop == 0xF0) {
            GdiObj* b = LookupObj(brush, ObjKind::Brush);
            if (!b || b->brush.lbStyle == BS_NULL) return;
            // A printer gets patterns as their first pixel's colour.
            c = b->brush.lbStyle == BS_PATTERN && b->pattern && !b->pattern->px.empty()
                    ? ToColorRef(b->pattern->px[0]) : b->brush.lbColor;
        } else if (rop != 0x00) {
            return;
        }
        dc.device->FillRect(st, r, c);
        return;
    }
    Target t;
    if (!GetTarget(dc, t)) return;
    RECT s{r.left + t.org.x, r.top + t.org.y, r.right + t.org.x, r.bottom + t.org.y};
    FillSurfaceRect(t, s, MakePaint(t, brush), rop);
}

RECT LogRectToDev(const DCState& st, const RECT& rc) {
    POINT a = LogToDev(st, rc.left, rc.top), c = LogToDev(st, rc.right, rc.bottom);
    return NormalizeRect(a.x, a.y, c.x, c.y);
}

// Source pixel as the destination sees it: monochrome and colour convert through the DCs'
// text and background colours.
uint32_t ConvertPixel(uint32_t v, const Surface* src, const DC& sdc, const Surface* dst, const DC& ddc) {
    if (src->mono && !dst->mono) return v ? ToPixel(ddc.st.bk) : ToPixel(ddc.st.text);
    if (!src->mono && dst->mono) return v == ToPixel(sdc.st.bk) ? 0xFFFFFF : 0;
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
bool Combine(const Surface& s, int mode, RECT r, uint32_t& out) {
    r = IntersectRects(r, {0, 0, s.w, s.h});
    if (IsEmpty(r)) return false;
    uint32_t v = mode == WHITEONBLACK ? 0u : 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = s.px.data() + static_cast<size_t>(y) * s.w;
        for (int x = r.left; x < r.right; ++x) v = mode == WHITEONBLACK ? (v | row[x]) : (v & row[x]);
    }
    out = v;
    return true;
}

BOOL Transfer(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
    DC* dst = LookupDC(hdst);
    if (!dst) return FALSE;
    uint8_t code = RopCode(rop);
    if (!UsesSource(code)) {
        POINT a = LogToDev(dst->st, x, y), c = LogToDev(dst->st, x + w, y + h);
        FillDevRect(*dst, NormalizeRect(a.x, a.y, c.x, c.y), dst->st.brush, code);
        return TRUE;
    }
    DC* src = LookupDC(hsrc);
    if (!src || dst->device || src->device) return FALSE;
    Target dt, st;
    // The source is read without its clip: only the bitmap's bounds limit it.
    bool have_src = GetTarget(*src, st);
    if (!have_src && !st.s) return FALSE;
    if (!GetTarget(*dst, dt)) return TRUE;
    POINT d0 = LogToDev(dst->st, x, y), d1 = LogToDev(dst->st, x + w, y + h);
    POINT s0 = LogToDev(src->st, sx, sy), s1 = LogToDev(src->st, sx + sw, sy + sh);
    int dw = d1.x - d0.x, dh = d1.y - d0.y, srw = s1.x - s0.x, srh = s1.y - s0.y;
    if (dw == 0 || dh == 0 || srw == 0 || srh == 0) return TRUE;
    // Opposite signs of the two widths (or heights) mirror the image.
    bool flipx = (dw < 0) != (srw < 0), flipy = (dh < 0) != (srh < 0);
    int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(srw), ash = std::abs(srh);
    int dl = std::min(d0.x, d1.x) + dt.org.x, dtp = std::min(d0.y, d1.y) + dt.org.y;
    int sl = std::min(s0.x, s1.x) + st.org.x, stp = std::min(s0.y, s1.y) + st.org.y;
    Paint pat = UsesPattern(code) ? MakePaint(dt, dst->st.brush) : Paint{};
    // Only the destination pixels inside the clip are computed; a source that is the destination
    // itself is read from a copy, so overlapping blits see the old pixels.
    RECT dst_box = IntersectRects(RegionBounds(dt.clip), {dl, dtp, dl + adw, dtp + adh});
    if (IsEmpty(dst_box)) return TRUE;
    std::unique_ptr<Surface> copy;
    const Surface* from = st.s;
    if (st.s == dt.s) {
        copy = std::make_unique<Surface>(*st.s);
        from = copy.get();
    }
    // A shrink in BLACKONWHITE or WHITEONBLACK mode combines every source pixel that falls on a
    // destination pixel; otherwise each destination pixel takes the one source pixel at its centre.
    int mode = dst->st.stretch_mode;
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
            uint32_t v = ConvertPixel(raw, from, *src, dt.s, *dst);
            uint32_t p = pat.null ? 0 : pat.At(xx, yy);
            drow[xx] = code == 0xCC ? v : Rop3(code, p, v, drow[xx]);
        }
    }
    for (const RECT& c : dt.clip) MarkDirtyRect(dt.s, IntersectRects(c, {dl, dtp, dl + adw, dtp + adh}));
    return TRUE;
}

}  // namespace

void SetSystemColorSource(COLORREF (*color_of)(int index)) { g_sys_color = color_of; }

}  // namespace gdi

using namespace gdi;

extern "C" {

int FillRect(HDC hdc, LPCRECT rc, HBRUSH br) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    BrushArg b(br);
    FillDevRect(*dc, LogRectToDev(dc->st, *rc), b.h, 0xF0);
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rc, HBRUSH br) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    RECT r = LogRectToDev(dc->st, *rc);
    if (IsEmpty(r)) return 1;
    BrushArg b(br);
    FillDevRect(*dc, {r.left, r.top, r.right, r.top + 1}, b.h, 0xF0);
    FillDevRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, b.h, 0xF0);
    FillDevRect(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, b.h, 0xF0);
    FillDevRect(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, b.h, 0xF0);
    return 1;
}

void InvertRect(HDC hdc, LPCRECT rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return;
    FillDevRect(*dc, LogRectToDev(dc->st, *rc), 0, 0x55);
}

void DrawFocusRect(HDC hdc, LPCRECT rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return;
    Target t;
    if (!GetTarget(*dc, t)) return;
    RECT r = LogRectToDev(dc->st, *rc);
    r = {r.left + t.org.x, r.top + t.org.y, r.right + t.org.x, r.bottom + t.org.y};
    if (IsEmpty(r)) return;
    // Every other pixel of the border, inverted, so a second call removes it.
    auto dot = [&](int x, int y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0) PlotPixel(t, x, y, 0xFFFFFF, R2_XORPEN);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    uint8_t code = RopCode(rop);
    if (UsesSource(code)) return FALSE;
    POINT a = LogToDev(dc->st, x, y), c = LogToDev(dc->st, x + w, y + h);
    FillDevRect(*dc, NormalizeRect(a.x, a.y, c.x, c.y), dc->st.brush, code);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return Transfer(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    return Transfer(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    DC* dc = LookupDC(hdc);
    if (!dc) return kInvalidColor;
    Target t;
    if (!GetTarget(*dc, t)) return kInvalidColor;
    POINT p = LogToDev(dc->st, x, y);
    int sx = p.x + t.org.x, sy = p.y + t.org.y;
    if (!InClip(t, sx, sy)) return kInvalidColor;
    uint32_t v = PixelFor(t.s, c);
    PlotPixel(t, sx, sy, v, R2_COPYPEN);
    return ToColorRef(v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return kInvalidColor;
    Target t;
    if (!GetTarget(*dc, t)) return kInvalidColor;
    POINT p = LogToDev(dc->st, x, y);
    int sx = p.x + t.org.x, sy = p.y + t.org.y;
    if (!InClip(t, sx, sy)) return kInvalidColor;
    return ToColorRef(t.s->px[static_cast<size_t>(sy) * t.s->w + sx]);
}

}  // extern "C"
