// Device-independent bitmaps for other parts of the layer (icons, resources, tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "win/gdi.h"

namespace gdi {

struct Surface;

// Decodes a DIB: `data` holds the header and colour table (and the bits when `bits` is null).
// 1-bit images become monochrome surfaces when `mono`. Null for anything malformed.
std::unique_ptr<Surface> DecodeDib(const uint8_t* data, size_t size, const uint8_t* bits, size_t bits_size, bool mono);
// A GDI bitmap from a packed DIB (header, colour table, bits), as RT_BITMAP resources hold it.
HBITMAP BitmapFromPackedDib(const uint8_t* data, size_t size);
HBITMAP NewBitmap(std::unique_ptr<Surface> s);

}  // namespace gdi
