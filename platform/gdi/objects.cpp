// Drawing objects: stock objects, pens, brushes, fonts, selection into DCs, deletion, GetObject.
#include <array>
#include <cstring>

#include "platform/gdi/dcstate.h"
#include "platform/kernel/handles.h"

namespace gdi {
namespace {

// Creates the drawing objects and keeps their handles valid for as long as a DC may use them. Each
// object is a GdiObj owned through the kernel handle table, and lookups check its kind before use.
// Stock objects are built together on first need, are not counted and survive DeleteObject.
// Objects the program makes go through NewObj, which counts them, and DeleteObject, which refuses
// while one is still selected.
std::array<HGDIOBJ, SYSTEM_FIXED_FONT + 1> g_stock{};
// Kept apart from the array because it is reached through StockBitmap and not by a stock index.
HBITMAP g_stock_bitmap = 0;
int g_live = 0;  // objects made by the program, not stock ones

LOGFONT StockFont(const char* face, int height, int pitch) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
    // The structure starts zeroed and the copy stops one short, so the name is terminated even
    // when it is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Sets the mark that makes DeleteObject leave the object alone, and bypasses NewObj so that g_live
// does not count it.
HGDIOBJ MakeStock(std::unique_ptr<GdiObj> o) {
    o->stock = true;
    return static_cast<HGDIOBJ>(kernel::AllocHandle(kernel::HandleKind::GdiObject, o.release()));
}

HGDIOBJ StockPen(UINT style, COLORREF c) {
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Pen;
    o->pen = {style, {style == PS_NULL ? 0 : 1, 0}, c};
    return MakeStock(std::move(o));
}

HGDIOBJ StockBrush(UINT style, COLORREF c) {
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Brush;
    o->brush = {style, c, 0};
    return MakeStock(std::move(o));
}

HGDIOBJ StockFontObj(const LOGFONT& lf) {
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Font;
    o->font = lf;
    return MakeStock(std::move(o));
}

}  // namespace

void EnsureStockObjects() {
    // The white brush is made first and stands for the whole set: once it has a handle, later
    // calls return at once.
    if (g_stock[WHITE_BRUSH]) return;
    g_stock[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_BRUSH] = StockBrush(BS_NULL, 0);
    g_stock[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
    g_stock[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_PEN] = StockPen(PS_NULL, 0);
    g_stock[OEM_FIXED_FONT] = StockFontObj(StockFont("Terminal", 12, FIXED_PITCH | FF_MODERN));
    g_stock[ANSI_FIXED_FONT] = StockFontObj(StockFont("Courier", 13, FIXED_PITCH | FF_MODERN));
    g_stock[ANSI_VAR_FONT] = StockFontObj(StockFont("Helv", 12, VARIABLE_PITCH | FF_SWISS));
    // The System font of a VGA display: bold, 16 pixels high.
    LOGFONT system = StockFont("System", 16, VARIABLE_PITCH | FF_SWISS);
    system.lfWeight = FW_BOLD;
    g_stock[SYSTEM_FONT] = StockFontObj(system);
    // A separate object with the same settings as SYSTEM_FONT, so the two handles differ.
    g_stock[DEVICE_DEFAULT_FONT] = StockFontObj(system);
    g_stock[SYSTEM_FIXED_FONT] = StockFontObj(StockFont("Courier", 13, FIXED_PITCH | FF_MODERN));
    auto pal = std::make_unique<GdiObj>();
    pal->kind = ObjKind::Palette;
    g_stock[DEFAULT_PALETTE] = MakeStock(std::move(pal));
    auto bmp = std::make_unique<GdiObj>();
    bmp->kind = ObjKind::Bitmap;
    bmp->bitmap = std::make_unique<Surface>();
    // One monochrome pixel, the smallest bitmap there can be.
    bmp->bitmap->w = bmp->bitmap->h = 1;
    bmp->bitmap->px.assign(1, 0);
    bmp->bitmap->mono = true;
    g_stock_bitmap = MakeStock(std::move(bmp));
}

HBITMAP StockBitmap() {
    EnsureStockObjects();
    return g_stock_bitmap;
}

GdiObj* LookupObj(HGDIOBJ h) { return kernel::Lookup<GdiObj>(kernel::HandleKind::GdiObject, h); }

// A handle of another kind gives null just as an invalid one does, so callers need a single test.
GdiObj* LookupObj(HGDIOBJ h, ObjKind kind) {
    GdiObj* o = LookupObj(h);
    return o && o->kind == kind ? o : nullptr;
}

HGDIOBJ NewObj(std::unique_ptr<GdiObj> obj) {
    EnsureStockObjects();
    // The table gets the raw pointer while obj still owns the object. If no handle is available,
    // obj frees it on return; otherwise ownership passes on in the release below.
    HGDIOBJ h = kernel::AllocHandle(kernel::HandleKind::GdiObject, obj.get());
    if (!h) return 0;
    obj.release();
    ++g_live;
    return h;
}

// Looks through the current state of every DC and also its saved ones, since restoring a saved
// state would bring the handle back into use. Bitmaps are not compared here; DeleteObject checks
// selected_in for those.
bool ObjectInUse(HGDIOBJ h) {
    for (HDC hdc : AllDCs()) {
        DC* dc = LookupDC(hdc);
        if (!dc) continue;
        auto holds = [h](const DCState& s) { return s.pen == h || s.brush == h || s.font == h; };
        if (holds(dc->st)) return true;
        for (const DCState& s : dc->saved)
            if (holds(s)) return true;
    }
    return false;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HGDIOBJ GetStockObject(int index) {
    EnsureStockObjects();
    // An index within range that has no object returns the 0 the array was filled with.
    if (index < 0 || index >= static_cast<int>(g_stock.size())) return 0;
    return g_stock[index];
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return 0;
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Pen;
    o->pen = *lp;
    // A style beyond PS_INSIDEFRAME becomes a solid pen, so drawing code meets only known styles.
    if (o->pen.lopnStyle > PS_INSIDEFRAME) o->pen.lopnStyle = PS_SOLID;
    if (o->pen.lopnWidth.x < 0) o->pen.lopnWidth.x = -o->pen.lopnWidth.x;
    // A pen's width is its x value alone; y is cleared so that GetObject reports a fixed value.
    o->pen.lopnWidth.y = 0;
    return NewObj(std::move(o));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN lp{static_cast<UINT>(style), {width, 0}, color};
    return CreatePenIndirect(&lp);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    // For a pattern brush lbHatch carries the bitmap handle, so the request is handed over before
    // the style is forced to solid.
    if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Brush;
    o->brush = *lb;
    // Hatched brushes are painted as solid ones of their colour.
    if (o->brush.lbStyle != BS_NULL) o->brush.lbStyle = BS_SOLID;
    return NewObj(std::move(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
    GdiObj* b = LookupObj(bmp, ObjKind::Bitmap);
    if (!b || !b->bitmap) return 0;
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Brush;
    // The handle is stored only as the brush's description, which GetObject returns. The pixels
    // are in the copy made below.
    o->brush = {BS_PATTERN, 0, static_cast<int>(bmp)};
    // The brush keeps its own copy: the bitmap may be deleted while the brush lives.
    o->pattern = std::make_shared<Surface>(*b->bitmap);
    // The copy starts with an empty dirty area, whatever changes were pending on the source.
    o->pattern->dirty = {};
    return NewObj(std::move(o));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return 0;
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Font;
    o->font = *lf;
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return NewObj(std::move(o));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL DeleteObject(HGDIOBJ h) {
    GdiObj* o = LookupObj(h);
    if (!o) return FALSE;
    // Reports success without freeing, so programs may delete stock handles freely.
    if (o->stock) return TRUE;
    // An object still selected into a DC stays alive; the caller deselects it first. A bitmap
    // knows the memory DC that holds it.
    if (ObjectInUse(h) || (o->kind == ObjKind::Bitmap && o->selected_in)) return FALSE;
    // The handle is withdrawn before the memory is freed, so a later lookup fails instead of
    // finding a deleted object.
    kernel::FreeHandle(h);
    delete o;
    --g_live;
    return TRUE;
}

int GetObject(HGDIOBJ h, int size, void* out) {
    GdiObj* o = LookupObj(h);
    if (!o) return 0;
    // A null buffer asks for the size needed. Otherwise at most size bytes are copied and that
    // number returned, so a short buffer gets a cut structure and a size of 0 or less gets
    // nothing.
    auto copy = [&](const void* src, int n) {
        if (!out) return n;
        n = std::min(n, size);
        if (n <= 0) return 0;
        std::memcpy(out, src, n);
        return n;
    };
    switch (o->kind) {
        case ObjKind::Pen: return copy(&o->pen, sizeof(LOGPEN));
        case ObjKind::Brush: return copy(&o->brush, sizeof(LOGBRUSH));
        case ObjKind::Font: return copy(&o->font, sizeof(LOGFONT));
        case ObjKind::Bitmap: {
            BITMAP bm{};
            bm.bmType = 0;
            bm.bmWidth = o->bitmap->w;
            bm.bmHeight = o->bitmap->h;
            bm.bmPlanes = 1;
            bm.bmBitsPixel = o->bitmap->mono ? 1 : 32;
            // Monochrome rows are rounded up to 16 bits: 17 pixels take ((17 + 15) / 16) * 2 = 4
            // bytes. Colour rows take 4 bytes a pixel.
            bm.bmWidthBytes = o->bitmap->mono ? ((o->bitmap->w + 15) / 16) * 2 : o->bitmap->w * 4;
            bm.bmBits = nullptr;
            return copy(&bm, sizeof(BITMAP));
        }
        case ObjKind::Palette: {
            // Palettes report a fixed entry count as a WORD, so the caller receives 2 bytes.
            WORD n = 20;
            return copy(&n, sizeof(n));
        }
    }
    return 0;
}

BOOL UnrealizeObject(HGDIOBJ h) {
    // Brush origins apply whenever a brush paints, so there is nothing cached to forget.
    GdiObj* o = LookupObj(h);
    return o != nullptr;
}

// Rises in NewObj and falls in DeleteObject, so a figure that keeps growing points to objects the
// program never deletes.
int GdiObjectCount(void) { return g_live; }

}  // extern "C"
