// Frames drawn through a memory device context, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostrel/look/framegeom.h"

namespace {

constexpr COLORREF kShadow = RGB(16, 17, 18), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0),
                   kBack = RGB(0, 0, 255);

// Draws painter `frame` for a client area of cw x ch into a bitmap with a two-pixel margin and
// returns the picture as characters: W white, S shadow, K black, . untouched.
std::vector<std::string> Draw(int frame, int cw, int ch, int ww, int wh, int* objectsLeft)
{
    int w = std::max(cw, ww) + 6, h = std::max(ch, wh) + 6;
    HDC hdc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateBitmap(w, h, 1, 32, nullptr);
    HBITMAP old = (HBITMAP)SelectObject(hdc, bmp);
    HBRUSH br = CreateSolidBrush(kBack);
    RECT rc = {0, 0, w, h};
    FillRect(hdc, &rc, br);
    DeleteObject(br);
    SetViewportOrg(hdc, 3, 3);
    FRAME f;
    MAKEFRAME(&f, frame, cw, ch, ww, wh);
    HGDIOBJ pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, pen);
    int objects = GdiObjectCount();
    DRAWFRAMELINES(hdc, &f, kShadow);
    *objectsLeft = GdiObjectCount() - objects;
    EXPECT_EQ(SelectObject(hdc, pen), pen) << "the context's pen is selected back";
    SetViewportOrg(hdc, 0, 0);
    std::vector<std::string> out;
    for (int y = 0; y < h; y++) {
        std::string row;
        for (int x = 0; x < w; x++) {
            COLORREF c = GetPixel(hdc, x, y);
            row += c == kWhite ? 'W' : c == kShadow ? 'S' : c == kBlack ? 'K' : c == kBack ? '.' : '?';
        }
        out.push_back(row);
    }
    SelectObject(hdc, old);
    DeleteObject(bmp);
    DeleteDC(hdc);
    return out;
}

TEST(FramePixels, RaisedEdge4x3)
{
    int left = -1;
    std::vector<std::string> want = {
        "..........", "..........", "..........",
        "...WWWS...",
        "...W..S...",
        "...WSSS...",
        "..........", "..........", "..........",
    };
    EXPECT_EQ(Draw(FRAME_RAISEDEDGE, 4, 3, 0, 0, &left), want);
    EXPECT_EQ(left, 0) << "the shadow pen is deleted";
}

TEST(FramePixels, SunkenFramesAndListBox)
{
    struct Case {
        int frame, cw, ch, ww, wh;
        std::vector<std::string> want;
    } cases[] = {
        // Two rings; the bottom-left corners stay shadow, the top-right ones are white.
        {FRAME_SUNKEN, 4, 3, 0, 0,
         {"..........",
          "..........",
          "..SSSSSW..",
          "..SSSSWW..",
          "..SS..WW..",
          "..SSWWWW..",
          "..SWWWWW..",
          "..........",
          ".........."}},
        {FRAME_SUNKENEDGE, 4, 3, 0, 0,
         {"..........", "..........", "..........",
          "...SSSW...",
          "...S..W...",
          "...SWWW...",
          "..........", "..........", ".........."}},
        // A list box with a scroll bar: the window is four pixels wider than its client area.
        {FRAME_LISTBOX, 4, 3, 8, 5,
         {"..............",
          ".SSSSSSSSSS...",
          ".SSSSSSK..WW..",
          ".SS....K..WW..",
          ".SS....K..WW..",
          ".SS....K..WW..",
          ".SSWWWWW..WW..",
          ".SWWWWWWWWWW..",
          "..............",
          "..............",
          ".............."}},
    };
    for (const auto& c : cases) {
        int left = -1;
        EXPECT_EQ(Draw(c.frame, c.cw, c.ch, c.ww, c.wh, &left), c.want) << "frame " << c.frame;
        EXPECT_EQ(left, 0);
    }
}

}  // namespace
