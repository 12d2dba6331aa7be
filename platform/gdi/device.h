// The device interface behind a non-raster DC: printer drivers implement it. GDI keeps the DC's
// state (objects, colours, modes, position) and hands each drawing call to the device in device
// units, with the state it needs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "win/gdi.h"
#include "win/print.h"

namespace gdi {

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
    RECT clip{0, 0, 0x7FFF, 0x7FFF};
};

class Device {
public:
    virtual ~Device() = default;

    virtual int GetCaps(int index) = 0;

    // Fonts: the nearest realisable match for a request, and the device's own current font.
    virtual std::shared_ptr<DeviceFont> RealizeFont(const LOGFONT& request) = 0;
    virtual std::shared_ptr<DeviceFont> DefaultFont() = 0;
    // EnumFonts semantics: face null lists one font per face, otherwise the sizes of that face.
    virtual int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) = 0;

    // Drawing, in device units. Text: top-left of the character cell at (x, y), already laid out
    // by GDI (tabs expanded into separate runs).
    virtual void DrawText(const DrawState& st, int x, int y, std::string_view text) = 0;
    virtual void DrawLine(const DrawState& st, int x1, int y1, int x2, int y2) = 0;
    virtual void FillRect(const DrawState& st, const RECT& r, COLORREF color) = 0;
    virtual void Rectangle(const DrawState& st, const RECT& r) = 0;

    // Escapes (STARTDOC, NEWFRAME, ENDDOC, SETABORTPROC, ABORTDOC, QUERYESCSUPPORT ...).
    // `hdc` is the DC the escape came through (the abort procedure is called with it).
    virtual int Escape(HDC hdc, int escape, int count, const char* in, void* out) = 0;
};

// A printer driver module (NAME.DRV) exports this entry; CreateDC calls it. A null result makes
// CreateDC fail.
using DriverCreateFn = Device* (*)(const char* device, const char* port, const DEVMODE* init);
constexpr const char* kDriverCreateExport = "OstDriverCreate";

// The DC's device, for the spooler and drivers (null for raster DCs).
Device* DeviceOfDC(HDC hdc);

}  // namespace gdi
