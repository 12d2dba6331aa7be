// GDI's own records: surfaces, drawing objects, DCs and their state, and what the drawing calls
// share: clipping, coordinates, the state handed to devices, text layout.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/device.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/surface.h"
#include "win/gdi.h"

namespace gdi {

struct Surface {
    int w = 0, h = 0;
    // w*h pixels, unless the surface is still blank: a framebuffer is all white until it is first
    // drawn on or read, and only then gets its pixels. Whatever reads or writes px makes them first.
    mutable std::vector<uint32_t> px;
    mutable bool blank = false;
    void MakePixels() const {
        if (!blank) return;
        px.assign(static_cast<size_t>(w) * h, 0xFFFFFF);
        blank = false;
    }
    Rect dirty;
    bool mono = false;    // a 1-bit bitmap: pixels are only 0 or 0xFFFFFF
    POINT screen{0, 0};   // where pixel (0,0) lies on the screen; brush origins are screen points
};

int ScreenWidth();
int ScreenHeight();

constexpr Rect kHugeRect{INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4};

// ---- Colours ----
inline uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF ToColorRef(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Whether a ternary raster operation reads the source, or the pattern.
inline bool UsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool UsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

// ---- Objects ----
enum class ObjKind : uint8_t { Pen, Brush, Font, Bitmap, Palette };

struct GdiObj {
    ObjKind kind;
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    std::shared_ptr<Surface> pattern;  // pattern brushes: a copy of the bitmap
    LOGFONT font{};
    std::shared_ptr<DeviceFont> screen_font;  // realised on first use by a raster DC
    std::unique_ptr<Surface> bitmap;          // bitmaps
    HDC selected_in = 0;                      // bitmaps: the memory DC holding it
};

GdiObj* LookupObj(HGDIOBJ h);
GdiObj* LookupObj(HGDIOBJ h, ObjKind kind);
HGDIOBJ NewObj(std::unique_ptr<GdiObj> obj);  // 0 when no handle is left
void EnsureStockObjects();
HBITMAP StockBitmap();  // the 1x1 monochrome bitmap a fresh memory DC holds

// ---- DCs ----
struct DCState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    std::shared_ptr<DeviceFont> realized;  // the font as realised on this DC's device
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretch_mode = BLACKONWHITE;
    UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    POINT cur{0, 0};
    int map_mode = MM_TEXT;
    POINT brush_org{0, 0};
    POINT win_org{0, 0}, vp_org{0, 0};
    SIZE win_ext{1, 1}, vp_ext{1, 1};
    int char_extra = 0;
    bool has_clip = false;
    Region clip;  // device coordinates, when has_clip
};

// Deletes a device, then frees the driver module that made it, if one did.
struct DeviceRelease {
    HINSTANCE module = 0;
    void operator()(Device* device) const;
};
using DevicePtr = std::unique_ptr<Device, DeviceRelease>;

struct DC {
    DCState st;
    std::vector<DCState> saved;
    DevicePtr device;  // never null
    // What StateFor last handed the device, and the device's area it was made for. Whatever
    // changes what StateFor reads of `st` calls Changed(); the area is compared at each use,
    // since the device owns it.
    DrawState drawn;
    Rect drawn_area;
    bool drawn_valid = false;
    void Changed() { drawn_valid = false; }
    ~DC();
};

DC* LookupDC(HDC h);
// Every live DC, for the "is this object selected anywhere" rule.
const std::vector<HDC>& AllDCs();
bool ObjectInUse(HGDIOBJ h);
// A DC drawing on `device`, with `font` selected; 0 when no handle is left (the device is gone).
HDC NewDC(DevicePtr device, HFONT font);
HDC NewScreenDC();  // draws nowhere; answers like the screen
// The DC's clip in device coordinates: its device's area and the program's own clipping.
Region EffectiveClip(DC& dc);
// The bounds of EffectiveClip, {0, 0, 0, 0} when it is empty; drawing on devices asks per call.
Rect EffectiveClipBounds(DC& dc);
Rect ClipBoundsWithin(DC& dc, const Rect& area);  // the same, given the device's area
// The state a device needs for one drawing call, with the DC's own brush or another one; kept in
// the DC until its state changes, so a copy is taken before anything changes it.
const DrawState& StateFor(DC& dc);
void SetBrush(DrawState& st, HBRUSH brush);
// Realises the font handle on the DC's device.
std::shared_ptr<DeviceFont> RealizeFor(DC& dc, HFONT font);

// ---- Coordinates ----
// MM_TEXT, every printed line's mode, is answered here; the scaled modes in mapping.cpp.
POINT ScaledLogToDev(const DCState& st, int x, int y);
int ScaledLogToDevW(const DCState& st, int w);
inline POINT LogToDev(const DCState& st, int x, int y) {
    if (st.map_mode == MM_TEXT) return {x - st.win_org.x + st.vp_org.x, y - st.win_org.y + st.vp_org.y};
    return ScaledLogToDev(st, x, y);
}
POINT DevToLog(const DCState& st, int x, int y);
// A width in logical units, as device units.
inline int LogToDevW(const DCState& st, int w) { return st.map_mode == MM_TEXT ? w : ScaledLogToDevW(st, w); }
int LogToDevH(const DCState& st, int h);
Rect LogRectToDev(const DCState& st, const RECT& rc);

// ---- Text ----
// The layer's code page to Unicode code points.
std::u32string DecodeText(std::string_view s);

int TextWidthOf(DC& dc, std::string_view text);  // font advance plus character extra
const TEXTMETRIC* MetricsOf(DC& dc);
// One run with its cell's top-left at device (x, y); `clip` (device) limits it further.
void DrawRun(DC& dc, int x, int y, std::string_view s, const RECT* clip, bool opaque_bg);
void FillDevColor(DC& dc, const RECT& r, COLORREF c, const RECT* clip);
// Tab stops in device units from an origin.
struct TabStops {
    std::vector<int> stops;
    int every = 0;
    int Next(int pos, int origin) const;
};
TabStops MakeStops(DC& dc, int n, const int* tabs);
// Lays out text with tabs from device x; draws it when `draw`. Returns the end x.
int TabbedRuns(DC& dc, int x, int y, std::string_view s, const TabStops& ts, int origin, bool draw,
               const RECT* clip);

}  // namespace gdi
