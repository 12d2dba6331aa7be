// ost_rc's image loading: .bmp files to packed DIBs, .ico files and .bmp files to icon DIBs.
#include <cstring>

#include "platform/tools/rc/rc.h"

namespace rc {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads little-endian whatever the machine's own order is. The length is tested first, so a file
// that ends early throws instead of being read past its end.
uint32_t U32(const Bytes& b, size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("file is cut short");
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const Bytes& b, size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("file is cut short");
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Tests no bounds, unlike the readers: the callers write only inside the 40-byte header they have
// already copied.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The product is taken in 64 bits before rounding up to a multiple of 4 bytes: 10 pixels at 24
// bits are 30 bytes, stored as 32.
size_t RowBytes(uint32_t width, unsigned bits) { return ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4; }

struct Dib {
    int32_t width, height;  // height as stored: negative for top-down rows
    unsigned bits;
    size_t colours;         // entries of the colour table
};

// Checks a BITMAPINFOHEADER at `at` and returns its geometry; `rows` is the number of pixel rows
// the data must hold.
Dib CheckHeader(const Bytes& b, size_t at) {
    uint32_t size = U32(b, at);
    if (size == 12) throw std::runtime_error("old-style (OS/2) bitmap headers are not supported");
    // The two longer headers begin with the same 40 bytes, so the offsets read below hold for all
    // three sizes.
    if (size != 40 && size != 108 && size != 124) throw std::runtime_error("unknown bitmap header");
    Dib d;
    d.width = static_cast<int32_t>(U32(b, at + 4));
    d.height = static_cast<int32_t>(U32(b, at + 8));
    d.bits = U16(b, at + 14);
    uint32_t compression = U32(b, at + 16);
    uint32_t used = U32(b, at + 32);
    // A positive height may reach 8192, twice the width's limit, because an icon's height counts
    // image and mask together. These limits also keep the later size sums small and make negating
    // the height harmless.
    if (d.width <= 0 || d.width > 4096 || d.height == 0 || d.height > 8192 || d.height < -4096)
        throw std::runtime_error("bad bitmap size");
    if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 16 && d.bits != 24 && d.bits != 32)
        throw std::runtime_error("unsupported bit count " + std::to_string(d.bits));
    if (compression != 0) throw std::runtime_error("compressed bitmaps are not supported");
    if (d.bits <= 8) {
        d.colours = used ? used : (1u << d.bits);
        if (d.colours > (1u << d.bits)) throw std::runtime_error("bad colour count");
    } else {
        // Above 8 bits the pixels need no table, but a file may still carry one; its entries are
        // counted because they take up room after the header.
        d.colours = used;
        if (d.colours > 256) throw std::runtime_error("bad colour count");
    }
    return d;
}

// A 40-byte header, the colour table and the bottom-up bits of the image in a .bmp file.
Bytes PackedFromBmp(const Bytes& file, Dib* out) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') throw std::runtime_error("not a .bmp file");
    uint32_t bits_at = U32(file, 10);
    Dib d = CheckHeader(file, 14);
    uint32_t header = U32(file, 14);
    size_t table_at = 14 + header;
    size_t rows = static_cast<size_t>(d.height < 0 ? -d.height : d.height);
    size_t row = RowBytes(static_cast<uint32_t>(d.width), d.bits);
    // bits_at is compared with the file size before it is subtracted, since the unsigned
    // difference would otherwise wrap to a huge number and pass.
    if (table_at + d.colours * 4 > file.size() || bits_at > file.size() || file.size() - bits_at < rows * row)
        throw std::runtime_error("file is cut short");
    // Only the first 40 bytes of a longer header are kept, and its size field is set to match. The
    // table is then taken from behind the full header, at 14 + 124 = 138 for the longest, and any
    // gap before the pixels is dropped.
    Bytes dib(file.begin() + 14, file.begin() + 14 + 40);
    Put32(dib, 0, 40);
    dib.insert(dib.end(), file.begin() + table_at, file.begin() + table_at + d.colours * 4);
    for (size_t r = 0; r < rows; ++r) {
        // For a top-down image of 3 rows, the first row written is source row 2, the lowest on
        // screen.
        size_t src = d.height < 0 ? rows - 1 - r : r;  // store bottom-up
        auto from = file.begin() + bits_at + src * row;
        dib.insert(dib.end(), from, from + row);
    }
    // The rows are bottom-up now, so the height must be stored positive; the image size at offset
    // 20 is worked out afresh too.
    d.height = static_cast<int32_t>(rows);
    Put32(dib, 8, d.height);
    Put32(dib, 20, static_cast<uint32_t>(rows * row));
    *out = d;
    return dib;
}

}  // namespace

Bytes BitmapFromBmp(const Bytes& file) {
    Dib d;
    return PackedFromBmp(file, &d);
}

Bytes IconFromBmp(const Bytes& file) {
    Dib d;
    Bytes dib = PackedFromBmp(file, &d);
    // An all-clear AND mask: every pixel of the image shows.
    size_t mask = RowBytes(static_cast<uint32_t>(d.width), 1) * static_cast<size_t>(d.height);
    dib.insert(dib.end(), mask, 0);
    // An icon's header gives the height of image and mask together, so 32 rows are stored as 64.
    // FromIconResource halves it again.
    Put32(dib, 8, static_cast<uint32_t>(d.height * 2));
    // The size field now counts the mask as well: whatever follows the header and the colour
    // table.
    Put32(dib, 20, static_cast<uint32_t>(dib.size() - 40 - d.colours * 4));
    return dib;
}

Bytes IconFromIco(const Bytes& file) {
    if (U16(file, 0) != 0 || U16(file, 2) != 1) throw std::runtime_error("not an .ico file");
    unsigned count = U16(file, 4);
    if (count == 0) throw std::runtime_error("icon file holds no image");
    // The 32 by 32 image with the most colours, else the first.
    size_t best = 0;
    // Starting below 0 lets the first entry win even with a score of 0, and the strict comparison
    // keeps the earlier of two equal ones.
    int best_score = -1;
    for (unsigned i = 0; i < count; ++i) {
        size_t e = 6 + 16 * i;
        if (e + 16 > file.size()) throw std::runtime_error("file is cut short");
        // The directory has one byte for each side, in which 0 stands for 256.
        int w = file[e] ? file[e] : 256, h = file[e + 1] ? file[e + 1] : 256;
        // A 32x32 image of 4 bits scores 1004 and a 48x48 one of 8 bits only 8. Where no entry is
        // 32x32, the bit count alone decides.
        int score = (w == 32 && h == 32 ? 1000 : 0) + U16(file, e + 6);
        if (score > best_score) best_score = score, best = e;
    }
    uint32_t size = U32(file, best + 8), at = U32(file, best + 12);
    if (at > file.size() || size > file.size() - at) throw std::runtime_error("file is cut short");
    Bytes img(file.begin() + at, file.begin() + at + size);
    // Tested before CheckHeader, which would take the PNG signature for a header size and report
    // an unknown bitmap header.
    if (img.size() >= 8 && std::memcmp(img.data(), "\x89PNG", 4) == 0)
        throw std::runtime_error("PNG-compressed icon images are not supported");
    Dib d = CheckHeader(img, 0);
    // The height covers image and mask, so it must be even, and a negative, top-down one is
    // refused because the rows are copied as they stand.
    if (d.height <= 0 || d.height % 2) throw std::runtime_error("bad icon image height");
    uint32_t header = U32(img, 0);
    size_t rows = static_cast<size_t>(d.height / 2);
    size_t need = header + d.colours * 4 + rows * RowBytes(static_cast<uint32_t>(d.width), d.bits) +
                  rows * RowBytes(static_cast<uint32_t>(d.width), 1);
    if (img.size() < need) throw std::runtime_error("icon image is cut short");
    // Cuts the extra fields out of a longer header, so that the colour table starts at byte 40,
    // where FromIconResource looks for it.
    if (header != 40) {
        img.erase(img.begin() + 40, img.begin() + header);
        Put32(img, 0, 40);
    }
    // Drops whatever follows the mask. It cannot grow the data, as img held at least need bytes
    // before the header was shortened.
    img.resize(need - header + 40);
    return img;
}

}  // namespace rc
