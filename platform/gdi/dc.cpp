// Device contexts: creation and deletion, SaveDC/RestoreDC, attributes, object selection, and
// the state each drawing call hands to the DC's device.
#include <algorithm>

#include "platform/gdi/raster.h"
#include "platform/kernel/handles.h"
#include "win/kernel.h"

namespace gdi {
namespace {

// Keeps a list of the live DC handles beside the kernel's handle table; Register adds to both and
// Unregister removes from both. NewDC gives a DC its device, default attributes and realised font,
// whichever kind of device it is. Attribute setters and SelectObject write to the DC's current
// state and mark the cached drawing state stale, and StateFor rebuilds that cache when a drawing
// call next needs it. SaveDC and RestoreDC copy the whole state to and from a stack inside the DC.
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
    // The DC stays owned by the unique_ptr until a handle exists, so when none is left the return
    // destroys it together with its device.
    HDC h = kernel::AllocHandle(kernel::HandleKind::DC, dc.get());
    if (!h) return 0;
    dc.release();
    g_dcs.push_back(h);
    return h;
}

// A brush object as the state carries it; no object is the null brush.
void SetBrushOf(DrawState& st, const GdiObj* b) {
    st.brush = b ? b->brush : LOGBRUSH{BS_NULL, 0, 0};
    // A pattern brush whose bitmap has no pixels leaves st.pattern null. The pointer is borrowed
    // from the brush object, which must outlive the state.
    bool pattern = b && b->brush.lbStyle == BS_PATTERN && b->pattern && !b->pattern->px.empty();
    st.pattern = pattern ? b->pattern.get() : nullptr;
}

WindowDevice* WindowDeviceOf(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? dynamic_cast<WindowDevice*>(dc->device.get()) : nullptr;
}

void Unregister(HDC h) {
    // The pointer is fetched before the handle is freed, and the DC is deleted last, so its
    // destructor runs when neither the list nor the handle table leads to it.
    DC* dc = LookupDC(h);
    g_dcs.erase(std::remove(g_dcs.begin(), g_dcs.end(), h), g_dcs.end());
    kernel::FreeHandle(h);
    delete dc;
}

}  // namespace

DC* LookupDC(HDC h) { return kernel::Lookup<DC>(kernel::HandleKind::DC, h); }
const std::vector<HDC>& AllDCs() { return g_dcs; }

void DeviceRelease::operator()(Device* device) const {
    // The device's code may live in the driver module, so the module is unloaded only after the
    // device's destructor has run.
    delete device;
    if (module) FreeLibrary(module);
}

// Fonts the device realised may come from its driver module: they go first.
DC::~DC() {
    st.realized.reset();
    // Saved states share ownership of realised fonts too, so they must go before the device and
    // its module.
    saved.clear();
    device.reset();
}

std::shared_ptr<DeviceFont> RealizeFor(DC& dc, HFONT font) {
    GdiObj* o = LookupObj(font, ObjKind::Font);
    if (!o) return nullptr;
    // This stock handle stands for whatever font the device calls its own, so its LOGFONT is not
    // matched.
    if (font == GetStockObject(DEVICE_DEFAULT_FONT)) return dc.device->DefaultFont();
    return dc.device->RealizeObject(font, o->font);
}

HDC NewDC(DevicePtr device, HFONT font) {
    auto dc = std::make_unique<DC>();
    dc->st = FreshState();
    // The device must be in place before RealizeFor, which asks it for the font. A null
    // realisation does not stop the DC from being made.
    dc->device = std::move(device);
    dc->st.font = font;
    dc->st.realized = RealizeFor(*dc, font);
    return Register(std::move(dc));
}

HDC NewScreenDC() { return NewDC(DevicePtr(new ScreenDevice), GetStockObject(SYSTEM_FONT)); }

const DrawState& StateFor(DC& dc) {
    Rect area = dc.device->Area();
    // The area is asked for on each call because a device can change it without touching the DC's
    // state. Both it and the flag must match for the cached state to be reused.
    if (dc.drawn_valid && area == dc.drawn_area) return dc.drawn;
    DrawState s;
    s.text_color = dc.st.text;
    s.bk_color = dc.st.bk;
    s.bk_mode = dc.st.bk_mode;
    // The font, region and pattern are borrowed pointers, not copies, so a kept DrawState is valid
    // only while the DC's state and its brush object stay as they are.
    s.font = dc.st.realized.get();
    if (GdiObj* p = LookupObj(dc.st.pen, ObjKind::Pen)) {
        s.pen = p->pen;
        // Lines are at least one device unit wide: a pen of width 0, or one that scales down to 0,
        // gives 1.
        s.pen_width = std::max(1, LogToDevW(dc.st, p->pen.lopnWidth.x));
    }
    if (GdiObj* b = LookupObj(dc.st.brush, ObjKind::Brush)) SetBrushOf(s, b);
    s.clip = ClipBoundsWithin(dc, area);
    s.region = dc.st.has_clip ? &dc.st.clip : nullptr;
    s.rop2 = dc.st.rop2;
    s.char_extra = dc.st.char_extra ? LogToDevW(dc.st, dc.st.char_extra) : 0;
    s.brush_org = dc.st.brush_org;
    s.stretch_mode = dc.st.stretch_mode;
    dc.drawn = s;
    dc.drawn_area = area;
    dc.drawn_valid = true;
    return dc.drawn;
}

// For a caller's own copy of the state: changing what StateFor cached would leave the wrong brush
// for later calls.
void SetBrush(DrawState& st, HBRUSH brush) { SetBrushOf(st, LookupObj(brush, ObjKind::Brush)); }

HDC CreateSurfaceDC(Surface* s, POINT origin, const RECT& clip) {
    return NewDC(DevicePtr(new WindowDevice(s, origin, clip)), GetStockObject(SYSTEM_FONT));
}

void SetSurfaceDCGeometry(HDC hdc, POINT origin, const RECT& clip) {
    // Changed() is not needed here, since StateFor compares the device's area at each use.
    if (WindowDevice* w = WindowDeviceOf(hdc)) w->SetGeometry(origin, clip);
}

void DeleteSurfaceDC(HDC hdc) {
    // Handles of DCs on other devices are ignored; those go through DeleteDC.
    if (WindowDeviceOf(hdc)) Unregister(hdc);
}

Surface* SurfaceOfDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? dc->device->Raster().surface : nullptr;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HDC CreateCompatibleDC(HDC hdc) { return NewDC(DevicePtr(new BitmapDevice), GetStockObject(SYSTEM_FONT)); }

BOOL DeleteDC(HDC hdc) {
    // Window DCs belong to their window: ReleaseDC and EndPaint delete them.
    if (!LookupDC(hdc) || WindowDeviceOf(hdc)) return FALSE;
    Unregister(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    // The copy shares the realised font, which therefore survives the selection of another one.
    // The depth returned is the level RestoreDC takes.
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest save: with 3 saved, -1 is level 3 and -3 is level
    // 1. Zero and levels beyond the stack fail and change nothing.
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    dc->st = dc->saved[level - 1];
    // The restored level and those above it are dropped: restoring level 2 of 3 leaves one. A
    // selected bitmap is held by the device, not the state, so it stays selected.
    dc->saved.resize(level - 1);
    dc->Changed();
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DC* dc = LookupDC(hdc);
    // A handle that is no DC gets the screen's figures, not an error.
    return dc ? dc->device->GetCaps(index) : ScreenCaps(index);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DC* dc = LookupDC(hdc);
    GdiObj* o = LookupObj(h);
    if (!dc || !o) return 0;
    HGDIOBJ prev = 0;
    dc->Changed();
    switch (o->kind) {
        case ObjKind::Pen: prev = dc->st.pen; dc->st.pen = h; break;
        case ObjKind::Brush: prev = dc->st.brush; dc->st.brush = h; break;
        case ObjKind::Font: {
            // A font object never changes, so the one already selected stays realised as it is
            // (printing selects the printer font again on every page).
            if (h == dc->st.font && dc->st.realized) return h;
            auto f = RealizeFor(*dc, h);
            // The old font and its realisation stay in place when the new one cannot be realised.
            if (!f) return 0;
            prev = dc->st.font;
            dc->st.font = h;
            dc->st.realized = std::move(f);
            break;
        }
        case ObjKind::Bitmap: return dc->device->SelectBitmap(hdc, h);
        case ObjKind::Palette: return 0;
    }
    return prev;
}

DWORD SetBrushOrg(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    POINT p = dc->st.brush_org;
    dc->st.brush_org = {x, y};
    dc->Changed();
    // The old origin is packed with x in the low word and y in the high one: (3, 5) gives
    // 0x00050003.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

DWORD GetBrushOrg(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? static_cast<DWORD>(MAKELONG(dc->st.brush_org.x, dc->st.brush_org.y)) : 0;
}

// The check is an expression on v. A refused value returns 0 and leaves the field alone; otherwise
// the old value is returned and the cached drawing state is dropped.
#define DC_SETTER(name, type, field, check)          \
    type name(HDC hdc, type v) {                     \
        DC* dc = LookupDC(hdc);                      \
        if (!dc || !(check)) return 0;               \
        type old = static_cast<type>(dc->st.field);  \
        dc->st.field = v;                            \
        dc->Changed();                               \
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
    // Each half keeps 16 bits, so an x of -1 comes back as 0xFFFF in the low word.
    return dc ? static_cast<DWORD>(MAKELONG(dc->st.cur.x, dc->st.cur.y)) : 0;
}

}  // extern "C"
