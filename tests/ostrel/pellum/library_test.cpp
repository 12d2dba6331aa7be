// PELLUM.DLL as the program loads it: the pattern and every face, read back through GDI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

namespace {

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib_ = LoadLibrary("PELLUM.DLL");
        ASSERT_GE(lib_, 32);
        hdc_ = CreateCompatibleDC(0);
    }
    void TearDown() override
    {
        DeleteDC(hdc_);
        if (lib_ >= 32)
            FreeLibrary(lib_);
    }
    HINSTANCE lib_ = 0;
    HDC hdc_ = 0;
};

TEST_F(Library, PatternIsGreyWithWhiteAtEvenRowsAndColumns)
{
    HBITMAP bmp = LoadBitmap(lib_, "chkbmp");  // names ignore letter case
    ASSERT_NE(bmp, 0);
    BITMAP bm;
    ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 8);
    HBITMAP old = (HBITMAP)SelectObject(hdc_, bmp);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(GetPixel(hdc_, x, y), x % 2 == 0 && y % 2 == 0 ? RGB(255, 255, 255) : RGB(192, 192, 192))
                << x << "," << y;
    SelectObject(hdc_, old);
    DeleteObject(bmp);
}

// The face's pixels as the .bmp file in the source tree holds them (4-bit, bottom-up).
COLORREF FilePixel(const std::string& data, int x, int y)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    // The low two bytes of the height are enough for 39. The width is taken as 63, so a row is 252
    // bits padded to 32 bytes.
    int h = p[22] | p[23] << 8;
    int stride = ((63 * 4 + 31) / 32) * 4;
    // The top row is stored last: y = 0 starts at byte 118 + 38 * 32 = 1334.
    unsigned char b = p[118 + (h - 1 - y) * stride + x / 2];
    int idx = x % 2 ? b & 15 : b >> 4;
    const unsigned char* q = p + 54 + idx * 4;
    return RGB(q[2], q[1], q[0]);
}

TEST_F(Library, EveryFaceLoadsByItsIdWithTheFilesPixels)
{
    for (int id : {1, 2, 3, 5, 8})
        for (int state = 0; state < 4; state++) {
            // The state picks the hundreds: id 5 in state 2 is face 205.
            int face = id + 100 * state;
            HBITMAP bmp = LoadBitmap(lib_, MAKEINTRESOURCE(face));
            ASSERT_NE(bmp, 0) << face;
            BITMAP bm;
            GetObject(bmp, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, 63);
            EXPECT_EQ(bm.bmHeight, 39);
            std::ifstream in(std::string(std::getenv("OST_SOURCE_DIR")) + "/ostrel/pellum/bitmaps/face" +
                                 std::to_string(face) + ".bmp",
                             std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            std::string data = s.str();
            // The smallest size that passes is 118 + 32 * 39 = 1366 bytes, a whole face. FilePixel
            // checks no bounds and relies on this.
            ASSERT_GT(data.size(), 118u + 32 * 39 - 1);
            HBITMAP old = (HBITMAP)SelectObject(hdc_, bmp);
            // Wrong pixels are counted, so a bad face gives one failure instead of thousands.
            int wrong = 0;
            for (int y = 0; y < 39; y++)
                for (int x = 0; x < 63; x++)
                    wrong += GetPixel(hdc_, x, y) != FilePixel(data, x, y);
            EXPECT_EQ(wrong, 0) << face;
            SelectObject(hdc_, old);
            DeleteObject(bmp);
        }
    // 4 is an id without faces, and 401 would be a fifth state of id 1; neither may load.
    EXPECT_EQ(LoadBitmap(lib_, MAKEINTRESOURCE(4)), 0);
    EXPECT_EQ(LoadBitmap(lib_, MAKEINTRESOURCE(401)), 0);
}

}  // namespace
