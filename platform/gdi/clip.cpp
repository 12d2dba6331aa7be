// Clipping: the drawable area of each kind of DC and the program's own clip rectangles.
#include <algorithm>

#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

// The clip of a DC before the program's own clipping, in device coordinates.
bool BaseClip(DC& dc, RECT& out) {
    if (dc.kind == DCKind::Surface && dc.surface) {
        RECT r = IntersectRects(dc.base_clip, {0, 0, dc.surface->w, dc.surface->h});
        out = {r.left - dc.origin.x, r.top - dc.origin.y, r.right - dc.origin.x, r.bottom - dc.origin.y};
        return true;
    }
    if (dc.kind == DCKind::Memory) {
        GdiObj* b = LookupObj(dc.bitmap, ObjKind::Bitmap);
        if (!b) return false;
        out = {0, 0, b->bitmap->w, b->bitmap->h};
        return true;
    }
    if (dc.kind == DCKind::Screen) {
        out = {0, 0, ScreenWidth(), ScreenHeight()};
        return true;
    }
    int w = dc.device ? dc.device->GetCaps(HORZRES) : 0, h = dc.device ? dc.device->GetCaps(VERTRES) : 0;
    // A device that does not say how big its page is clips nothing.
    out = (w > 0 && h > 0) ? RECT{0, 0, w, h} : RECT{0, 0, 0x7FFF, 0x7FFF};
    return true;
}

RECT DevRect(const DCState& st, int l, int t, int r, int b) {
    POINT a = LogToDev(st, l, t), c = LogToDev(st, r, b);
    return NormalizeRect(a.x, a.y, c.x, c.y);
}

int Complexity(const Region& rgn) {
    if (rgn.empty()) return NULLREGION;
    return rgn.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

Region EffectiveClip(DC& dc) {
    RECT base{0, 0, 0, 0};
    if (!BaseClip(dc, base)) return {};
    Region rgn{base};
    if (dc.st.has_clip) {
        Region user = dc.st.clip;
        Region out;
        for (const RECT& r : user) {
            RECT i = IntersectRects(r, base);
            if (!IsEmpty(i)) out.push_back(i);
        }
        rgn.swap(out);
    }
    return rgn;
}

RECT EffectiveClipBounds(DC& dc) {
    RECT base{0, 0, 0, 0};
    if (!BaseClip(dc, base)) return {0, 0, 0, 0};
    if (!dc.st.has_clip) return base;
    RECT b{0, 0, 0, 0};
    bool first = true;
    for (const RECT& r : dc.st.clip) {
        RECT i = IntersectRects(r, base);
        if (IsEmpty(i)) continue;
        if (first) {
            b = i;
            first = false;
            continue;
        }
        b.left = std::min(b.left, i.left);
        b.top = std::min(b.top, i.top);
        b.right = std::max(b.right, i.right);
        b.bottom = std::max(b.bottom, i.bottom);
    }
    return b;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (!dc->st.has_clip) {
        dc->st.has_clip = true;
        dc->st.clip = {kHugeRect};
    }
    IntersectRegion(dc->st.clip, DevRect(dc->st, left, top, right, bottom));
    return Complexity(EffectiveClip(*dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (!dc->st.has_clip) {
        dc->st.has_clip = true;
        dc->st.clip = {kHugeRect};
    }
    SubtractRegion(dc->st.clip, DevRect(dc->st, left, top, right, bottom));
    return Complexity(EffectiveClip(*dc));
}

int GetClipBox(HDC hdc, LPRECT rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return ERROR;
    Region rgn = EffectiveClip(*dc);
    RECT b = RegionBounds(rgn);
    POINT a = DevToLog(dc->st, b.left, b.top), c = DevToLog(dc->st, b.right, b.bottom);
    *rc = NormalizeRect(a.x, a.y, c.x, c.y);
    return Complexity(rgn);
}


}  // extern "C"
