// What USER and the display drivers need of GDI: framebuffers of top-level windows and memory
// bitmaps, and DCs that draw into a part of one.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace gdi {

// A 32-bit framebuffer, pixels 0x00RRGGBB, row-major, stride == width. Drawing through any DC on it
// grows its dirty rectangle.
struct Surface;

Surface* CreateSurface(int width, int height);
void DestroySurface(Surface* s);
void ResizeSurface(Surface* s, int width, int height);  // keeps the overlapping pixels
int SurfaceWidth(const Surface* s);
int SurfaceHeight(const Surface* s);
uint32_t* SurfacePixels(Surface* s);
const uint32_t* SurfacePixels(const Surface* s);
// The area drawn since the last call (empty when nothing was); resets it.
RECT TakeDirtyRect(Surface* s);
void MarkDirty(Surface* s, const RECT& r);
// Writes the surface as a PNG file; false on failure.
bool WriteSurfacePng(const Surface* s, const char* path);

// A DC that draws into `s` with its logical (0,0) at `origin` (surface coordinates) and every
// drawing clipped to `clip` (surface coordinates). Used for window, client and paint DCs.
HDC CreateSurfaceDC(Surface* s, POINT origin, const RECT& clip);
// Changes where an existing surface DC draws (a window moved inside its top-level window).
void SetSurfaceDCGeometry(HDC hdc, POINT origin, const RECT& clip);
// Deletes a DC made by CreateSurfaceDC (DeleteDC refuses them; ReleaseDC/EndPaint come here).
void DeleteSurfaceDC(HDC hdc);
// The surface a DC draws into (window DCs, and memory DCs with their selected bitmap), or null.
Surface* SurfaceOfDC(HDC hdc);

// Where the surface's pixel (0,0) lies on the screen (the top-level window's position). Brush
// origins are screen points, so pattern brushes line up across windows; (0,0) until set.
void SetSurfaceScreenOrigin(Surface* s, POINT screen);

// FillRect and FrameRect accept (HBRUSH)(COLOR_x + 1) in place of a brush, as Windows did; USER
// supplies the system colours through this.
void SetSystemColorSource(COLORREF (*color_of)(int index));

// The screen's size, used by GetDeviceCaps of screen DCs; set by the display driver at start.
void SetScreenSize(int width, int height);

}  // namespace gdi
