// Device contexts: creation and deletion, SaveDC/RestoreDC, attributes, object selection and the
// screen's device capabilities.
#include <algorithm>

#include "platform/gdi/dcstate.h"
#include "platform/kernel/handles.h"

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

}  // namespace

DC* LookupDC(HDC h) { return kernel::Lookup<DC>(kernel::HandleKind::DC, h); }
const std::vector<HDC>& AllDCs() { return g_dcs; }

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
            // A font object never changes, so the one already selected stays realised as it is
            // (printing selects the printer font again on every page).
            if (h == dc->st.font && dc->st.realized) return h;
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
DC_SETTER(SetStretchBltMode, int, stretch_mode, v >= BLACKONWHITE && v <= COLORONCOLOR)
DC_GETTER(GetStretchBltMode, int, stretch_mode)
DC_SETTER(SetTextAlign, UINT, align, true)
DC_GETTER(GetTextAlign, UINT, align)
DC_SETTER(SetTextCharacterExtra, int, char_extra, true)
DC_GETTER(GetMapMode, int, map_mode)

DWORD GetCurrentPosition(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? static_cast<DWORD>(MAKELONG(dc->st.cur.x, dc->st.cur.y)) : 0;
}

}  // extern "C"
