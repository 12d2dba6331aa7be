// Rectangle helpers of the API.
#include "platform/user/wnd.h"

using namespace user;

extern "C" {

void SetRect(LPRECT rc, int left, int top, int right, int bottom) {
    if (rc) *rc = {left, top, right, bottom};
}

void SetRectEmpty(LPRECT rc) {
    if (rc) *rc = {0, 0, 0, 0};
}

void CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src) *dst = *src;
}

void InflateRect(LPRECT rc, int dx, int dy) {
    if (rc) *rc = {rc->left - dx, rc->top - dy, rc->right + dx, rc->bottom + dy};
}

void OffsetRect(LPRECT rc, int dx, int dy) {
    if (rc) *rc = Offset(*rc, dx, dy);
}

BOOL IsRectEmpty(LPCRECT rc) { return !rc || Empty(*rc); }

BOOL PtInRect(LPCRECT rc, POINT pt) { return rc && Contains(*rc, pt); }

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    *dst = Intersect(*a, *b);
    return !Empty(*dst);
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    *dst = Union(*a, *b);
    return !Empty(*dst);
}

}  // extern "C"
