// Rectangle helpers of the API, on the layer's rectangle.
#include "platform/gdi/rect.h"
#include "win/user.h"

using gdi::Rect;

extern "C" {

// Rectangle calls of the API built on gdi::Rect; null pointers are tolerated, leaving outputs
// untouched and tests FALSE, except that IsRectEmpty counts null as empty.
void SetRect(LPRECT rc, int left, int top, int right, int bottom) {
    if (rc) *rc = {left, top, right, bottom};
}

void SetRectEmpty(LPRECT rc) {
    if (rc) *rc = {0, 0, 0, 0};
}

void CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src) *dst = *src;
}

// Moves both sides, so the width changes by twice `dx`; a negative value shrinks: 0..10 with -2
// becomes 2..8.
void InflateRect(LPRECT rc, int dx, int dy) {
    if (rc) *rc = {rc->left - dx, rc->top - dy, rc->right + dx, rc->bottom + dy};
}

void OffsetRect(LPRECT rc, int dx, int dy) {
    if (rc) *rc = Rect(*rc).Offset(dx, dy);
}

BOOL IsRectEmpty(LPCRECT rc) { return !rc || Rect(*rc).Empty(); }

BOOL PtInRect(LPCRECT rc, POINT pt) { return rc && Rect(*rc).Contains(pt); }

BOOL EqualRect(LPCRECT a, LPCRECT b) { return a && b && Rect(*a) == Rect(*b); }

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // Computed in full before the write, so `dst` may be `a` or `b`.
    Rect r = Rect(*a).Intersect(*b);
    *dst = r;
    return !r.Empty();
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    Rect r = Rect(*a).Union(*b);
    *dst = r;
    return !r.Empty();
}

}  // extern "C"
