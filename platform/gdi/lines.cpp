// Lines and shapes: MoveTo/LineTo, Polyline, Rectangle, Ellipse, Polygon, with pen styles and
// raster operations; printer DCs hand them to their device.
#include <algorithm>
#include <cmath>

#include "gdi/dcstate.h"

namespace gdi {
namespace {

// On and off lengths of the styled pens, in pixels.
struct Dashes {
    int n;
    int len[6];
};
Dashes DashesOf(UINT style) {
    switch (style) {
        case PS_DASH: return {2, {18, 6}};
        case PS_DOT: return {2, {3, 3}};
        case PS_DASHDOT: return {4, {9, 6, 3, 6}};
        case PS_DASHDOTDOT: return {6, {9, 3, 3, 3, 3, 3}};
        default: return {0, {}};
    }
}

struct PenPaint {
    bool null = true;
    uint32_t color = 0, gap = 0;
    bool opaque_gaps = false;
    int width = 1;
    Dashes dashes{0, {}};
    int rop2 = R2_COPYPEN;
};

PenPaint MakePenPaint(const Target& t) {
    PenPaint p;
    GdiObj* o = LookupObj(t.dc->st.pen, ObjKind::Pen);
    if (!o || o->pen.lopnStyle == PS_NULL) return p;
    p.null = false;
    p.color = PixelFor(t.s, o->pen.lopnColor);
    p.width = std::max(1, LogToDevW(t.dc->st, o->pen.lopnWidth.x));
    p.dashes = p.width == 1 ? DashesOf(o->pen.lopnStyle) : Dashes{0, {}};
    p.opaque_gaps = t.dc->st.bk_mode == OPAQUE;
    p.gap = PixelFor(t.s, t.dc->st.bk);
    p.rop2 = t.dc->st.rop2;
    return p;
}

void Stamp(Target& t, const PenPaint& p, int x, int y, uint32_t c) {
    if (p.width == 1) {
        PlotPixel(t, x, y, c, p.rop2);
        return;
    }
    int h = p.width / 2;
    for (int dy = 0; dy < p.width; ++dy)
        for (int dx = 0; dx < p.width; ++dx) PlotPixel(t, x - h + dx, y - h + dy, c, p.rop2);
}

// A line in surface coordinates: covers (x0,y0), stops short of (x1,y1).
void RasterLine(Target& t, const PenPaint& p, int x0, int y0, int x1, int y1) {
    int dx = x1 - x0, dy = y1 - y0;
    int adx = std::abs(dx), ady = std::abs(dy);
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int n = std::max(adx, ady);
    int seg = 0, left = p.dashes.n ? p.dashes.len[0] : 0;
    for (int i = 0; i < n; ++i) {
        int x, y;
        // The minor coordinate is the exact one rounded, halves away from the start.
        if (adx >= ady) {
            x = x0 + i * sx;
            y = y0 + sy * static_cast<int>((2LL * i * ady + adx) / (2LL * adx));
        } else {
            y = y0 + i * sy;
            x = x0 + sx * static_cast<int>((2LL * i * adx + ady) / (2LL * ady));
        }
        bool on = true;
        if (p.dashes.n) {
            on = (seg % 2) == 0;
            if (--left == 0) {
                seg = (seg + 1) % p.dashes.n;
                left = p.dashes.len[seg];
            }
        }
        if (on) Stamp(t, p, x, y, p.color);
        else if (p.opaque_gaps) Stamp(t, p, x, y, p.gap);
    }
}

bool DeviceLine(DC& dc, POINT a, POINT b) {
    if (dc.device) {
        if (dc.kind == DCKind::Printer) dc.device->DrawLine(StateForDevice(dc), a.x, a.y, b.x, b.y);
        return true;
    }
    Target t;
    if (!GetTarget(dc, t)) return true;
    PenPaint p = MakePenPaint(t);
    if (p.null) return true;
    RasterLine(t, p, a.x + t.org.x, a.y + t.org.y, b.x + t.org.x, b.y + t.org.y);
    return true;
}

// Fills the pixels whose centres lie inside the polygon (alternate rule), surface coordinates.
void FillPolygon(Target& t, const std::vector<POINT>& pts, const Paint& paint, uint8_t rop) {
    if (pts.size() < 3 || paint.null) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (const POINT& p : pts) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    std::vector<double> xs;
    for (int y = ymin; y < ymax; ++y) {
        double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            POINT a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.y <= cy) == (b.y <= cy)) continue;
            xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            int l = static_cast<int>(std::ceil(xs[i] - 0.5)), r = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            FillSurfaceRect(t, {l, y, r, y + 1}, paint, rop);
        }
    }
}

std::vector<POINT> ToDevice(const DCState& st, const POINT* pts, int count) {
    std::vector<POINT> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.push_back(LogToDev(st, pts[i].x, pts[i].y));
    return out;
}

}  // namespace

uint8_t Rop2ToRop3(int rop2) {
    unsigned c = static_cast<unsigned>(rop2 - 1) & 15;
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        int pbit = (i >> 2) & 1, dbit = i & 1;
        if (c & (1u << ((pbit << 1) | dbit))) r |= static_cast<uint8_t>(1 << i);
    }
    return r;
}

DrawState StateForDevice(DC& dc) {
    DrawState s;
    s.text_color = dc.st.text;
    s.bk_color = dc.st.bk;
    s.bk_mode = dc.st.bk_mode;
    s.font = dc.st.realized.get();
    if (GdiObj* p = LookupObj(dc.st.pen, ObjKind::Pen)) s.pen = p->pen;
    if (GdiObj* b = LookupObj(dc.st.brush, ObjKind::Brush)) s.brush = b->brush;
    Region rgn = EffectiveClip(dc);
    s.clip = rgn.empty() ? RECT{0, 0, 0, 0} : RegionBounds(rgn);
    return s;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

DWORD MoveTo(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    POINT p = dc->st.cur;
    dc->st.cur = {x, y};
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    POINT a = LogToDev(dc->st, dc->st.cur.x, dc->st.cur.y), b = LogToDev(dc->st, x, y);
    dc->st.cur = {x, y};
    return DeviceLine(*dc, a, b);
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    auto dev = ToDevice(dc->st, pts, count);
    for (int i = 0; i + 1 < count; ++i) DeviceLine(*dc, dev[i], dev[i + 1]);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    POINT a = LogToDev(dc->st, left, top), c = LogToDev(dc->st, right, bottom);
    RECT r = NormalizeRect(a.x, a.y, c.x, c.y);
    if (dc->device) {
        if (dc->kind == DCKind::Printer) dc->device->Rectangle(StateForDevice(*dc), r);
        return TRUE;
    }
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    Target t;
    if (!GetTarget(*dc, t)) return TRUE;
    PenPaint pen = MakePenPaint(t);
    Paint brush = MakePaint(t, dc->st.brush);
    RECT s{r.left + t.org.x, r.top + t.org.y, r.right + t.org.x, r.bottom + t.org.y};
    uint8_t rop = Rop2ToRop3(dc->st.rop2);
    if (pen.null) {
        // Without a pen the filled area is one pixel smaller in each direction.
        FillSurfaceRect(t, {s.left, s.top, s.right - 1, s.bottom - 1}, brush, rop);
        return TRUE;
    }
    FillSurfaceRect(t, {s.left + 1, s.top + 1, s.right - 1, s.bottom - 1}, brush, rop);
    int l = s.left, tp = s.top, rr = s.right - 1, bb = s.bottom - 1;
    if (rr == l) {
        RasterLine(t, pen, l, tp, l, bb + 1);
        return TRUE;
    }
    if (bb == tp) {
        RasterLine(t, pen, l, tp, rr + 1, tp);
        return TRUE;
    }
    RasterLine(t, pen, l, tp, rr, tp);
    RasterLine(t, pen, rr, tp, rr, bb);
    RasterLine(t, pen, rr, bb, l, bb);
    RasterLine(t, pen, l, bb, l, tp);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    auto dev = ToDevice(dc->st, pts, count);
    if (!dc->device) {
        Target t;
        if (!GetTarget(*dc, t)) return TRUE;
        std::vector<POINT> s = dev;
        for (POINT& p : s) p = {p.x + t.org.x, p.y + t.org.y};
        FillPolygon(t, s, MakePaint(t, dc->st.brush), Rop2ToRop3(dc->st.rop2));
    }
    for (int i = 0; i < count; ++i) DeviceLine(*dc, dev[i], dev[(i + 1) % count]);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    POINT a = LogToDev(dc->st, left, top), c = LogToDev(dc->st, right, bottom);
    RECT r = NormalizeRect(a.x, a.y, c.x, c.y);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w < 1 || h < 1) return TRUE;
    if (dc->device) {
        if (dc->kind == DCKind::Printer) dc->device->Rectangle(StateForDevice(*dc), r);
        return TRUE;
    }
    Target t;
    if (!GetTarget(*dc, t)) return TRUE;
    // Rows of the pixels whose centres lie inside the ellipse; the pen draws the rim.
    double rx = w / 2.0, ry = h / 2.0;
    std::vector<std::pair<int, int>> rows(h);
    for (int y = 0; y < h; ++y) {
        double dy = (y + 0.5 - ry) / ry;
        double hw = dy * dy < 1 ? rx * std::sqrt(1 - dy * dy) : 0;
        int l = static_cast<int>(std::lround(rx - hw)), rr = static_cast<int>(std::lround(rx + hw));
        if (rr <= l) { l = static_cast<int>(rx); rr = l + 1; }
        rows[y] = {l, rr};
    }
    PenPaint pen = MakePenPaint(t);
    Paint brush = MakePaint(t, dc->st.brush);
    int ox = r.left + t.org.x, oy = r.top + t.org.y;
    uint8_t rop = Rop2ToRop3(dc->st.rop2);
    for (int y = 0; y < h; ++y) {
        auto [l, rr] = rows[y];
        if (pen.null) {
            FillSurfaceRect(t, {ox + l, oy + y, ox + rr, oy + y + 1}, brush, rop);
            continue;
        }
        auto inside = [&](int yy, int x) { return yy >= 0 && yy < h && x >= rows[yy].first && x < rows[yy].second; };
        for (int x = l; x < rr; ++x) {
            bool rim = !inside(y - 1, x) || !inside(y + 1, x) || x == l || x == rr - 1;
            if (rim) PlotPixel(t, ox + x, oy + y, pen.color, pen.rop2);
            else FillSurfaceRect(t, {ox + x, oy + y, ox + x + 1, oy + y + 1}, brush, rop);
        }
    }
    return TRUE;
}

}  // extern "C"
