// The raster devices' lines and shapes: pen styles, raster operations, rectangles, polygons and
// ellipses, exact to the pixel.
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/gdi/raster.h"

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
    const DrawState& st = *t.st;
    if (st.pen.lopnStyle == PS_NULL) return p;
    p.null = false;
    p.color = PixelFor(t.s, st.pen.lopnColor);
    p.width = st.pen_width;
    p.dashes = p.width == 1 ? DashesOf(st.pen.lopnStyle) : Dashes{0, {}};
    p.opaque_gaps = st.bk_mode == OPAQUE;
    p.gap = PixelFor(t.s, st.bk_color);
    p.rop2 = st.rop2;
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

// The steps i in [0, n) at which a + i * d / n lies within [lo, hi], widened by one.
void StepRange(double a, double d, int n, double lo, double hi, long long& first, long long& last) {
    if (d == 0) {
        if (a < lo || a > hi) first = 1, last = 0;
        return;
    }
    double t0 = (lo - a) * n / d, t1 = (hi - a) * n / d;
    if (t0 > t1) std::swap(t0, t1);
    first = std::max(first, static_cast<long long>(std::floor(t0)) - 1);
    last = std::min(last, static_cast<long long>(std::ceil(t1)) + 1);
}

// A line in surface coordinates: covers (x0,y0), stops short of (x1,y1). Only the steps near the
// clip are visited, so a line far longer than the screen costs no more than a short one.
void RasterLine(Target& t, const PenPaint& p, int x0, int y0, int x1, int y1) {
    long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
    long long adx = std::llabs(dx), ady = std::llabs(dy);
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    long long n = std::max(adx, ady);
    if (n == 0 || n > INT_MAX) return;
    Rect box = RegionBounds(t.clip);
    int pad = p.width + 1;
    long long first = 0, last = n - 1;
    StepRange(x0, static_cast<double>(dx), static_cast<int>(n), box.left - pad, box.right + pad, first, last);
    StepRange(y0, static_cast<double>(dy), static_cast<int>(n), box.top - pad, box.bottom + pad, first, last);
    first = std::max(first, 0LL);
    last = std::min(last, n - 1);
    int total = 0;
    for (int k = 0; k < p.dashes.n; ++k) total += p.dashes.len[k];
    for (long long i = first; i <= last; ++i) {
        long long x, y;
        // The minor coordinate is the exact one rounded, halves away from the start.
        if (adx >= ady) {
            x = x0 + i * sx;
            y = y0 + sy * ((2 * i * ady + adx) / (2 * adx));
        } else {
            y = y0 + i * sy;
            x = x0 + sx * ((2 * i * adx + ady) / (2 * ady));
        }
        bool on = true;
        if (total) {
            int pos = static_cast<int>(i % total), seg = 0;
            while (pos >= p.dashes.len[seg]) pos -= p.dashes.len[seg++];
            on = seg % 2 == 0;
        }
        if (on) Stamp(t, p, static_cast<int>(x), static_cast<int>(y), p.color);
        else if (p.opaque_gaps) Stamp(t, p, static_cast<int>(x), static_cast<int>(y), p.gap);
    }
}

// Fills the pixels whose centres lie inside the polygon (alternate rule), surface coordinates.
void FillPolygonRows(Target& t, const std::vector<POINT>& pts, const Paint& paint, uint8_t rop) {
    if (pts.size() < 3 || paint.null) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (const POINT& p : pts) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    Rect box = RegionBounds(t.clip);
    ymin = std::max(ymin, box.top);
    ymax = std::min(ymax, box.bottom);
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
            double lo = std::clamp(xs[i], box.left - 1.0, box.right + 1.0), hi = std::clamp(xs[i + 1], box.left - 1.0, box.right + 1.0);
            int l = static_cast<int>(std::ceil(lo - 0.5)), r = static_cast<int>(std::ceil(hi - 0.5));
            FillSurfaceRect(t, {l, y, r, y + 1}, paint, rop);
        }
    }
}

}  // namespace

void RasterDevice::DrawLine(const DrawState& st, int x1, int y1, int x2, int y2) {
    Target t;
    if (!TargetFor(st, t)) return;
    PenPaint p = MakePenPaint(t);
    if (p.null) return;
    RasterLine(t, p, x1 + t.org.x, y1 + t.org.y, x2 + t.org.x, y2 + t.org.y);
}

void RasterDevice::Rectangle(const DrawState& st, const RECT& r) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    Target t;
    if (!TargetFor(st, t)) return;
    PenPaint pen = MakePenPaint(t);
    Paint brush = MakePaint(t);
    Rect s = Rect(r).Offset(t.org);
    uint8_t rop = Rop2ToRop3(st.rop2);
    if (pen.null) {
        // Without a pen the filled area is one pixel smaller in each direction.
        FillSurfaceRect(t, {s.left, s.top, s.right - 1, s.bottom - 1}, brush, rop);
        return;
    }
    FillSurfaceRect(t, {s.left + 1, s.top + 1, s.right - 1, s.bottom - 1}, brush, rop);
    int l = s.left, tp = s.top, rr = s.right - 1, bb = s.bottom - 1;
    if (rr == l) {
        RasterLine(t, pen, l, tp, l, bb + 1);
        return;
    }
    if (bb == tp) {
        RasterLine(t, pen, l, tp, rr + 1, tp);
        return;
    }
    RasterLine(t, pen, l, tp, rr, tp);
    RasterLine(t, pen, rr, tp, rr, bb);
    RasterLine(t, pen, rr, bb, l, bb);
    RasterLine(t, pen, l, bb, l, tp);
}

bool RasterDevice::FillPolygon(const DrawState& st, const POINT* pts, int count) {
    Target t;
    if (!TargetFor(st, t)) return true;
    std::vector<POINT> s(pts, pts + count);
    for (POINT& p : s) p = {p.x + t.org.x, p.y + t.org.y};
    FillPolygonRows(t, s, MakePaint(t), Rop2ToRop3(st.rop2));
    return true;
}

// GDI has made sure that the sides fit in half the range of an int.
bool RasterDevice::Ellipse(const DrawState& st, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    Target t;
    if (!TargetFor(st, t)) return true;
    // Rows of the pixels whose centres lie inside the ellipse; the pen draws the rim. Only the
    // rows and columns near the clip are visited.
    double rx = w / 2.0, ry = h / 2.0;
    auto row = [&](int y) {
        double dy = (y + 0.5 - ry) / ry;
        double hw = dy * dy < 1 ? rx * std::sqrt(1 - dy * dy) : 0;
        int l = static_cast<int>(std::lround(rx - hw)), rr = static_cast<int>(std::lround(rx + hw));
        if (rr <= l) {
            l = static_cast<int>(rx);
            rr = l + 1;
        }
        return std::make_pair(l, rr);
    };
    PenPaint pen = MakePenPaint(t);
    Paint brush = MakePaint(t);
    int ox = r.left + t.org.x, oy = r.top + t.org.y;
    uint8_t rop = Rop2ToRop3(st.rop2);
    Rect box = RegionBounds(t.clip);
    int y0 = std::max(0, box.top - oy - 1), y1 = std::min(h, box.bottom - oy + 1);
    for (int y = y0; y < y1; ++y) {
        auto [l, rr] = row(y);
        if (pen.null) {
            FillSurfaceRect(t, {ox + l, oy + y, ox + rr, oy + y + 1}, brush, rop);
            continue;
        }
        auto above = y > 0 ? row(y - 1) : std::make_pair(0, 0), below = y + 1 < h ? row(y + 1) : std::make_pair(0, 0);
        int x0 = std::max(l, box.left - ox - 1), x1 = std::min(rr, box.right - ox + 1);
        for (int x = x0; x < x1; ++x) {
            bool rim = x == l || x == rr - 1 || x < above.first || x >= above.second || x < below.first || x >= below.second;
            if (rim) PlotPixel(t, ox + x, oy + y, pen.color, pen.rop2);
            else FillSurfaceRect(t, {ox + x, oy + y, ox + x + 1, oy + y + 1}, brush, rop);
        }
    }
    return true;
}

}  // namespace gdi
