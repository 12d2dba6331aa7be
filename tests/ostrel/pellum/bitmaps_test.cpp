// The library's bitmap files: their format, the pattern, the state conventions of the faces, and
// that they are what the generator draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the bitmap files as bytes, without GDI. Decode checks a file's headers, palette and size
// and returns its colour indices, and the tests judge the pictures by those indices; the names
// here are positions in the palette that Decode compares. The last test runs the generator into a
// temporary directory and compares its output with the checked-in files byte for byte. The
// checked-in files are found through OST_SOURCE_DIR, which must be set.
enum { Black = 0, DarkGrey = 7, LightGrey = 8, White = 15 };

std::string ReadAll(const fs::path& p)
{
    // Binary mode keeps line-end translation away from the bytes. A file that cannot be opened
    // gives an empty string, which Decode rejects by its size.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t U32(const std::string& s, size_t at)
{
    // Least significant byte first. Each char passes through uint8_t, or a value above 127 would
    // be sign-extended into the higher bytes; the top byte is made unsigned before the shift
    // because it might not fit an int.
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t U16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

struct Dib {
    int w = 0, h = 0;
    std::vector<int> px;  // colour indices, top row first
    // There is no range check. A file that Decode rejects comes back with width 0 and no pixels,
    // so callers must assert the size before they read.
    int At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Checks the exact layout and decodes the pixels.
Dib Decode(const fs::path& file)
{
    std::string s = ReadAll(file);
    Dib d;
    // 118 is 14 bytes of file header, 40 of info header and 16 palette entries of 4 bytes. An
    // ASSERT cannot be used in a function that returns a value, hence the check followed by a
    // plain return.
    EXPECT_GE(s.size(), 118u) << file;
    if (s.size() < 118)
        return d;
    EXPECT_EQ(s.substr(0, 2), "BM");
    EXPECT_EQ(U32(s, 2), s.size());
    EXPECT_EQ(U32(s, 10), 14u + 40 + 64);
    EXPECT_EQ(U32(s, 14), 40u);  // BITMAPINFOHEADER
    d.w = int(U32(s, 18));
    d.h = int(U32(s, 22));  // positive: rows bottom-up
    EXPECT_EQ(U16(s, 26), 1);
    EXPECT_EQ(U16(s, 28), 4);
    EXPECT_EQ(U32(s, 30), 0u);  // no compression
    // The table lists red, green, blue, while the file stores blue first; that is why red is read
    // at q + 2.
    static const uint8_t table[16][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
        {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; i++) {
        size_t q = 54 + size_t(i) * 4;
        EXPECT_EQ(uint8_t(s[q + 2]), table[i][0]) << "colour " << i;
        EXPECT_EQ(uint8_t(s[q + 1]), table[i][1]) << "colour " << i;
        EXPECT_EQ(uint8_t(s[q]), table[i][2]) << "colour " << i;
    }
    // Rows are padded to whole groups of four bytes. A width of 63 needs 252 bits, rounded up to
    // 256, so 32 bytes; a face is then 118 + 32 * 39 = 1366 bytes long.
    size_t stride = size_t((d.w * 4 + 31) / 32 * 4);
    EXPECT_EQ(s.size(), 118 + stride * size_t(d.h)) << file;
    // Leaves before the loop below could read past the end of a short file.
    if (s.size() != 118 + stride * size_t(d.h))
        return Dib{};
    for (int y = 0; y < d.h; y++) {
        // The file begins with the bottom row: for a height of 39, y = 0 is read from file row 38.
        size_t row = 118 + stride * size_t(d.h - 1 - y);
        for (int x = 0; x < d.w; x++) {
            uint8_t b = uint8_t(s[row + size_t(x / 2)]);
            // Two pixels share a byte, the left one in the high half: x = 0 takes b >> 4 and x = 1
            // takes b & 15.
            d.px.push_back(x % 2 ? b & 15 : b >> 4);
        }
    }
    return d;
}

fs::path Bitmaps() { return fs::path(std::getenv("OST_SOURCE_DIR")) / "ostrel" / "pellum" / "bitmaps"; }

// The button ids that have faces. Each has four files, 100 apart: id 5 has 5 (normal), 105
// (focused), 205 (pressed) and 305 (disabled).
const int kSets[] = {1, 2, 3, 5, 8};

TEST(PellumBitmaps, PatternIsGreyWithWhiteAtEvenRowsAndColumns)
{
    Dib d = Decode(Bitmaps() / "chkbmp.bmp");
    ASSERT_EQ(d.w, 8);
    ASSERT_EQ(d.h, 8);
    int whites = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            EXPECT_EQ(d.At(x, y), x % 2 == 0 && y % 2 == 0 ? White : LightGrey) << x << "," << y;
            whites += d.At(x, y) == White;
        }
    // Four even rows times four even columns.
    EXPECT_EQ(whites, 16);
}

TEST(PellumBitmaps, FacesFollowTheStateConventions)
{
    for (int id : kSets) {
        Dib normal = Decode(Bitmaps() / ("face" + std::to_string(id) + ".bmp"));
        Dib focused = Decode(Bitmaps() / ("face" + std::to_string(id + 100) + ".bmp"));
        Dib pressed = Decode(Bitmaps() / ("face" + std::to_string(id + 200) + ".bmp"));
        Dib disabled = Decode(Bitmaps() / ("face" + std::to_string(id + 300) + ".bmp"));
        for (const Dib* d : {&normal, &focused, &pressed, &disabled}) {
            // The size is asserted first because the checks below use fixed coordinates.
            ASSERT_EQ(d->w, 63) << id;
            ASSERT_EQ(d->h, 39) << id;
            for (int x = 0; x < 63; x++)
                ASSERT_TRUE(d->At(x, 0) == Black && d->At(x, 38) == Black) << id << " outline x " << x;
            for (int y = 0; y < 39; y++)
                ASSERT_TRUE(d->At(0, y) == Black && d->At(62, y) == Black) << id << " outline y " << y;
        }
        // Raised: white top-left, dark grey bottom-right, two pixels deep; pressed: dark grey
        // top-left and no white anywhere on the border.
        for (const Dib* d : {&normal, &focused, &disabled})
            for (int k = 1; k <= 2; k++) {
                // Samples the middle of each side just inside the black outline: rows 1 and 2 at
                // the top, 37 and 36 at the bottom, columns 1 and 2 at the left, 61 and 60 at the
                // right.
                EXPECT_EQ(d->At(30, k), White) << id;
                EXPECT_EQ(d->At(k, 19), White) << id;
                EXPECT_EQ(d->At(30, 38 - k), DarkGrey) << id;
                EXPECT_EQ(d->At(62 - k, 19), DarkGrey) << id;
            }
        for (int k = 1; k <= 2; k++) {
            EXPECT_EQ(pressed.At(30, k), DarkGrey) << id;
            EXPECT_EQ(pressed.At(k, 19), DarkGrey) << id;
            for (int x = 1; x < 62; x++)
                EXPECT_NE(pressed.At(x, 38 - k), White) << id;
            for (int y = 1; y < 38; y++)
                EXPECT_NE(pressed.At(62 - k, y), White) << id;
        }
        // The caption is black on the normal face; focused adds only black (the dotted mark).
        int caption = 0, mark = 0;
        for (size_t i = 0; i < normal.px.size(); i++) {
            caption += normal.px[i] == Black;
            if (focused.px[i] != normal.px[i]) {
                EXPECT_EQ(focused.px[i], Black) << id;
                // The mark may only cover light grey background, so it cannot run through the
                // caption or the symbol.
                EXPECT_EQ(normal.px[i], LightGrey) << id;
                mark++;
            }
        }
        // The outline has 200 black pixels, as the corners belong to two sides. More than 2 * 102
        // + 20 = 224 therefore leaves at least 25 inside it for the caption.
        EXPECT_GT(caption, 2 * (63 + 39) + 20) << id;
        EXPECT_GT(mark, 20) << id;
        // Pressed moves the symbol and caption; disabled draws them in white and greys only.
        EXPECT_NE(pressed.px, focused.px) << id;
        std::set<int> inside;
        for (int y = 1; y < 38; y++)
            for (int x = 1; x < 62; x++)
                inside.insert(disabled.At(x, y));
        // Equality works both ways: black or a colour inside the outline fails, and so does the
        // absence of one of the three.
        EXPECT_EQ(inside, (std::set<int>{DarkGrey, LightGrey, White})) << id;
        // The normal face has a coloured symbol.
        bool coloured = false;
        for (int p : normal.px)
            coloured |= p != Black && p != DarkGrey && p != LightGrey && p != White;
        EXPECT_TRUE(coloured) << id;
    }
}

TEST(PellumBitmaps, CheckedInFilesAreWhatTheGeneratorDraws)
{
    char tmpl[] = "/tmp/facegen-XXXXXX";
    // mkdtemp writes the final name into tmpl, so it has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path out = tmpl;
    std::string cmd = std::string(OST_FACEGEN) + " " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        EXPECT_EQ(ReadAll(e.path()), ReadAll(Bitmaps() / e.path().filename())) << e.path().filename();
        n++;
    }
    // The loop finds files that differ, the count finds ones that were not generated: one pattern
    // and four faces for each of five ids make 21.
    EXPECT_EQ(n, 1u + 4 * std::size(kSets));
    fs::remove_all(out);
}

}  // namespace
