// Clipping: the area of the DC's device cut by the program's own clip rectangles.

#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

// Keeps a DC's clip as a list of device rectangles and answers what remains visible. Intersecting
// and excluding edit the stored list, and the device's area is applied only when the clip is read,
// through EffectiveClip or ClipBoundsWithin. The region kind returned to programs therefore
// describes the visible part, not the stored list.
int Complexity(const Region& rgn) {
    if (rgn.empty()) return NULLREGION;
    return rgn.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

Region EffectiveClip(DC& dc) {
    Rect area = dc.device->Area();
    if (!dc.st.has_clip) return {area};
    Region rgn = dc.st.clip;
    IntersectRegion(rgn, area);
    return rgn;
}

Rect EffectiveClipBounds(DC& dc) { return ClipBoundsWithin(dc, dc.device->Area()); }

// Unites the clipped pieces directly, without copying the region as EffectiveClip does.
Rect ClipBoundsWithin(DC& dc, const Rect& area) {
    if (!dc.st.has_clip) return area;
    Rect b;
    for (const Rect& r : dc.st.clip) b = b.Union(r.Intersect(area));
    return b;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    // No clip means no limit, so the first call needs a huge rectangle to cut from.
    if (!dc->st.has_clip) {
        dc->st.has_clip = true;
        dc->st.clip = {kHugeRect};
    }
    // Converted with the mapping in force now; the stored clip stays in device units if the
    // mapping changes later.
    IntersectRegion(dc->st.clip, LogRectToDev(dc->st, {left, top, right, bottom}));
    dc->Changed();
    return Complexity(EffectiveClip(*dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (!dc->st.has_clip) {
        dc->st.has_clip = true;
        dc->st.clip = {kHugeRect};
    }
    // A hole inside a rectangle leaves several pieces, hence COMPLEXREGION.
    SubtractRegion(dc->st.clip, LogRectToDev(dc->st, {left, top, right, bottom}));
    dc->Changed();
    return Complexity(EffectiveClip(*dc));
}

int GetClipBox(HDC hdc, LPRECT rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return ERROR;
    Region rgn = EffectiveClip(*dc);
    Rect b = RegionBounds(rgn);
    // Programs expect logical units, so both corners are mapped back.
    POINT a = DevToLog(dc->st, b.left, b.top), c = DevToLog(dc->st, b.right, b.bottom);
    *rc = Rect::Spanning(a.x, a.y, c.x, c.y);
    return Complexity(rgn);
}

}  // extern "C"
