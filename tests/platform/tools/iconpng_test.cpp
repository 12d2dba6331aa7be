// The icon tool run as the build runs it: an icon of a resource script as a PNG, enlarged by whole
// pixels, clear where the icon's mask is set; sizes and names it cannot serve fail with a reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/rgba.h"

namespace {

// Runs the icon tool as a child process on an icon built in memory and checks its exit status, its
// messages and the PNG it writes. For each test the fixture creates a new directory with the icon
// and a script that names it twice; Run starts the tool there, and Out gives the path of the
// picture. Expected pixels are computed from the same layout that EightByEightIco draws.
struct Outcome {
    int status;
    std::string output;
};

// Appends the low byte first, as icon files require: 0x1234 becomes 34 12. Put32 builds on this
// with the low half first.
void Put16(std::string& s, unsigned v) { s += char(v & 0xff), s += char(v >> 8); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xffff), Put16(s, v >> 16); }

// An 8 by 8 icon of 16 colours: index 9 (red) in the top-left quarter, 12 (blue) in the bottom-right
// one, black elsewhere; the mask clears the rightmost column.
std::string EightByEightIco() {
    const uint8_t palette[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0}, {128, 128, 0}, {0, 0, 128},  {128, 0, 128},
                                    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::string image;
    // The bitmap header gives a height of 16 for an 8-pixel icon because it counts the colour rows
    // and the mask rows together.
    Put32(image, 40), Put32(image, 8), Put32(image, 16), Put16(image, 1), Put16(image, 4);
    for (int i = 0; i < 6; ++i) Put32(image, 0);
    // The table lists red, green, blue, but the file stores blue, green, red and a zero byte.
    for (auto& c : palette) image += char(c[2]), image += char(c[1]), image += char(c[0]), image += char(0);
    for (int row = 7; row >= 0; --row)  // bottom-up
        for (int x = 0; x < 8; x += 2) {
            auto index = [&](int col) { return row < 4 && col < 4 ? 9 : row >= 4 && col >= 4 ? 12 : 0; };
            // Two pixels share a byte, the left one in the high half: row 0 at x = 2 gives 0x99
            // and row 7 at x = 4 gives 0xCC. Eight pixels fill 4 bytes, so these rows need no
            // padding.
            image += char(index(x) << 4 | index(x + 1));
        }
    // The mask has one bit per pixel with the leftmost in the highest bit, so 0x01 marks column 7.
    // Three zero bytes fill the row to the required 4.
    for (int row = 0; row < 8; ++row) image += char(0x01), image += std::string(3, '\0');
    std::string ico;
    Put16(ico, 0), Put16(ico, 1), Put16(ico, 1);
    ico += char(8), ico += char(8), ico += char(16), ico += char(0);
    // The picture starts at byte 22, after the 6-byte file header and this one 16-byte directory
    // entry.
    Put16(ico, 1), Put16(ico, 4), Put32(ico, static_cast<uint32_t>(image.size())), Put32(ico, 22);
    return ico + image;
}

class IconTool : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ost-iconpng-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ + "/eight.ico", std::ios::binary) << EightByEightIco();
        std::ofstream(dir_ + "/app.rc") << "// two icons\nOTHER ICON \"eight.ico\"\nAppIcon ICON \"eight.ico\"\n";
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }
    // Standard error is merged into the output so that the tool's reasons can be checked. The
    // output is read to its end before pclose collects the status, and a tool killed by a signal
    // gives -1.
    Outcome Run(const std::string& name, const std::string& size) {
        std::string cmd = std::string("'") + OST_ICONPNG_PATH + "' '" + dir_ + "/app.rc' '" + name + "' '" + size + "' '" +
                          dir_ + "/out.png' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int st = pclose(p);
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
    }
    std::string Out() const { return dir_ + "/out.png"; }
    std::string dir_;
};

TEST_F(IconTool, DrawsTheNamedIconEnlargedByWholePixels) {
    for (int size : {8, 24}) {
        SCOPED_TRACE(size);
        Outcome r = Run("appicon", std::to_string(size));  // the name's letter case ignored
        ASSERT_EQ(r.status, 0) << r.output;
        ost::test::RgbaPicture png;
        ASSERT_TRUE(ost::test::ReadRgbaPng(Out(), png));
        ASSERT_EQ(png.width, size);
        ASSERT_EQ(png.height, size);
        int f = size / 8;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int ix = x / f, iy = y / f;
                // Colours are written as red, green, blue, alpha. The masked column is tested
                // first because it also crosses the blue quarter: at size 24, pixel (22, 15) maps
                // to (7, 5) and must be clear, while (13, 13) maps to (4, 4) and is blue.
                uint32_t want = ix == 7 ? 0x00000000 : iy < 4 && ix < 4 ? 0xFF0000FF : iy >= 4 && ix >= 4 ? 0x0000FFFF : 0x000000FF;
                ASSERT_EQ(png.At(x, y), want) << "at " << x << "," << y;
            }
    }
}

TEST_F(IconTool, RefusesWhatItCannotDraw) {
    struct Case {
        const char* name;
        const char* size;
        const char* says;
    } cases[] = {
        {"AppIcon", "12", "12 is not a whole multiple of the icon's 8x8 pixels"},
        {"AppIcon", "0", "not a size: 0"},
        {"AppIcon", "32px", "not a size: 32px"},
        {"Missing", "32", "has no icon Missing"},
    };
    for (const Case& c : cases) {
        Outcome r = Run(c.name, c.size);
        EXPECT_EQ(r.status, 1) << c.size;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // The directory is new for this test and no case here succeeds, so a picture found at this
        // path would come from a refused run.
        EXPECT_FALSE(std::ifstream(Out()).good()) << "nothing written for " << c.name << " " << c.size;
    }
}

}  // namespace
