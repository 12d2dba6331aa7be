// The raster devices: the pixels of window framebuffers and memory bitmaps drawn exactly, and the
// screen itself, which draws nowhere; with the raster primitives and the screen fonts they use.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gdi/dcstate.h"

namespace gdi {

// ---- Raster targets: the pixels one call may change ----
struct Target {
    Surface* s = nullptr;
    POINT org{0, 0};  // device (0,0) in surface coordinates
    Region clip;      // surface coordinates, inside the surface
    const DrawState* st = nullptr;
};

// A colour as a target surface stores it (mono surfaces keep only black and white).
uint32_t PixelFor(const Surface* s, COLORREF c);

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
// The brush of the target's state.
Paint MakePaint(const Target& t);
Paint SolidPaint(const Target& t, COLORREF c);

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(uint8_t rop, uint32_t pat, uint32_t src, uint32_t dst);
uint8_t Rop2ToRop3(int rop2);
// Fills a rectangle of surface coordinates through the clip with the paint and a ternary raster
// operation that uses pattern and destination only.
void FillSurfaceRect(Target& t, const Rect& r, const Paint& p, uint8_t rop);
void PlotPixel(Target& t, int x, int y, uint32_t color, int rop2);
bool InClip(const Target& t, int x, int y);
void MarkDirtyRect(Surface* s, const Rect& r);

// ---- Screen fonts ----
// A font realised for the screen: metrics, advances and monochrome glyphs.
class ScreenFont : public DeviceFont {
public:
    // Draws text with its cell's top-left at (x, y), surface coordinates; returns the advance.
    virtual int Draw(Target& t, int x, int y, std::string_view text, uint32_t color, int extra) const = 0;
};
std::shared_ptr<ScreenFont> RealizeScreenFont(const LOGFONT& lf);
int EnumScreenFonts(const char* face, FONTENUMPROC proc, LPARAM data);

// The screen's device capabilities.
int ScreenCaps(int index);

// ---- The devices ----
// Everything raster DCs draw, exact to the pixel, through a target made for each call.
class RasterDevice : public Device {
public:
    int GetCaps(int index) override { return ScreenCaps(index); }
    std::shared_ptr<DeviceFont> RealizeFont(const LOGFONT& request) override;
    std::shared_ptr<DeviceFont> RealizeObject(HFONT font, const LOGFONT& request) override;
    std::shared_ptr<DeviceFont> DefaultFont() override;
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override;

    void DrawText(const DrawState& st, int x, int y, std::string_view text) override;
    bool DrawSpacedText(const DrawState& st, int x, int y, std::string_view text) override;
    void FillRect(const DrawState& st, const RECT& r, COLORREF color) override;
    bool PatBlt(const DrawState& st, const RECT& r, uint8_t rop) override;
    bool DrawFocusRect(const DrawState& st, const RECT& r) override;
    bool DrawIcon(const DrawState& st, int x, int y, const Surface& image, const Surface& mask) override;
    COLORREF SetPixel(const DrawState& st, int x, int y, COLORREF color) override;
    COLORREF GetPixel(const DrawState& st, int x, int y) override;
    // Lines and shapes (rastershapes.cpp).
    void DrawLine(const DrawState& st, int x1, int y1, int x2, int y2) override;
    void Rectangle(const DrawState& st, const RECT& r) override;
    bool FillPolygon(const DrawState& st, const POINT* pts, int count) override;
    bool Ellipse(const DrawState& st, const RECT& r) override;
    // Bit-block transfers (rasterblit.cpp).
    bool Blt(const DrawState& st, POINT to0, POINT to1, const BltSource& src, uint8_t rop) override;

protected:
    // The pixels within the device's area and the state's clip; false when there are none.
    bool TargetFor(const DrawState& st, Target& t);
};

// A window DC: a part of a top-level window's framebuffer, with its logical (0,0) at `origin` and
// all drawing clipped to `clip` (surface coordinates).
class WindowDevice final : public RasterDevice {
public:
    WindowDevice(Surface* s, POINT origin, const Rect& clip) : surface_(s), origin_(origin), clip_(clip) {}
    void SetGeometry(POINT origin, const Rect& clip) {
        origin_ = origin;
        clip_ = clip;
    }
    Rect Area() override;
    Pixels Raster() override { return {surface_, origin_}; }

private:
    Surface* surface_;
    POINT origin_;
    Rect clip_;
};

// A memory DC: the bitmap selected into it.
class BitmapDevice final : public RasterDevice {
public:
    BitmapDevice();
    ~BitmapDevice() override;
    Rect Area() override;
    Pixels Raster() override;
    HBITMAP SelectBitmap(HDC hdc, HBITMAP bitmap) override;

private:
    HBITMAP bitmap_;
};

// The screen as a whole (CreateDC "DISPLAY"): its size, capabilities and fonts; it draws nowhere.
class ScreenDevice final : public RasterDevice {
public:
    Rect Area() override { return {0, 0, ScreenWidth(), ScreenHeight()}; }
};

}  // namespace gdi
