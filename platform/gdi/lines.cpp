// Lines and shapes: MoveTo/LineTo, Polyline, Rectangle, Ellipse, Polygon, handed to the DC's
// device in device units.
#include <climits>

#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

// Converts logical points to device units and passes lines and shapes to the DC's device, which
// does the drawing. Each call looks up the DC, maps its coordinates and takes a DrawState from
// StateFor to go with them. MoveTo and LineTo share the current position in the DC state; the
// other shapes neither read nor move it.
std::vector<POINT> ToDevice(const DCState& st, const POINT* pts, int count) {
    std::vector<POINT> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.push_back(LogToDev(st, pts[i].x, pts[i].y));
    return out;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

// Returns the previous position with x in the low and y in the high 16 bits. A position of (0, 0)
// therefore looks the same as a failure.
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
    // Stored in logical units, so a mapping change before the next LineTo also moves the starting
    // point.
    dc->st.cur = {x, y};
    dc->device->DrawLine(StateFor(*dc), a.x, a.y, b.x, b.y);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    auto dev = ToDevice(dc->st, pts, count);
    DrawState st = StateFor(*dc);
    // The figure stays open: count points give count - 1 segments.
    for (int i = 0; i + 1 < count; ++i) dc->device->DrawLine(st, dev[i].x, dev[i].y, dev[i + 1].x, dev[i + 1].y);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    dc->device->Rectangle(StateFor(*dc), LogRectToDev(dc->st, {left, top, right, bottom}));
    return TRUE;
}

// The inside where the device can fill one, then the edges.
BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    auto dev = ToDevice(dc->st, pts, count);
    DrawState st = StateFor(*dc);
    dc->device->FillPolygon(st, dev.data(), count);
    for (int i = 0; i < count; ++i) {
        // The modulo joins the last point back to the first, so callers need not repeat it.
        POINT a = dev[i], b = dev[(i + 1) % count];
        dc->device->DrawLine(st, a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

// FALSE on a device that draws no curves.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    Rect r = LogRectToDev(dc->st, {left, top, right, bottom});
    // Widened before subtracting, since the difference of two int coordinates can overflow.
    long long lw = static_cast<long long>(r.right) - r.left, lh = static_cast<long long>(r.bottom) - r.top;
    // An empty or extremely large box counts as done without reaching the device, so FALSE is left
    // to mean that the device drew no ellipse.
    if (lw < 1 || lh < 1 || lw > INT_MAX / 2 || lh > INT_MAX / 2) return TRUE;
    return dc->device->Ellipse(StateFor(*dc), r) ? TRUE : FALSE;
}

}  // extern "C"
