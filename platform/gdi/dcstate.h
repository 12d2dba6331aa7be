// GDI's own records: surfaces, drawing objects, DCs and their state, clip regions, and the
// raster primitives the drawing calls share.
#pragma once

#include <climits>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/device.h"
#include "platform/gdi/surface.h"
#include "win/gdi.h"

namespace gdi {

struct Surface {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    RECT dirty{0, 0, 0, 0};
    bool mono = false;    // a 1-bit bitmap: pixels are only 0 or 0xFFFFFF
    POINT screen{0, 0};   // where pixel (0,0) lies on the screen; brush origins are screen points
};

int ScreenWidth();
int ScreenHeight();

// ---- Rectangles and regions (a region is a list of disjoint rectangles) ----
using Region = std::vector<RECT>;
inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT IntersectRects(const RECT& a, const RECT& b);
void IntersectRegion(Region& rgn, const RECT& r);
void SubtractRegion(Region& rgn, const RECT& r);
RECT RegionBounds(const Region& rgn);
RECT NormalizeRect(int l, int t, int r, int b);
constexpr RECT kHugeRect{INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4};

// ---- Colours ----
inline uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF ToColorRef(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
// A colour as a target surface stores it (mono surfaces keep only black and white).
uint32_t PixelFor(const Surface* s, COLORREF c);

// ---- Objects ----
enum class ObjKind : uint8_t { Pen, Brush, Font, Bitmap, Palette };

class ScreenFont;

struct GdiObj {
    ObjKind kind;
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    std::shared_ptr<Surface> pattern;  // pattern brushes: a copy of the bitmap
    LOGFONT font{};
    std::shared_ptr<DeviceFont> screen_font;  // realised on first use for screen DCs
    std::unique_ptr<Surface> bitmap;          // bitmaps
    HDC selected_in = 0;                      // bitmaps: the memory DC holding it
};

GdiObj* LookupObj(HGDIOBJ h);
GdiObj* LookupObj(HGDIOBJ h, ObjKind kind);
HGDIOBJ NewObj(std::unique_ptr<GdiObj> obj);  // 0 when no handle is left
void EnsureStockObjects();
HBITMAP StockBitmap();  // the 1x1 monochrome bitmap a fresh memory DC holds

// ---- DCs ----
enum class DCKind : uint8_t { Surface, Memory, Printer, Info, Screen };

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

struct DC {
    DCKind kind;
    DCState st;
    std::vector<DCState> saved;
    // Surface DCs
    Surface* surface = nullptr;
    POINT origin{0, 0};
    RECT base_clip{0, 0, 0, 0};
    // Memory DCs
    HBITMAP bitmap = 0;
    // Printer DCs
    std::unique_ptr<Device> device;
    std::function<void()> unload;  // frees the driver module once the device is gone
};

DC* LookupDC(HDC h);
// Every live DC, for the "is this object selected anywhere" rule.
const std::vector<HDC>& AllDCs();
bool ObjectInUse(HGDIOBJ h);
HDC NewPrinterDC(std::unique_ptr<Device> device, std::function<void()> unload, bool info);
HDC NewScreenDC();  // draws nowhere; answers like the screen
void DestroyDC(HDC h);
// The DC's clip in device coordinates: its drawable area and the program's own clipping.
Region EffectiveClip(DC& dc);
// The bounds of EffectiveClip, {0, 0, 0, 0} when it is empty; drawing on devices asks per call.
RECT EffectiveClipBounds(DC& dc);
// The state a printer device needs for one drawing call.
DrawState StateForDevice(DC& dc);
uint8_t Rop2ToRop3(int rop2);
// Realises the font handle for the DC (screen or printer device).
std::shared_ptr<DeviceFont> RealizeFor(DC& dc, HFONT font);

// ---- Coordinates ----
POINT LogToDev(const DCState& st, int x, int y);
POINT DevToLog(const DCState& st, int x, int y);
int LogToDevW(const DCState& st, int w);  // a width in logical units, as device units
int LogToDevH(const DCState& st, int h);

// ---- Raster targets: a DC resolved to surface, origin and clip (surface coordinates) ----
struct Target {
    Surface* s = nullptr;
    POINT org{0, 0};  // device (0,0) in surface coordinates
    Region clip;      // surface coordinates, inside the surface
    DC* dc = nullptr;
};
// False when the DC draws nowhere (no surface, printer DCs, everything clipped away).
bool GetTarget(DC& dc, Target& t);

// A brush ready for painting a target.
struct Paint {
    bool null = true;
    uint32_t solid = 0;
    const Surface* pat = nullptr;
    bool pat_mono = false;
    uint32_t fg = 0, bg = 0xFFFFFF;  // mono patterns: black bits take fg, white bits bg
    int ox = 0, oy = 0;              // pattern origin in surface coordinates
    uint32_t At(int x, int y) const;
};
Paint MakePaint(const Target& t, HBRUSH brush);

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(uint8_t rop, uint32_t pat, uint32_t src, uint32_t dst);
// Fills a rectangle of surface coordinates through the clip with the paint and a ternary raster
// operation that uses pattern and destination only.
void FillSurfaceRect(Target& t, const RECT& r, const Paint& p, uint8_t rop);
void PlotPixel(Target& t, int x, int y, uint32_t color, int rop2);
bool InClip(const Target& t, int x, int y);
void MarkDirtyRect(Surface* s, const RECT& r);

// ---- Text ----
// The layer's code page to Unicode code points.
std::u32string DecodeText(std::string_view s);

// A font realised for the screen: metrics, advances and monochrome glyphs.
class ScreenFont : public DeviceFont {
public:
    // Draws text with its cell's top-left at (x, y), surface coordinates; returns the advance.
    virtual int Draw(Target& t, int x, int y, std::string_view text, uint32_t color, int extra) const = 0;
};
std::shared_ptr<ScreenFont> RealizeScreenFont(const LOGFONT& lf);
int EnumScreenFonts(const char* face, FONTENUMPROC proc, LPARAM data);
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
