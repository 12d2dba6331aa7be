// The device interface behind every DC: the raster devices (windows, memory bitmaps, the screen)
// and the printer drivers implement it. GDI keeps the DC's state (objects, colours, modes,
// position, clip) and hands each drawing call to the device in device units, with the state it
// needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/rect.h"
#include "win/gdi.h"
#include "win/print.h"

namespace gdi {

struct Surface;

// What SetPixel and GetPixel answer for a point they cannot reach.
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// A font realised on a device: its metrics and the advance of each character.
class DeviceFont {
public:
    virtual ~DeviceFont() = default;
    virtual const TEXTMETRIC& Metrics() const = 0;
    virtual std::string Face() const = 0;
    // Advance width of text in the layer's code page (UTF-8 by default), in device units.
    virtual int TextWidth(std::string_view text) const = 0;
};

// The drawing state a device needs for one call.
struct DrawState {
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    const DeviceFont* font = nullptr;
    // Pen (for lines and frames) and brush (for fills); style PS_NULL / BS_NULL draw nothing.
    LOGPEN pen{PS_SOLID, {1, 0}, RGB(0, 0, 0)};
    LOGBRUSH brush{BS_SOLID, RGB(255, 255, 255), 0};
    // Drawing stays within `clip`. A device that clips exactly also keeps to its own area cut by
    // the DC's clip rectangles, `region`, when the DC has any.
    Rect clip{0, 0, 0x7FFF, 0x7FFF};
    const Region* region = nullptr;
    // Beside, for the raster devices: the pen's width in device units, how pen and brush mix with
    // what is there, the space after each character, a pattern brush's pixels and their origin (a
    // screen point), and how a shrinking stretch combines pixels.
    int pen_width = 1;
    int rop2 = R2_COPYPEN;
    int char_extra = 0;
    const Surface* pattern = nullptr;
    POINT brush_org{0, 0};
    int stretch_mode = BLACKONWHITE;
};

// The framebuffer a raster device draws into, and where device (0,0) lies on it.
struct Pixels {
    Surface* surface = nullptr;
    POINT origin{0, 0};
};

// What a bit-block transfer reads: the source device's pixels, the corners of the source
// rectangle in its device units, and the source DC's background colour (colour to monochrome).
struct BltSource {
    Pixels pixels;
    POINT from{0, 0}, to{0, 0};
    COLORREF bk_color = RGB(255, 255, 255);
};

class Device {
public:
    virtual ~Device() = default;

    virtual int GetCaps(int index) = 0;
    // Where drawing can reach before the program's own clipping: the page, or everything when the
    // device does not say how big its page is.
    virtual Rect Area() {
        int w = GetCaps(HORZRES), h = GetCaps(VERTRES);
        return w > 0 && h > 0 ? Rect{0, 0, w, h} : Rect{0, 0, 0x7FFF, 0x7FFF};
    }

    // Fonts: the nearest realisable match for a request, and the device's own current font.
    virtual std::shared_ptr<DeviceFont> RealizeFont(const LOGFONT& request) = 0;
    virtual std::shared_ptr<DeviceFont> DefaultFont() = 0;
    // The font object `font` realised here. A device whose fonts are the same on every one of its
    // DCs may keep the realisation with the object.
    virtual std::shared_ptr<DeviceFont> RealizeObject(HFONT font, const LOGFONT& request) { return RealizeFont(request); }
    // EnumFonts semantics: face null lists one font per face, otherwise the sizes of that face.
    virtual int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) = 0;

    // Drawing, in device units. Text: top-left of the character cell at (x, y), already laid out
    // by GDI (tabs expanded into separate runs, no character extra).
    virtual void DrawText(const DrawState& st, int x, int y, std::string_view text) = 0;
    virtual void DrawLine(const DrawState& st, int x1, int y1, int x2, int y2) = 0;
    virtual void FillRect(const DrawState& st, const RECT& r, COLORREF color) = 0;
    virtual void Rectangle(const DrawState& st, const RECT& r) = 0;

    // What only some devices can do. A device that cannot answers false (kInvalidColor for pixels)
    // and GDI makes do: text spaced by `st.char_extra` then comes one character at a time, a fill
    // with a raster operation becomes a fill in the colour it makes, if any; the rest is not drawn.
    virtual bool DrawSpacedText(const DrawState& st, int x, int y, std::string_view text) { return false; }
    // `rop` is a ternary raster operation of the brush and what is there.
    virtual bool PatBlt(const DrawState& st, const RECT& r, uint8_t rop) { return false; }
    // The inside of a polygon (GDI draws its edges with DrawLine).
    virtual bool FillPolygon(const DrawState& st, const POINT* pts, int count) { return false; }
    virtual bool Ellipse(const DrawState& st, const RECT& r) { return false; }
    virtual bool DrawFocusRect(const DrawState& st, const RECT& r) { return false; }
    // The source rectangle stretched onto the one from `to0` to `to1` (mirrored where their
    // widths or heights differ in sign); `rop` is a ternary raster operation.
    virtual bool Blt(const DrawState& st, POINT to0, POINT to1, const BltSource& src, uint8_t rop) { return false; }
    // An icon at (x, y): what is there is ANDed with the mask, then XORed with the image.
    virtual bool DrawIcon(const DrawState& st, int x, int y, const Surface& image, const Surface& mask) { return false; }
    virtual COLORREF SetPixel(const DrawState& st, int x, int y, COLORREF color) { return kInvalidColor; }
    virtual COLORREF GetPixel(const DrawState& st, int x, int y) { return kInvalidColor; }
    // The framebuffer behind the device, if it has one (the source of blits).
    virtual Pixels Raster() { return {}; }
    // Selects a bitmap into a memory DC's device and returns the one it held; 0 for devices that
    // hold no bitmap.
    virtual HBITMAP SelectBitmap(HDC hdc, HBITMAP bitmap) { return 0; }

    // Escapes (STARTDOC, NEWFRAME, ENDDOC, SETABORTPROC, ABORTDOC, QUERYESCSUPPORT ...); a device
    // that supports none answers 0. `hdc` is the DC the escape came through (the abort procedure
    // is called with it).
    virtual int Escape(HDC hdc, int escape, int count, const char* in, void* out) { return 0; }
};

// A printer driver module (NAME.DRV) exports this entry; CreateDC calls it. A null result makes
// CreateDC fail.
using DriverCreateFn = Device* (*)(const char* device, const char* port, const DEVMODE* init);
constexpr const char* kDriverCreateExport = "OstDriverCreate";

// The device a driver module made for the DC, for the spooler and drivers (null for raster DCs).
Device* DeviceOfDC(HDC hdc);

}  // namespace gdi
