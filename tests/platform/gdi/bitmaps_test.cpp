// Device-independent bitmaps: bit depths, colour tables, row order, malformed data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "tests/platform/gdi/canvas.h"

namespace {

// A packed DIB: header, colour table, rows padded to 4 bytes.
std::vector<uint8_t> PackedDib(int w, int h, int bpp, const std::vector<uint32_t>& table, const std::vector<uint8_t>& rows) {
    // Value-initialised, so each table entry's fourth byte, which the loop below never writes,
    // stays zero.
    std::vector<uint8_t> d(40 + table.size() * 4);
    BITMAPINFOHEADER bi{};
    bi.biSize = 40;
    bi.biWidth = w;
    bi.biHeight = h;
    bi.biPlanes = 1;
    bi.biBitCount = static_cast<WORD>(bpp);
    // The pixel rows start right after the entries counted here: a 4-bit image with four colours
    // has its rows at 40 + 16 = 56.
    bi.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(d.data(), &bi, 40);
    for (size_t i = 0; i < table.size(); ++i) {
        // Entries are given as 0x00RRGGBB but stored blue first: 0x123456 becomes 56 34 12 00.
        d[40 + i * 4] = table[i] & 0xFF;
        d[40 + i * 4 + 1] = (table[i] >> 8) & 0xFF;
        d[40 + i * 4 + 2] = (table[i] >> 16) & 0xFF;
    }
    d.insert(d.end(), rows.begin(), rows.end());
    return d;
}

// A COLORREF keeps red in its low byte, so the channels are swapped back to 0x00RRGGBB to compare
// with the table values.
uint32_t PixelOf(HBITMAP bm, int x, int y) {
    HDC m = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(m, bm);
    COLORREF c = GetPixel(m, x, y);
    // The bitmap must leave the DC before the caller can delete it.
    SelectObject(m, old);
    DeleteDC(m);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST(Dib, DepthsDecodeThroughTheirColourTablesBottomUp) {
    // 3x2 images; the stored first row is the bottom one.
    struct Case {
        int bpp;
        std::vector<uint32_t> table;
        std::vector<uint8_t> rows;
        uint32_t top_left, bottom_right;
    } cases[] = {
        {1, {0x000000, 0xFF0000}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, 0xFF0000, 0x000000},
        {4, {0, 0x800000, 0x008000, 0xC0C0C0}, {0x12, 0x10, 0, 0, 0x30, 0x01, 0, 0}, 0xC0C0C0, 0x800000},
        {8, {0, 0x123456, 0xABCDEF}, {2, 2, 1, 0, 1, 0, 0, 0}, 0x123456, 0x123456},
        {24, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 9, 9, 9, 0, 0, 0, 8, 8, 8, 0, 0, 0}, 0x090909, 0x090807},
    };
    for (auto& k : cases) {
        auto d = PackedDib(3, 2, k.bpp, k.table, k.rows);
        HBITMAP bm = gdi::BitmapFromPackedDib(d.data(), d.size());
        ASSERT_NE(bm, 0) << k.bpp;
        // In the 4-bit case the second stored row starts with 0x30, so index 3 gives 0xC0C0C0 at
        // the top left; the third nibble of 0x12 0x10 is 1, giving 0x800000 at the bottom right.
        EXPECT_EQ(PixelOf(bm, 0, 0), k.top_left) << k.bpp;
        EXPECT_EQ(PixelOf(bm, 2, 1), k.bottom_right) << k.bpp;
        DeleteObject(bm);
    }
}

TEST(Dib, MalformedDataIsRefused) {
    auto good = PackedDib(3, 2, 4, {0, 0xFFFFFF}, std::vector<uint8_t>(8, 0));
    EXPECT_NE(gdi::BitmapFromPackedDib(good.data(), good.size()), 0);
    auto truncated = good;
    // Three 4-bit pixels pad to 4 bytes a row, so the full size is 40 + 8 + 8 = 56; even one
    // missing padding byte must be refused.
    truncated.resize(truncated.size() - 1);
    EXPECT_EQ(gdi::BitmapFromPackedDib(truncated.data(), truncated.size()), 0);
    auto huge = good;
    // At 4 bits a pixel this width makes 2^32 bits a row, which wraps to 0 in 32-bit arithmetic.
    int32_t w = 1 << 30;
    std::memcpy(huge.data() + 4, &w, 4);
    EXPECT_EQ(gdi::BitmapFromPackedDib(huge.data(), huge.size()), 0);
    auto rle = good;
    // Byte 16 is the low byte of biCompression, and 2 is BI_RLE4.
    rle[16] = 2;
    EXPECT_EQ(gdi::BitmapFromPackedDib(rle.data(), rle.size()), 0);
    // Shorter than the header itself.
    EXPECT_EQ(gdi::BitmapFromPackedDib(good.data(), 20), 0);
}

TEST(Dib, CreateDIBitmapTakesHeaderTableAndBitsApart) {
    Canvas c(2, 2);
    auto d = PackedDib(2, 1, 4, {0x00FF00, 0x0000FF}, {0x10, 0, 0, 0});
    const auto* info = reinterpret_cast<const BITMAPINFO*>(d.data());
    // The bits begin at 48, after the 40-byte header and two 4-byte entries. The byte 0x10 holds
    // index 1, then index 0, so blue comes before green.
    HBITMAP bm = CreateDIBitmap(c.dc, &info->bmiHeader, CBM_INIT, d.data() + 48, info, DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    EXPECT_EQ(PixelOf(bm, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelOf(bm, 1, 0), 0x00FF00u);
    DeleteObject(bm);
}

}  // namespace
