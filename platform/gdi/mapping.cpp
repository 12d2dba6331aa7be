// Coordinate mapping: map modes, window and viewport origins, logical and device points.
#include <cstdlib>

#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

// Converts between logical and device coordinates from the origins, extents and map mode kept in
// each DC's state. A logical point has the window origin taken off, is scaled by viewport extent
// over window extent and has the viewport origin added; DevToLog runs the same steps backwards.
// ApplyMapMode sets the extents for the fixed-unit modes, and the exported calls change that state
// or apply it to arrays of points.
void ApplyMapMode(HDC hdc, DC& dc, int mode) {
    DCState& st = dc.st;
    int dpix = GetDeviceCaps(hdc, LOGPIXELSX), dpiy = GetDeviceCaps(hdc, LOGPIXELSY);
    int units = 0;
    switch (mode) {
        case MM_LOMETRIC: units = 254; break;
        case MM_HIMETRIC: units = 2540; break;
        case MM_LOENGLISH: units = 100; break;
        case MM_HIENGLISH: units = 1000; break;
        case MM_TWIPS: units = 1440; break;
        default: break;
    }
    st.map_mode = mode;
    dc.Changed();
    if (units) {
        // The window extent is the number of units in an inch and the viewport extent the pixels
        // in an inch, negative vertically because y grows upwards in these modes. In MM_LOENGLISH
        // at 96 dpi, y = 100 becomes 100 * -96 / 100 = -96.
        st.win_ext = {units, units};
        st.vp_ext = {dpix, -dpiy};
    } else if (mode == MM_TEXT) {
        // Only MM_TEXT resets the extents to one to one. The isotropic and anisotropic modes keep
        // those already set.
        st.win_ext = {1, 1};
        st.vp_ext = {1, 1};
    }
}

}  // namespace

// The product is formed in 64 bits so that large coordinates do not overflow, and the division
// drops the fraction towards zero. A zero window extent is treated as unscaled, which avoids
// dividing by it.
POINT ScaledLogToDev(const DCState& st, int x, int y) {
    if (st.map_mode == MM_TEXT || st.win_ext.cx == 0 || st.win_ext.cy == 0)
        return {x - st.win_org.x + st.vp_org.x, y - st.win_org.y + st.vp_org.y};
    long long dx = static_cast<long long>(x - st.win_org.x) * st.vp_ext.cx / st.win_ext.cx;
    long long dy = static_cast<long long>(y - st.win_org.y) * st.vp_ext.cy / st.win_ext.cy;
    return {static_cast<int>(dx) + st.vp_org.x, static_cast<int>(dy) + st.vp_org.y};
}

// Because both directions drop fractions, a round trip need not return the same point: at 96
// pixels to 100 units, x = 1 maps to 0 and back to 0.
POINT DevToLog(const DCState& st, int x, int y) {
    if (st.map_mode == MM_TEXT || st.vp_ext.cx == 0 || st.vp_ext.cy == 0)
        return {x - st.vp_org.x + st.win_org.x, y - st.vp_org.y + st.win_org.y};
    long long lx = static_cast<long long>(x - st.vp_org.x) * st.win_ext.cx / st.vp_ext.cx;
    long long ly = static_cast<long long>(y - st.vp_org.y) * st.win_ext.cy / st.vp_ext.cy;
    return {static_cast<int>(lx) + st.win_org.x, static_cast<int>(ly) + st.win_org.y};
}

// Scales a length, so the origins play no part, and the sign is dropped because an extent may be
// negative. In MM_TEXT the width comes back as given, sign included.
int ScaledLogToDevW(const DCState& st, int w) {
    if (st.map_mode == MM_TEXT || st.win_ext.cx == 0) return w;
    return std::abs(static_cast<int>(static_cast<long long>(w) * st.vp_ext.cx / st.win_ext.cx));
}

// A negative extent can put the mapped bottom above the mapped top, so the rectangle is built from
// two opposite corners, not from named edges.
Rect LogRectToDev(const DCState& st, const RECT& rc) {
    POINT a = LogToDev(st, rc.left, rc.top), c = LogToDev(st, rc.right, rc.bottom);
    return Rect::Spanning(a.x, a.y, c.x, c.y);
}

// The vertical counterpart of ScaledLogToDevW: in MM_LOMETRIC at 96 dpi a height of 254 gives |254
// * -96 / 254| = 96.
int LogToDevH(const DCState& st, int h) {
    if (st.map_mode == MM_TEXT || st.win_ext.cy == 0) return h;
    return std::abs(static_cast<int>(static_cast<long long>(h) * st.vp_ext.cy / st.win_ext.cy));
}

}  // namespace gdi

using namespace gdi;

extern "C" {

int SetMapMode(HDC hdc, int mode) {
    DC* dc = LookupDC(hdc);
    // Returning 0 for failure is unambiguous, because valid modes start at MM_TEXT, which is 1.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->st.map_mode;
    ApplyMapMode(hdc, *dc, mode);
    return old;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
    DC* dc = LookupDC(hdc);
    // A null array is accepted when there is nothing to convert.
    if (!dc || (!pts && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = DevToLog(dc->st, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc || (!pts && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = LogToDev(dc->st, pts[i].x, pts[i].y);
    return TRUE;
}

DWORD SetWindowOrg(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    POINT p = dc->st.win_org;
    dc->st.win_org = {x, y};
    // As in ApplyMapMode, the DC is told whenever its mapping changes.
    dc->Changed();
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

DWORD SetViewportOrg(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    POINT p = dc->st.vp_org;
    dc->st.vp_org = {x, y};
    dc->Changed();
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

}  // extern "C"
