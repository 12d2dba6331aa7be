// The raster devices: targets through the clip, text, fills, focus rectangles, icons and pixels;
// the screen's capabilities and fonts; windows, memory bitmaps and the screen as devices.
#include "platform/gdi/raster.h"

#include "platform/kernel/codepage.h"

namespace gdi {

int ScreenCaps(int index) {
    int w = ScreenWidth(), h = ScreenHeight();
    switch (index) {
        case DRIVERVERSION: return 0x300;
        case TECHNOLOGY: return DT_RASDISPLAY;
        // Millimetres at 96 pixels per inch, that is w / 96 * 25.4 in whole numbers: a width of
        // 640 gives 169. It has to agree with LOGPIXELSX below.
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
        // The diagonal of the two aspects above: the square root of 36² + 36² is about 50.9.
        case ASPECTXY: return 51;
        case LOGPIXELSX: return 96;
        case LOGPIXELSY: return 96;
        case SIZEPALETTE: return 0;
        case NUMRESERVED: return 0;
        case COLORRES: return 24;
        default: return 0;
    }
}

// Builds the clip that the drawing methods rely on for staying inside px. The target keeps
// pointers to the state and the surface, so it must not outlive the call it was made for.
bool RasterDevice::TargetFor(const DrawState& st, Target& t) {
    Pixels p = Raster();
    t = Target{};
    t.st = &st;
    if (!p.surface) return false;
    t.s = p.surface;
    t.org = p.origin;
    Rect area = Area(), bounds{0, 0, t.s->w, t.s->h};
    auto add = [&](const Rect& r) {
        // The rectangle and st.clip are in device coordinates, so they are intersected before the
        // move to surface coordinates, and the surface bounds only after it. With origin (10, 20),
        // {0, 0, 50, 50} becomes {10, 20, 60, 70}.
        Rect s = r.Intersect(st.clip).Offset(t.org).Intersect(bounds);
        if (!s.Empty()) t.clip.push_back(s);
    };
    // No region means the whole area, while a region without rectangles leaves the clip empty and
    // nothing is drawn.
    if (!st.region) {
        add(area);
    } else {
        for (const Rect& r : *st.region)
            if (Rect a = r.Intersect(area); !a.Empty()) add(a);
    }
    if (t.clip.empty()) return false;
    // Done only once something is left to draw; the callers index px directly and depend on it.
    t.s->MakePixels();
    return true;
}

std::shared_ptr<DeviceFont> RasterDevice::RealizeFont(const LOGFONT& request) { return RealizeScreenFont(request); }

// Screen fonts are the same on every raster DC: the font object keeps its realisation, so that the
// DCs of each paint do not realise it again.
std::shared_ptr<DeviceFont> RasterDevice::RealizeObject(HFONT font, const LOGFONT& request) {
    GdiObj* o = LookupObj(font, ObjKind::Font);
    if (!o) return RealizeFont(request);
    // The first request decides the realisation: later calls with the same font object get the
    // kept one, whatever their request says.
    if (!o->screen_font) o->screen_font = RealizeScreenFont(request);
    return o->screen_font;
}

std::shared_ptr<DeviceFont> RasterDevice::DefaultFont() {
    HFONT own = GetStockObject(DEVICE_DEFAULT_FONT);
    // Going through the stock object lets its realisation be kept and shared as well. That object
    // must exist, since its lookup is used without a check.
    return RealizeObject(own, LookupObj(own, ObjKind::Font)->font);
}

int RasterDevice::EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) { return EnumScreenFonts(face, proc, data); }

void RasterDevice::DrawText(const DrawState& st, int x, int y, std::string_view text) {
    // The cast holds because the realising methods of this class hand out only ScreenFont objects;
    // a state carrying another device's font must not come here.
    const auto* font = static_cast<const ScreenFont*>(st.font);
    Target t;
    if (!font || !TargetFor(st, t)) return;
    int sx = x + t.org.x, sy = y + t.org.y;
    if (st.bk_mode == OPAQUE) {
        // Extra spacing counts per character, not per byte: 10 characters with an extra of 2 widen
        // the box by 20. The box is filled before the glyphs, which it would otherwise cover.
        int w = font->TextWidth(text) + st.char_extra * static_cast<int>(kernel::CountChars(text));
        FillSurfaceRect(t, {sx, sy, sx + w, sy + font->Metrics().tmHeight}, SolidPaint(t, st.bk_color), 0xF0);
    }
    font->Draw(t, sx, sy, text, PixelFor(t.s, st.text_color), st.char_extra);
}

bool RasterDevice::DrawSpacedText(const DrawState& st, int x, int y, std::string_view text) {
    // DrawText already applies st.char_extra, so spaced text needs no separate path.
    DrawText(st, x, y, text);
    return true;
}

void RasterDevice::FillRect(const DrawState& st, const RECT& r, COLORREF color) {
    Target t;
    if (TargetFor(st, t)) FillSurfaceRect(t, Rect(r).Offset(t.org), SolidPaint(t, color), 0xF0);
}

bool RasterDevice::PatBlt(const DrawState& st, const RECT& r, uint8_t rop) {
    Target t;
    // Unlike FillRect this uses the state's brush, so the operation may combine it with the old
    // pixels. A fully clipped call still counts as done.
    if (TargetFor(st, t)) FillSurfaceRect(t, Rect(r).Offset(t.org), MakePaint(t), rop);
    return true;
}

bool RasterDevice::DrawFocusRect(const DrawState& st, const RECT& rc) {
    Target t;
    if (!TargetFor(st, t)) return true;
    Rect r = Rect(rc).Offset(t.org);
    if (r.Empty()) return true;
    // Every other pixel of the border, inverted, so a second call removes it.
    auto dot = [&](int x, int y) {
        // The dots are counted from the rectangle's own corner, not from the clip, so a call with
        // a different clip hits the same pixels.
        if (((x - r.left) + (y - r.top)) % 2 == 0) PlotPixel(t, x, y, 0xFFFFFF, R2_XORPEN);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both edges are the same row; drawing it twice would invert
        // the dots back and leave nothing.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The corner rows are left out because the loop above has already inverted their dots. The
    // width check below guards rectangles one pixel wide in the same way.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return true;
}

bool RasterDevice::DrawIcon(const DrawState& st, int x, int y, const Surface& img, const Surface& mask) {
    Target t;
    if (!TargetFor(st, t)) return true;
    int ox = x + t.org.x, oy = y + t.org.y;
    for (int yy = 0; yy < img.h; ++yy)
        for (int xx = 0; xx < img.w; ++xx) {
            int sx = ox + xx, sy = oy + yy;
            if (!InClip(t, sx, sy)) continue;
            uint32_t& d = t.s->px[static_cast<size_t>(sy) * t.s->w + sx];
            // AND with the mask, then XOR with the image: a black mask pixel shows the image, a
            // white one keeps the screen under black image pixels and inverts it under white ones.
            // The mask is read at the image's coordinates, so it must be at least as large.
            uint32_t v = (d & mask.px[static_cast<size_t>(yy) * mask.w + xx]) ^ img.px[static_cast<size_t>(yy) * img.w + xx];
            d = t.s->mono ? (v ? 0xFFFFFF : 0) : v;
        }
    MarkDirtyRect(t.s, {ox, oy, ox + img.w, oy + img.h});
    return true;
}

COLORREF RasterDevice::SetPixel(const DrawState& st, int x, int y, COLORREF c) {
    Target t;
    if (!TargetFor(st, t)) return kInvalidColor;
    int sx = x + t.org.x, sy = y + t.org.y;
    if (!InClip(t, sx, sy)) return kInvalidColor;
    uint32_t v = PixelFor(t.s, c);
    PlotPixel(t, sx, sy, v, R2_COPYPEN);
    // Returns the colour really stored, which on a monochrome surface is black or white rather
    // than the one asked for.
    return ToColorRef(v);
}

COLORREF RasterDevice::GetPixel(const DrawState& st, int x, int y) {
    Target t;
    if (!TargetFor(st, t)) return kInvalidColor;
    int sx = x + t.org.x, sy = y + t.org.y;
    // Reading obeys the clip too: a pixel that could not be drawn cannot be read.
    if (!InClip(t, sx, sy)) return kInvalidColor;
    return ToColorRef(t.s->px[static_cast<size_t>(sy) * t.s->w + sx]);
}

// Without a framebuffer a window DC clips nothing, as a device of unknown size.
Rect WindowDevice::Area() {
    if (!surface_) return {0, 0, 0x7FFF, 0x7FFF};
    // clip_ is in surface coordinates, and taking the origin off gives device coordinates;
    // TargetFor adds it back. With origin (10, 30), {10, 30, 110, 80} becomes {0, 0, 100, 50}.
    return clip_.Intersect({0, 0, surface_->w, surface_->h}).Offset(-origin_.x, -origin_.y);
}

BitmapDevice::BitmapDevice() : bitmap_(StockBitmap()) {}

BitmapDevice::~BitmapDevice() {
    // Clearing the mark lets another memory DC select the bitmap. The handle is looked up afresh,
    // here and in the methods below, so a bitmap that no longer exists is skipped.
    if (GdiObj* b = LookupObj(bitmap_, ObjKind::Bitmap)) b->selected_in = 0;
}

Rect BitmapDevice::Area() {
    GdiObj* b = LookupObj(bitmap_, ObjKind::Bitmap);
    return b ? Rect{0, 0, b->bitmap->w, b->bitmap->h} : Rect{};
}

Pixels BitmapDevice::Raster() {
    GdiObj* b = LookupObj(bitmap_, ObjKind::Bitmap);
    // The origin is (0, 0), so device and surface coordinates are the same; without a bitmap
    // TargetFor finds no surface and nothing is drawn.
    return {b ? b->bitmap.get() : nullptr, {0, 0}};
}

// A bitmap lives in one memory DC at a time (the stock one in any number).
HBITMAP BitmapDevice::SelectBitmap(HDC hdc, HBITMAP bitmap) {
    GdiObj* o = LookupObj(bitmap, ObjKind::Bitmap);
    if (!o) return 0;
    // This has to come before the next check, which would refuse the bitmap for being selected in
    // this very DC.
    if (bitmap_ == bitmap) return bitmap;
    if (o->selected_in && !o->stock) return 0;
    HBITMAP prev = bitmap_;
    // The old bitmap is released only after the new one has passed the checks, so a refused call
    // changes nothing.
    if (GdiObj* old = LookupObj(prev, ObjKind::Bitmap)) old->selected_in = 0;
    bitmap_ = bitmap;
    if (!o->stock) o->selected_in = hdc;
    return prev;
}

}  // namespace gdi
