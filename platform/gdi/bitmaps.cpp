// Bitmaps: compatible and device bitmaps, and device-independent bitmaps (1, 4, 8, 24 and 32 bits
// a pixel, with colour tables) decoded for the screen.
#include <cstring>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dcstate.h"
#include "platform/kernel/resources.h"
#include "win/kernel.h"

namespace gdi {
namespace {

// Builds GDI bitmaps from raw device bits, from DIBs in memory and from resources, all ending as a
// Surface of 0xRRGGBB pixels stored top row first. DecodeDib does the checking and unpacking for
// DIBs, and CreateBitmap fills a surface directly. Either way NewBitmap wraps the surface in a GDI
// object and returns its handle. Bad sizes or data give null or 0 before a handle is made.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// The sides are tested first, so the product cannot overflow. The product needs its own limit:
// 32767 x 32767 passes the side tests but is over a billion pixels, while 8192 x 8192 is exactly
// the maximum.
bool SizeOk(long long w, long long h) { return w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= kMaxPixels; }

// Reads byte by byte, so the data needs no alignment. The top byte is widened to unsigned first,
// because shifting 0x80 or more by 24 would not fit an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Takes ownership of the surface, which then belongs to the GDI object behind the handle.
HBITMAP NewBitmap(std::unique_ptr<Surface> s) {
    auto o = std::make_unique<GdiObj>();
    o->kind = ObjKind::Bitmap;
    o->bitmap = std::move(s);
    return NewObj(std::move(o));
}

// Validates the header, then the table, then the bits, and allocates only once all three fit their
// buffers. The pixel loop relies on this and does no bounds checks on rows.
std::unique_ptr<Surface> DecodeDib(const uint8_t* data, size_t size, const uint8_t* bits, size_t bits_size,
                                   bool mono) {
    if (!data || size < 12) return nullptr;
    uint32_t hsize = Le32(data);
    long long w, h;
    int bpp;
    uint32_t compression = BI_RGB, used = 0;
    size_t entry = 4;
    if (hsize == 12) {  // the old core header: 16-bit sizes, 3-byte colour entries
        w = Le16(data + 4);
        // The sign must survive, since a negative height marks rows stored top first.
        h = static_cast<int16_t>(Le16(data + 6));
        bpp = Le16(data + 10);
        entry = 3;
    } else {
        // The fields read below reach offset 35, and the colour table starts at hsize, so both
        // must lie inside the buffer.
        if (hsize < 40 || size < hsize) return nullptr;
        w = static_cast<int32_t>(Le32(data + 4));
        h = static_cast<int32_t>(Le32(data + 8));
        bpp = Le16(data + 14);
        compression = Le32(data + 16);
        used = Le32(data + 32);
    }
    if (compression != BI_RGB) return nullptr;
    bool topdown = h < 0;
    // h is 64-bit, so even the lowest 32-bit height can be negated.
    if (topdown) h = -h;
    if (!SizeOk(w, h)) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    // A count of zero, or one too large for the depth, means a full table. At 4 bits, used = 10
    // gives 10 entries, while 0 or 300 gives 16.
    size_t colors = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
    size_t table_end = hsize + colors * entry;
    if (table_end > size) return nullptr;
    const uint8_t* table = data + hsize;
    // DIB rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, so (240 + 31) / 32 * 4 =
    // 32 bytes.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    if (!bits) {
        bits = data + table_end;
        bits_size = size - table_end;
    }
    if (bits_size < stride * static_cast<size_t>(h)) return nullptr;
    auto s = std::make_unique<Surface>();
    s->w = static_cast<int>(w);
    s->h = static_cast<int>(h);
    s->px.assign(static_cast<size_t>(w) * h, 0);
    s->mono = mono && bpp == 1;
    auto color = [&](size_t i) -> uint32_t {
        // A pixel may index past a shortened table; it becomes black instead of reading beyond the
        // entries.
        if (i >= colors) return 0;
        const uint8_t* e = table + i * entry;
        return (static_cast<uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
    };
    for (long long y = 0; y < h; ++y) {
        // Bottom-up images store the last row first, so output row 0 comes from stored row h - 1.
        const uint8_t* row = bits + stride * static_cast<size_t>(topdown ? y : h - 1 - y);
        uint32_t* out = s->px.data() + static_cast<size_t>(y) * w;
        for (long long x = 0; x < w; ++x) {
            uint32_t v = 0;
            switch (bpp) {
                case 1: {
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by
                    // 5.
                    int bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    v = s->mono ? (bit ? 0xFFFFFF : 0) : color(bit);
                    break;
                }
                // Even pixels sit in the high half of the byte, odd ones in the low half.
                case 4: v = color((x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4)); break;
                case 8: v = color(row[x]); break;
                case 24: v = (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3]; break;
                case 32: v = (row[x * 4 + 2] << 16) | (row[x * 4 + 1] << 8) | row[x * 4]; break;
            }
            out[x] = v;
        }
    }
    return s;
}

HBITMAP BitmapFromPackedDib(const uint8_t* data, size_t size) {
    auto s = DecodeDib(data, size, nullptr, 0, false);
    return s ? NewBitmap(std::move(s)) : 0;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

// The caller must supply whole padded rows for the full height, since no buffer size is passed.
// Without bits the bitmap starts black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (!SizeOk(width, height)) return 0;
    auto s = std::make_unique<Surface>();
    s->w = width;
    s->h = height;
    s->mono = planes * bitsPerPixel == 1;
    s->px.assign(static_cast<size_t>(width) * height, 0);
    const auto* b = static_cast<const uint8_t*>(bits);
    if (b && s->mono) {
        // Device bitmaps pad their rows to 16 bits; a set bit is white.
        size_t stride = ((static_cast<size_t>(width) + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                s->px[static_cast<size_t>(y) * width + x] = (b[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0;
    } else if (b && (bitsPerPixel == 24 || bitsPerPixel == 32)) {
        size_t bytes = bitsPerPixel / 8;
        // Rows here pad to 2 bytes, not 4 as in a DIB: 3 pixels at 24 bits take 9 bytes, padded to
        // 10.
        size_t stride = ((static_cast<size_t>(width) * bytes + 1) / 2) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = b + y * stride + x * bytes;
                s->px[static_cast<size_t>(y) * width + x] = (p[2] << 16) | (p[1] << 8) | p[0];
            }
    }
    return NewBitmap(std::move(s));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DC* dc = LookupDC(hdc);
    if (!dc || !SizeOk(width, height)) return 0;
    // A memory DC makes bitmaps like the one it holds: a fresh one holds a monochrome bitmap.
    const Surface* s = dc->device->Raster().surface;
    return CreateBitmap(width, height, 1, s && s->mono ? 1 : 32, nullptr);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header) return 0;
    // Without initial bits only the size in `header` matters, and the bitmap is blank at 32 bits.
    // Otherwise size and format come from `info`.
    if (!(init & CBM_INIT) || !bits || !info) {
        long long h = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
        if (!SizeOk(header->biWidth, h)) return 0;
        return CreateBitmap(header->biWidth, static_cast<int>(h), 1, 32, nullptr);
    }
    // The caller's buffers carry no sizes: trust the header for the table and the bits.
    const auto* ih = &info->bmiHeader;
    long long h = ih->biHeight < 0 ? -static_cast<long long>(ih->biHeight) : ih->biHeight;
    // Refusing headers under 40 bytes also rules out the core header, so the 4 bytes per colour
    // assumed below hold.
    if (!SizeOk(ih->biWidth, h) || ih->biSize < 40) return 0;
    size_t colors = ih->biBitCount <= 8 ? (ih->biClrUsed ? ih->biClrUsed : (1u << ih->biBitCount)) : 0;
    size_t stride = ((static_cast<size_t>(ih->biWidth) * ih->biBitCount + 31) / 32) * 4;
    // The sizes passed are computed from the header: 4 bits with biClrUsed 0 gives 40 + 16 * 4 =
    // 104 bytes. DecodeDib reads the height's sign itself.
    auto s = DecodeDib(reinterpret_cast<const uint8_t*>(info), ih->biSize + colors * 4, static_cast<const uint8_t*>(bits),
                       stride * static_cast<size_t>(h), false);
    return s ? NewBitmap(std::move(s)) : 0;
}

}  // extern "C"

extern "C" HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) {
    if (!name) return 0;
    auto res = kernel::FindResourceData(inst, RT_BITMAP, name);
    if (!res) return 0;
    return BitmapFromPackedDib(res->data, res->size);
}
