// The layer's rectangle: a RECT with the operations GDI and USER share, and regions of them.
#pragma once

#include <algorithm>
#include <vector>

#include "win/types.h"

namespace gdi {

// Left and top inside, right and bottom outside; empty when it covers no pixel. A Rect is a RECT,
// so it goes wherever the API takes one.
struct Rect : RECT {
    constexpr Rect() : RECT{0, 0, 0, 0} {}
    constexpr Rect(const RECT& r) : RECT(r) {}
    constexpr Rect(int l, int t, int r, int b) : RECT{l, t, r, b} {}

    // The rectangle between two corners given in any order.
    static constexpr Rect Spanning(int x0, int y0, int x1, int y1) {
        return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool Empty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool Contains(POINT p) const { return Contains(p.x, p.y); }

    // The common part; {0, 0, 0, 0} when there is none.
    constexpr Rect Intersect(const RECT& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        return r.Empty() ? Rect{} : r;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect Union(const RECT& o) const {
        if (Empty()) return o;
        if (Rect(o).Empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    constexpr Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr Rect Offset(POINT d) const { return Offset(d.x, d.y); }

    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// A region: disjoint rectangles.
using Region = std::vector<Rect>;

inline void IntersectRegion(Region& rgn, const Rect& r) {
    Region out;
    for (const Rect& a : rgn)
        if (Rect i = a.Intersect(r); !i.Empty()) out.push_back(i);
    rgn.swap(out);
}

inline void SubtractRegion(Region& rgn, const Rect& r) {
    Region out;
    for (const Rect& a : rgn) {
        Rect i = a.Intersect(r);
        if (i.Empty()) {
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

// The smallest rectangle holding the region; {0, 0, 0, 0} for an empty one.
inline Rect RegionBounds(const Region& rgn) {
    Rect b;
    for (const Rect& r : rgn) b = b.Union(r);
    return b;
}

}  // namespace gdi
