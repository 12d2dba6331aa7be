// Device contexts: creation and deletion, SaveDC/RestoreDC, attributes, object selection,
// coordinate mapping, clipping and device capabilities of the screen.
#include <algorithm>

#include "gdi/dcstate.h"
#include "kernel/handles.h"

namespace gdi {
namespace {

std::vector<HDC> g_dcs;

DCState FreshState() {
    EnsureStockObjects();
    DCState st;
    st.pen = GetStockObject(BLACK_PEN);
    st.brush = GetStockObject(WHITE_BRUSH);
    st.font = GetStockObject(SYSTEM_FONT);
    return st;
}

HDC Register(std::unique_ptr<DC> dc) {
    HDC h = kernel::AllocHandle(kernel::HandleKind::DC, dc.get());
    if (!h) return 0;
    dc.release();
    g_dcs.push_back(h);
    return h;
}

void Unregister(HDC h) {
    DC* dc = LookupDC(h);
    g_dcs.erase(std::remove(g_dcs.begin(), g_dcs.end(), h), g_dcs.end());
    kernel::FreeHandle(h);
    delete dc;
}


int ScreenCaps(int index) {
    int w = ScreenWidth(), h = ScreenHeight();
    switch (index) {
        case DRIVERVERSION: return 0x300;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZSIZE: return w * 254 / 960;
        case VERTSIZE: return h * 254 / 960;
        case HORZRES: return w;
        case VERTRES: return h;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMBRUSHES: return -1;
        case NUMPENS: return -1;
        case NUMMARKERS: return 0;
        case NUMFONTS: return 0;
        case NUMCOLORS: return -1;
        case PDEVICESIZE: return 0;
        case CURVECAPS: return 0;
        case LINECAPS: return 0;
        case POLYGONALCAPS: return 0;
        case TEXTCAPS: return 0;
        case CLIPCAPS: return 1;
        case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT;
        case ASPECTX: return 36;
        case ASPECTY: return 36;
        case ASPECTXY: return 51;
        case LOGPIXELSX: return 96;
        case LOGPIXELSY: return 96;
        case SIZEPALETTE: return 0;
        case NUMRESERVED: return 0;
        case COLORRES: return 24;
        default: return 0;
    }
}

// The clip of a raster DC before the program's own clipping, in device coordinates.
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

namespace {

int Complexity(const Region& rgn) {
    if (rgn.empty()) return NULLREGION;
    return rgn.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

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
    if (units) {
        st.win_ext = {units, units};
        st.vp_ext = {dpix, -dpiy};
    } else if (mode == MM_TEXT) {
        st.win_ext = {1, 1};
        st.vp_ext = {1, 1};
    }
}

}  // namespace

DC* LookupDC(HDC h) { return kernel::Lookup<DC>(kernel::HandleKind::DC, h); }
const std::vector<HDC>& AllDCs() { return g_dcs; }

POINT LogToDev(const DCState& st, int x, int y) {
    if (st.map_mode == MM_TEXT || st.win_ext.cx == 0 || st.win_ext.cy == 0)
        return {x - st.win_org.x + st.vp_org.x, y - st.win_org.y + st.vp_org.y};
    long long dx = static_cast<long long>(x - st.win_org.x) * st.vp_ext.cx / st.win_ext.cx;
    long long dy = static_cast<long long>(y - st.win_org.y) * st.vp_ext.cy / st.win_ext.cy;
    return {static_cast<int>(dx) + st.vp_org.x, static_cast<int>(dy) + st.vp_org.y};
}

POINT DevToLog(const DCState& st, int x, int y) {
    if (st.map_mode == MM_TEXT || st.vp_ext.cx == 0 || st.vp_ext.cy == 0)
        return {x - st.vp_org.x + st.win_org.x, y - st.vp_org.y + st.win_org.y};
    long long lx = static_cast<long long>(x - st.vp_org.x) * st.win_ext.cx / st.vp_ext.cx;
    long long ly = static_cast<long long>(y - st.vp_org.y) * st.win_ext.cy / st.vp_ext.cy;
    return {static_cast<int>(lx) + st.win_org.x, static_cast<int>(ly) + st.win_org.y};
}

int LogToDevW(const DCState& st, int w) {
    if (st.map_mode == MM_TEXT || st.win_ext.cx == 0) return w;
    return std::abs(static_cast<int>(static_cast<long long>(w) * st.vp_ext.cx / st.win_ext.cx));
}

int LogToDevH(const DCState& st, int h) {
    if (st.map_mode == MM_TEXT || st.win_ext.cy == 0) return h;
    return std::abs(static_cast<int>(static_cast<long long>(h) * st.vp_ext.cy / st.win_ext.cy));
}

bool GetTarget(DC& dc, Target& t) {
    t = Target{};
    t.dc = &dc;
    if (dc.kind == DCKind::Surface) {
        if (!dc.surface) return false;
        t.s = dc.surface;
        t.org = dc.origin;
    } else if (dc.kind == DCKind::Memory) {
        GdiObj* b = LookupObj(dc.bitmap, ObjKind::Bitmap);
        if (!b || !b->bitmap) return false;
        t.s = b->bitmap.get();
    } else {
        return false;
    }
    for (RECT r : EffectiveClip(dc)) {
        r = {r.left + t.org.x, r.top + t.org.y, r.right + t.org.x, r.bottom + t.org.y};
        r = IntersectRects(r, {0, 0, t.s->w, t.s->h});
        if (!IsEmpty(r)) t.clip.push_back(r);
    }
    return !t.clip.empty();
}

std::shared_ptr<DeviceFont> RealizeFor(DC& dc, HFONT font) {
    GdiObj* o = LookupObj(font, ObjKind::Font);
    if (!o) return nullptr;
    if (dc.device) {
        if (font == GetStockObject(DEVICE_DEFAULT_FONT)) return dc.device->DefaultFont();
        return dc.device->RealizeFont(o->font);
    }
    if (!o->screen_font) o->screen_font = RealizeScreenFont(o->font);
    return o->screen_font;
}

HDC CreateSurfaceDC(Surface* s, POINT origin, const RECT& clip) {
    auto dc = std::make_unique<DC>();
    dc->kind = DCKind::Surface;
    dc->st = FreshState();
    dc->surface = s;
    dc->origin = origin;
    dc->base_clip = clip;
    HDC h = Register(std::move(dc));
    if (h) LookupDC(h)->st.realized = RealizeFor(*LookupDC(h), LookupDC(h)->st.font);
    return h;
}

void SetSurfaceDCGeometry(HDC hdc, POINT origin, const RECT& clip) {
    DC* dc = LookupDC(hdc);
    if (!dc || dc->kind != DCKind::Surface) return;
    dc->origin = origin;
    dc->base_clip = clip;
}

void DeleteSurfaceDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc || dc->kind != DCKind::Surface) return;
    Unregister(hdc);
}

Surface* SurfaceOfDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc) return nullptr;
    if (dc->kind == DCKind::Surface) return dc->surface;
    if (dc->kind == DCKind::Memory) {
        GdiObj* b = LookupObj(dc->bitmap, ObjKind::Bitmap);
        return b ? b->bitmap.get() : nullptr;
    }
    return nullptr;
}

HDC NewPrinterDC(std::unique_ptr<Device> device, std::function<void()> unload, bool info) {
    auto dc = std::make_unique<DC>();
    dc->kind = info ? DCKind::Info : DCKind::Printer;
    dc->st = FreshState();
    dc->st.font = GetStockObject(DEVICE_DEFAULT_FONT);
    dc->st.realized = device->DefaultFont();
    dc->device = std::move(device);
    dc->unload = std::move(unload);
    return Register(std::move(dc));
}

HDC NewScreenDC() {
    auto dc = std::make_unique<DC>();
    dc->kind = DCKind::Screen;
    dc->st = FreshState();
    HDC h = Register(std::move(dc));
    if (h) LookupDC(h)->st.realized = RealizeFor(*LookupDC(h), LookupDC(h)->st.font);
    return h;
}

void DestroyDC(HDC h) { Unregister(h); }

}  // namespace gdi

using namespace gdi;

extern "C" {

HDC CreateCompatibleDC(HDC hdc) {
    auto dc = std::make_unique<DC>();
    dc->kind = DCKind::Memory;
    dc->st = FreshState();
    dc->bitmap = StockBitmap();
    HDC h = Register(std::move(dc));
    if (h) LookupDC(h)->st.realized = RealizeFor(*LookupDC(h), LookupDC(h)->st.font);
    return h;
}

BOOL DeleteDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc || dc->kind == DCKind::Surface) return FALSE;
    if (dc->kind == DCKind::Memory) {
        if (GdiObj* b = LookupObj(dc->bitmap, ObjKind::Bitmap)) b->selected_in = 0;
        dc->bitmap = 0;
    }
    if (dc->device) {
        // Fonts realised by the device come from its module: drop them before the module goes.
        dc->st.realized.reset();
        for (DCState& s : dc->saved) s.realized.reset();
        dc->device.reset();
        if (dc->unload) dc->unload();
    }
    Unregister(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    dc->st = dc->saved[level - 1];
    dc->saved.resize(level - 1);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DC* dc = LookupDC(hdc);
    if (dc && dc->device) return dc->device->GetCaps(index);
    return ScreenCaps(index);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DC* dc = LookupDC(hdc);
    GdiObj* o = LookupObj(h);
    if (!dc || !o) return 0;
    HGDIOBJ prev = 0;
    switch (o->kind) {
        case ObjKind::Pen: prev = dc->st.pen; dc->st.pen = h; break;
        case ObjKind::Brush: prev = dc->st.brush; dc->st.brush = h; break;
        case ObjKind::Font: {
            auto f = RealizeFor(*dc, h);
            if (!f) return 0;
            prev = dc->st.font;
            dc->st.font = h;
            dc->st.realized = std::move(f);
            break;
        }
        case ObjKind::Bitmap: {
            if (dc->kind != DCKind::Memory) return 0;
            if (dc->bitmap == h) return h;
            if (o->selected_in && !o->stock) return 0;  // a bitmap lives in one memory DC at a time
            prev = dc->bitmap;
            if (GdiObj* old = LookupObj(prev, ObjKind::Bitmap)) old->selected_in = 0;
            dc->bitmap = h;
            if (!o->stock) o->selected_in = hdc;
            break;
        }
        case ObjKind::Palette: return 0;
    }
    return prev;
}

DWORD SetBrushOrg(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    POINT p = dc->st.brush_org;
    dc->st.brush_org = {x, y};
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

DWORD GetBrushOrg(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? static_cast<DWORD>(MAKELONG(dc->st.brush_org.x, dc->st.brush_org.y)) : 0;
}

#define DC_SETTER(name, type, field, check)          \
    type name(HDC hdc, type v) {                     \
        DC* dc = LookupDC(hdc);                      \
        if (!dc || !(check)) return 0;               \
        type old = static_cast<type>(dc->st.field);  \
        dc->st.field = v;                            \
        return old;                                  \
    }
#define DC_GETTER(name, type, field)                            \
    type name(HDC hdc) {                                        \
        DC* dc = LookupDC(hdc);                                 \
        return dc ? static_cast<type>(dc->st.field) : type{}; \
    }

DC_SETTER(SetBkMode, int, bk_mode, v == TRANSPARENT || v == OPAQUE)
DC_GETTER(GetBkMode, int, bk_mode)
DC_SETTER(SetBkColor, COLORREF, bk, true)
DC_GETTER(GetBkColor, COLORREF, bk)
DC_SETTER(SetTextColor, COLORREF, text, true)
DC_GETTER(GetTextColor, COLORREF, text)
DC_SETTER(SetROP2, int, rop2, v >= R2_BLACK && v <= R2_WHITE)
DC_SETTER(SetTextAlign, UINT, align, true)
DC_GETTER(GetTextAlign, UINT, align)
DC_SETTER(SetTextCharacterExtra, int, char_extra, true)
DC_GETTER(GetMapMode, int, map_mode)

int SetMapMode(HDC hdc, int mode) {
    DC* dc = LookupDC(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->st.map_mode;
    ApplyMapMode(hdc, *dc, mode);
    return old;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
    DC* dc = LookupDC(hdc);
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
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

DWORD SetViewportOrg(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    POINT p = dc->st.vp_org;
    dc->st.vp_org = {x, y};
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

DWORD GetCurrentPosition(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? static_cast<DWORD>(MAKELONG(dc->st.cur.x, dc->st.cur.y)) : 0;
}

static RECT DevRect(const DCState& st, int l, int t, int r, int b) {
    POINT a = LogToDev(st, l, t), c = LogToDev(st, r, b);
    return NormalizeRect(a.x, a.y, c.x, c.y);
}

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
