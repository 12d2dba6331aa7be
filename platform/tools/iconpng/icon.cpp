// Icon resources turned into RGBA pictures and PNG files.
#include "platform/tools/iconpng/icon.h"

#include <png.h>

#include <stdexcept>

namespace iconpng {
namespace {

// Reads an uncompressed icon resource into a top-down Picture, enlarges a Picture by a whole
// factor and writes one as PNG. FromIconResource checks the header and the total size before it
// touches pixels, and reports bad data by throwing; WritePng returns false with a reason instead.
// The three share nothing but the Picture they pass along.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("icon resource is cut short");
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Rows are padded to whole 32-bit units: 33 pixels of 1 bit take 8 bytes, not 5.
size_t RowBytes(int width, unsigned bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return r | (g << 8) | (b << 16) | (static_cast<uint32_t>(a) << 24);
}

}  // namespace

Picture FromIconResource(const std::vector<uint8_t>& dib) {
    if (U32(dib, 0) != 40) throw std::runtime_error("not an icon resource");
    int width = static_cast<int>(U32(dib, 4));
    int height = static_cast<int>(U32(dib, 8)) / 2;  // image and mask
    // Data too short for this field gives 0, which the depth check below refuses.
    unsigned bits = dib.size() >= 16 ? dib[14] | (dib[15] << 8) : 0;
    if (width <= 0 || height <= 0 || width > 256 || height > 256) throw std::runtime_error("bad icon size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        throw std::runtime_error("unsupported icon colour depth " + std::to_string(bits));
    // A count of 0 in the header stands for the full table: 16 colours at 4 bits. At 24 bits no
    // table is expected.
    size_t colours = bits <= 8 ? (U32(dib, 32) ? U32(dib, 32) : 1u << bits) : 0;
    if (colours > (1u << 8)) throw std::runtime_error("bad colour count");
    // For a 32x32 icon of 16 colours the table takes 64 bytes, so the image starts at 104; its 32
    // rows of 16 bytes put the mask at 616, and with 128 bytes of mask the data must hold 744.
    size_t table = 40, image = table + colours * 4;
    size_t mask = image + RowBytes(width, bits) * height;
    // This one check covers every row read in the loops below, which test no bounds of their own.
    if (mask + RowBytes(width, 1) * height > dib.size()) throw std::runtime_error("icon resource is cut short");

    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        size_t row = static_cast<size_t>(height - 1 - y);  // stored bottom-up
        const uint8_t* px = dib.data() + image + row * RowBytes(width, bits);
        const uint8_t* and_mask = dib.data() + mask + row * RowBytes(width, 1);
        for (int x = 0; x < width; ++x) {
            uint8_t r, g, b;
            if (bits == 24) {
                b = px[x * 3], g = px[x * 3 + 1], r = px[x * 3 + 2];
            } else {
                unsigned per_byte = 8 / bits;
                // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0.
                unsigned shift = (per_byte - 1 - x % per_byte) * bits;
                size_t index = (px[x / per_byte] >> shift) & ((1u << bits) - 1);
                // A table may be shorter than the depth allows; without this test the image bytes
                // behind it would be read as colours.
                if (index >= colours) throw std::runtime_error("colour index past the colour table");
                const uint8_t* c = dib.data() + table + index * 4;
                b = c[0], g = c[1], r = c[2];
            }
            // A set mask bit shows the screen beneath (inverted where the image is not black,
            // which a picture cannot show): clear either way.
            bool clear = and_mask[x / 8] & (0x80 >> (x % 8));
            p.rgba[static_cast<size_t>(y) * width + x] = clear ? 0 : Rgba(r, g, b, 255);
        }
    }
    return p;
}

Picture Enlarged(const Picture& p, int factor) {
    Picture out;
    out.width = p.width * factor;
    out.height = p.height * factor;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.rgba[static_cast<size_t>(y) * out.width + x] = p.rgba[static_cast<size_t>(y / factor) * p.width + x / factor];
    return out;
}

bool WritePng(const Picture& p, const std::string& path, std::string* why) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(p.width);
    img.height = static_cast<png_uint_32>(p.height);
    img.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows lie back to back, as they do in rgba. On
    // failure *why is written without a test, so the caller must pass a string.
    if (!png_image_write_to_file(&img, path.c_str(), 0, p.rgba.data(), 0, nullptr)) {
        *why = img.message;
        return false;
    }
    return true;
}

}  // namespace iconpng
