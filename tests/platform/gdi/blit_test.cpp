// Fills, pattern brushes and bit-block transfers: alignment to the brush origin, stretching in
// each direction, raster operations, monochrome conversion, PNG capture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "tests/platform/gdi/canvas.h"

namespace {

constexpr uint32_t kGrey = 0xC0C0C0, kWhite = 0xFFFFFF;

// The dialog background: light grey, white where row and column are both even.
HBITMAP CheckerBitmap() {
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC m = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(m, bm);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(m, x, y, (x % 2 == 0 && y % 2 == 0) ? RGB(255, 255, 255) : RGB(192, 192, 192));
    SelectObject(m, old);
    DeleteDC(m);
    return bm;
}

TEST(Patterns, TwoWindowsWithTheSameBrushOriginShowOneSeamlessPattern) {
    gdi::Surface* s = gdi::CreateSurface(40, 30);
    gdi::SetSurfaceScreenOrigin(s, {100, 50});
    HBITMAP bm = CheckerBitmap();
    HBRUSH br = CreatePatternBrush(bm);
    DeleteObject(bm);  // the brush keeps its own copy
    // Two children at odd offsets in one top-level window; the origin is the dialog's client
    // origin on the screen, (103, 55).
    struct Child { POINT org; RECT clip; } kids[] = {{{3, 5}, {3, 5, 20, 30}}, {{21, 2}, {20, 0, 40, 30}}};
    for (auto& k : kids) {
        HDC dc = gdi::CreateSurfaceDC(s, k.org, k.clip);
        UnrealizeObject(br);
        SetBrushOrg(dc, 103, 55);
        RECT r{-30, -30, 60, 60};
        FillRect(dc, &r, br);
        gdi::DeleteSurfaceDC(dc);
    }
    const uint32_t* px = gdi::SurfacePixels(s);
    for (int y = 5; y < 30; ++y)
        for (int x = 3; x < 40; ++x) {
            int cx = x - 3, cy = y - 5;
            uint32_t want = (cx % 2 == 0 && cy % 2 == 0) ? kWhite : kGrey;
            ASSERT_EQ(px[y * 40 + x], want) << x << "," << y;
        }
    DeleteObject(br);
    gdi::DestroySurface(s);
}

// Every pixel of a fill takes the pattern pixel of its place relative to the brush origin: a
// pattern whose pixels all differ, colour and monochrome, through fills narrower and wider than
// the pattern, at origins and left edges of every phase.
TEST(Patterns, EachFilledPixelTakesItsOwnPatternPixel) {
    HBITMAP colour = CreateBitmap(8, 8, 1, 32, nullptr);
    {
        HDC m = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(m, colour);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) SetPixel(m, x, y, RGB(x * 30, y * 30, 7));
        SelectObject(m, old);
        DeleteDC(m);
    }
    const uint8_t mono_bits[16] = {0x80, 0, 0x41, 0, 0x22, 0, 0x14, 0, 0x08, 0, 0x14, 0, 0x23, 0, 0xC1, 0};
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, mono_bits);
    auto colour_at = [](int px, int py) -> uint32_t { return (px * 30 << 16) | (py * 30 << 8) | 7; };
    auto mono_at = [&](int px, int py) -> uint32_t {  // set bits are white (the background), clear ones black
        return (mono_bits[py * 2] >> (7 - px)) & 1 ? kWhite : 0;
    };
    struct Case {
        HBITMAP bm;
        std::function<uint32_t(int, int)> at;
    } cases[] = {{colour, colour_at}, {mono, mono_at}};
    for (const Case& c : cases)
        for (int org : {0, 3, 5})
            for (RECT r : {RECT{1, 1, 4, 3}, RECT{0, 0, 30, 12}, RECT{7, 2, 26, 11}}) {
                Canvas cv(30, 12, 0x123456);
                HBRUSH br = CreatePatternBrush(c.bm);
                SetBrushOrg(cv.dc, org, org + 1);
                FillRect(cv.dc, &r, br);
                DeleteObject(br);
                for (int y = 0; y < cv.h(); ++y)
                    for (int x = 0; x < cv.w(); ++x) {
                        bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                        uint32_t want = in ? c.at(((x - org) % 8 + 8) % 8, ((y - org - 1) % 8 + 8) % 8) : 0x123456;
                        ASSERT_EQ(cv.at(x, y), want) << (c.bm == mono ? "mono" : "colour") << ", origin " << org
                                                     << ", at " << x << "," << y;
                    }
            }
    DeleteObject(colour);
    DeleteObject(mono);
}

TEST(Patterns, PatBltRopsAndFrames) {
    Canvas c(6, 4);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    PatBlt(c.dc, 0, 0, 3, 2, PATCOPY);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    PatBlt(c.dc, 1, 1, 4, 2, PATINVERT);
    RECT r{0, 0, 6, 4};
    InvertRect(c.dc, &r);
    const std::map<uint32_t, char> bw{{kWhite, '.'}, {0, '#'}};
    EXPECT_EQ(c.Picture(bw), Rows({"...###", ".##..#", "#....#", "######"}));
    Canvas f(5, 4);
    RECT fr{0, 0, 5, 4};
    FrameRect(f.dc, &fr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(f.Picture(bw), Rows({"#####", "#...#", "#...#", "#####"}));
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY));
}

// A bitmap whose pixel at (x, y) is RGB(x, y, 0): a blit's result names its source pixels.
HBITMAP Coordinates(int w, int h) {
    HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
    HDC m = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(m, bm);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(m, x, y, RGB(x, y, 0));
    SelectObject(m, old);
    DeleteDC(m);
    return bm;
}

void CheckAxis(const std::vector<int>& map, int src) {
    // Monotonic, from the first source pixel to the last, none skipped when growing.
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map.front(), 0);
    EXPECT_EQ(map.back(), src - 1);
    std::set<int> seen(map.begin(), map.end());
    for (size_t i = 1; i < map.size(); ++i) EXPECT_LE(map[i - 1], map[i]);
    if (static_cast<int>(map.size()) >= src) EXPECT_EQ(static_cast<int>(seen.size()), src);
    else EXPECT_EQ(seen.size(), map.size());
}

TEST(Stretch, FaceOf63By39FillsAWiderButtonInEachDirectionIndependently) {
    HBITMAP face = Coordinates(63, 39);
    struct Case { int w, h; } cases[] = {{84, 39}, {84, 40}, {63, 39}, {40, 20}, {126, 78}};
    for (auto k : cases) {
        Canvas c(k.w + 4, k.h + 4, 0x0000FF);
        // Growing takes one source pixel whatever the mode; a shrink does so only when it drops
        // what it leaves out (the combining modes are tested below).
        if (k.w < 63) SetStretchBltMode(c.dc, COLORONCOLOR);
        HDC m = CreateCompatibleDC(c.dc);
        HGDIOBJ old = SelectObject(m, face);
        ASSERT_TRUE(StretchBlt(c.dc, 2, 2, k.w, k.h, m, 0, 0, 63, 39, SRCCOPY));
        std::vector<int> cols, rows;
        for (int x = 0; x < k.w; ++x) cols.push_back((c.at(x + 2, 2) >> 16) & 0xFF);
        for (int y = 0; y < k.h; ++y) rows.push_back((c.at(2, y + 2) >> 8) & 0xFF);
        CheckAxis(cols, 63);
        CheckAxis(rows, 39);
        // Every pixel comes from the column and row of its own axis; nothing spills outside.
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                ASSERT_EQ(c.at(x + 2, y + 2), static_cast<uint32_t>((cols[x] << 16) | (rows[y] << 8)));
        for (int x = 0; x < k.w + 4; ++x) {
            EXPECT_EQ(c.at(x, 1), 0x0000FFu);
            EXPECT_EQ(c.at(x, k.h + 2), 0x0000FFu);
        }
        EXPECT_EQ(c.at(1, 2), 0x0000FFu);
        EXPECT_EQ(c.at(k.w + 2, 2), 0x0000FFu);
        SelectObject(m, old);
        DeleteDC(m);
    }
    DeleteObject(face);
}

// Shrinking 6 x 3 to 4 x 2: columns {0} {1 2} {3} {4 5} and rows {0} {1 2} fall together.
TEST(Stretch, ShrinkingCombinesWhatItDropsAsTheModeSays) {
    const char* src[] = {"#.#..#", ".##.#.", ".##..."};
    HBITMAP bm = CreateBitmap(6, 3, 1, 32, nullptr);
    HDC m = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(m, bm);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(m, x, y, src[y][x] == '#' ? RGB(0, 0, 0) : RGB(255, 255, 255));
    const std::map<uint32_t, char> bw{{kWhite, '.'}, {0, '#'}};
    // Mirrored (a negative destination width), the blit shrinks the mirrored source.
    struct Case { int mode; std::string want, mirrored; } cases[] = {
        // a black pixel in a block keeps the block black
        {BLACKONWHITE, Rows({"##.#", ".#.#"}), Rows({"#.##", ".###"})},
        // only an all-black block stays black
        {WHITEONBLACK, Rows({"#...", ".#.."}), Rows({"#.#.", "..#."})},
        // the pixel at each centre: columns 1 and 4 and row 1 are dropped
        {COLORONCOLOR, Rows({"##.#", ".#.."}), Rows({"#.##", "..#."})},
    };
    for (const auto& k : cases) {
        Canvas c(4, 2, 0x0000FF);
        EXPECT_EQ(SetStretchBltMode(c.dc, k.mode), BLACKONWHITE);  // the default
        EXPECT_EQ(GetStretchBltMode(c.dc), k.mode);
        ASSERT_TRUE(StretchBlt(c.dc, 0, 0, 4, 2, m, 0, 0, 6, 3, SRCCOPY));
        EXPECT_EQ(c.Picture(bw), k.want) << k.mode;
        Canvas f(4, 2, 0x0000FF);
        SetStretchBltMode(f.dc, k.mode);
        ASSERT_TRUE(StretchBlt(f.dc, 4, 0, -4, 2, m, 0, 0, 6, 3, SRCCOPY));
        EXPECT_EQ(f.Picture(bw), k.mirrored) << k.mode;
    }
    // Colours combine bit by bit: red over light grey.
    SetPixel(m, 0, 0, RGB(255, 0, 0));
    SetPixel(m, 1, 0, RGB(192, 192, 192));
    for (auto [mode, want] : {std::pair{BLACKONWHITE, 0xC00000u}, {WHITEONBLACK, 0xFFC0C0u}, {COLORONCOLOR, 0xC0C0C0u}}) {
        Canvas c(1, 1);
        SetStretchBltMode(c.dc, mode);
        StretchBlt(c.dc, 0, 0, 1, 1, m, 0, 0, 2, 1, SRCCOPY);
        EXPECT_EQ(c.at(0, 0), want) << mode;
    }
    // Unknown modes are refused; the mode is part of the saved state.
    Canvas c(1, 1);
    EXPECT_EQ(SetStretchBltMode(c.dc, 4), 0);
    EXPECT_EQ(SetStretchBltMode(c.dc, 0), 0);
    EXPECT_EQ(GetStretchBltMode(c.dc), BLACKONWHITE);
    int saved = SaveDC(c.dc);
    SetStretchBltMode(c.dc, COLORONCOLOR);
    RestoreDC(c.dc, saved);
    EXPECT_EQ(GetStretchBltMode(c.dc), BLACKONWHITE);
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(bm);
}

TEST(Blit, RasterOperationsAndMonochromeConversion) {
    Canvas c(4, 1, 0x00FF00);
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, "\x50\x00");  // 0101: white at 1 and 3
    HDC m = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(m, mono);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    BitBlt(c.dc, 0, 0, 4, 1, m, 0, 0, SRCCOPY);
    // Black bits take the text colour, white ones the background colour.
    EXPECT_EQ(c.at(0, 0), 0xFF0000u);
    EXPECT_EQ(c.at(1, 0), 0x0000FFu);
    BitBlt(c.dc, 0, 0, 4, 1, m, 0, 0, SRCINVERT);
    EXPECT_EQ(c.at(0, 0), 0u);
    EXPECT_EQ(c.at(3, 0), 0u);
    // Colour to monochrome: the source's background colour turns white, the rest black.
    SetPixel(c.dc, 2, 0, RGB(7, 7, 7));
    SetBkColor(c.dc, RGB(0, 0, 0));
    BitBlt(m, 0, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m, 2, 0), RGB(0, 0, 0));
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(mono);
    EXPECT_EQ(GetPixel(c.dc, 9, 0), 0xFFFFFFFFu);
}

TEST(Blit, OverlappingCopyWithinOneSurfaceReadsTheOldPixels) {
    Canvas c(5, 1);
    for (int x = 0; x < 5; ++x) SetPixel(c.dc, x, 0, RGB(x * 10, 0, 0));
    BitBlt(c.dc, 1, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
    const int want[] = {0, 0, 10, 20, 30};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(c.at(x, 0) >> 16, static_cast<uint32_t>(want[x])) << x;
    // A huge destination costs only what the clip lets through.
    HBITMAP face = Coordinates(63, 39);
    HDC m = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(m, face);
    EXPECT_TRUE(StretchBlt(c.dc, 0, 0, 30000, 30000, m, 0, 0, 63, 39, SRCCOPY));
    EXPECT_EQ(c.at(4, 0), 0u);
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(face);
}

TEST(Capture, PngHoldsTheFramebuffer) {
    Canvas c(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) SetPixel(c.dc, x, y, RGB(x * 30, y * 50, (x * y) & 0xFF));
    auto path = std::filesystem::temp_directory_path() / ("gdi_capture_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(gdi::WriteSurfacePng(c.s, path.c_str()));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr));
    ASSERT_EQ(img.width, 7u);
    ASSERT_EQ(img.height, 5u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t* p = &buf[(y * 7 + x) * 3];
            EXPECT_EQ(static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]), c.at(x, y));
        }
    std::filesystem::remove(path);
    EXPECT_FALSE(gdi::WriteSurfacePng(c.s, "/nonexistent-dir/x.png"));
}

TEST(Surface, DrawingGrowsTheDirtyRectangle) {
    Canvas c(20, 20);
    gdi::TakeDirtyRect(c.s);
    MoveTo(c.dc, 2, 3);
    LineTo(c.dc, 5, 3);
    RECT r{10, 12, 14, 15};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT d = gdi::TakeDirtyRect(c.s);
    EXPECT_EQ(d.left, 2);
    EXPECT_EQ(d.top, 3);
    EXPECT_EQ(d.right, 14);
    EXPECT_EQ(d.bottom, 15);
    d = gdi::TakeDirtyRect(c.s);
    EXPECT_EQ(d.right - d.left, 0);
    gdi::ResizeSurface(c.s, 30, 10);
    EXPECT_EQ(c.at(2, 3), 0u);  // kept where old and new overlap
    EXPECT_EQ(c.w(), 30);
}

// A framebuffer gets its pixels only when first drawn on or read: until then it is white to every
// reader, also after a resize, and a drawing on it leaves the rest white.
TEST(Surface, AFramebufferNeverDrawnOnIsWhiteToEveryReader) {
    auto path = std::filesystem::temp_directory_path() / ("gdi_blank_" + std::to_string(getpid()) + ".png");
    struct Reader {
        const char* name;
        // The surface's pixels as the reader sees them, row-major.
        std::vector<uint32_t> (*read)(gdi::Surface* s, HDC dc, const std::filesystem::path& png);
    } readers[] = {
        {"pixels", [](gdi::Surface* s, HDC, const std::filesystem::path&) {
             const uint32_t* p = gdi::SurfacePixels(s);
             return std::vector<uint32_t>(p, p + gdi::SurfaceWidth(s) * gdi::SurfaceHeight(s));
         }},
        {"GetPixel", [](gdi::Surface* s, HDC dc, const std::filesystem::path&) {
             std::vector<uint32_t> out;
             for (int y = 0; y < gdi::SurfaceHeight(s); ++y)
                 for (int x = 0; x < gdi::SurfaceWidth(s); ++x) {
                     COLORREF c = GetPixel(dc, x, y);
                     out.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
                 }
             return out;
         }},
        {"BitBlt", [](gdi::Surface* s, HDC dc, const std::filesystem::path&) {
             Canvas to(gdi::SurfaceWidth(s), gdi::SurfaceHeight(s), 0);
             BitBlt(to.dc, 0, 0, to.w(), to.h(), dc, 0, 0, SRCCOPY);
             const uint32_t* p = gdi::SurfacePixels(to.s);
             return std::vector<uint32_t>(p, p + to.w() * to.h());
         }},
        {"capture", [](gdi::Surface* s, HDC, const std::filesystem::path& png) {
             std::vector<uint32_t> out;
             png_image img{};
             img.version = PNG_IMAGE_VERSION;
             if (!gdi::WriteSurfacePng(s, png.c_str()) || !png_image_begin_read_from_file(&img, png.c_str())) return out;
             img.format = PNG_FORMAT_RGB;
             std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
             if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return out;
             for (size_t i = 0; i + 2 < buf.size(); i += 3) out.push_back((buf[i] << 16) | (buf[i + 1] << 8) | buf[i + 2]);
             return out;
         }},
    };
    for (const Reader& r : readers)
        for (bool resized : {false, true})
            for (bool drawn : {false, true}) {
                gdi::Surface* s = gdi::CreateSurface(6, 4);
                if (resized) gdi::ResizeSurface(s, 9, 5);
                int w = gdi::SurfaceWidth(s), h = gdi::SurfaceHeight(s);
                HDC dc = gdi::CreateSurfaceDC(s, {0, 0}, RECT{0, 0, w, h});
                if (drawn) SetPixel(dc, 1, 2, RGB(0, 0, 0));
                std::vector<uint32_t> want(static_cast<size_t>(w) * h, kWhite);
                if (drawn) want[2 * w + 1] = 0;
                EXPECT_EQ(r.read(s, dc, path), want) << r.name << (resized ? ", resized" : "") << (drawn ? ", drawn" : "");
                gdi::DeleteSurfaceDC(dc);
                gdi::DestroySurface(s);
            }
    std::filesystem::remove(path);
}

}  // namespace
