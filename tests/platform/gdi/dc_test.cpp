// The state a DC hands its device between drawing calls: every change to the DC shows in the next
// drawing call, as it would on a DC that never drew before the change.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/platform/gdi/canvas.h"

namespace {

constexpr int kW = 64, kH = 48;

// Text with a tab, a line, a filled rectangle and more text: one call of each kind that takes
// the DC's state.
void DrawAll(HDC dc) {
    TabbedTextOut(dc, 2, 2, "Ab\tc", 4, 0, nullptr, 2);
    MoveTo(dc, 2, 24);
    LineTo(dc, 60, 24);
    Rectangle(dc, 4, 28, 40, 44);
    TextOut(dc, 30, 30, "Xy", 2);
}

std::vector<uint32_t> Pixels(const Canvas& c) {
    const uint32_t* p = gdi::SurfacePixels(c.s);
    return {p, p + kW * kH};
}

HBITMAP Stripes() {
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC m = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(m, bm);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(m, x, y, x < 3 ? RGB(0, 0, 160) : RGB(255, 255, 255));
    SelectObject(m, old);
    DeleteDC(m);
    return bm;
}

struct Change {
    const char* name;
    std::function<void(HDC)> setup;  // before anything is drawn, on every DC of the case
    std::function<void(HDC)> change;
};

TEST(DrawingState, EachChangeShowsInTheNextDrawingCall) {
    HFONT big = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
    HBRUSH magenta = CreateSolidBrush(RGB(200, 0, 200));
    HBITMAP bm = Stripes();
    HBRUSH stripes = CreatePatternBrush(bm);
    DeleteObject(bm);
    auto none = [](HDC) {};
    const Change cases[] = {
        {"text colour", none, [](HDC dc) { SetTextColor(dc, RGB(255, 0, 0)); }},
        {"background colour", none, [](HDC dc) { SetBkColor(dc, RGB(0, 0, 255)); }},
        {"background mode", none, [](HDC dc) { SetBkMode(dc, TRANSPARENT); }},
        {"font", none, [&](HDC dc) { SelectObject(dc, big); }},
        {"pen", none, [&](HDC dc) { SelectObject(dc, thick); }},
        {"brush", none, [&](HDC dc) { SelectObject(dc, magenta); }},
        {"brush origin", [&](HDC dc) { SelectObject(dc, stripes); }, [](HDC dc) { SetBrushOrg(dc, 2, 0); }},
        {"raster operation", none, [](HDC dc) { SetROP2(dc, R2_NOT); }},
        {"character extra", none, [](HDC dc) { SetTextCharacterExtra(dc, 3); }},
        {"clip rectangle", none, [](HDC dc) { IntersectClipRect(dc, 0, 0, 30, kH); }},
        {"excluded rectangle", none, [](HDC dc) { ExcludeClipRect(dc, 0, 0, 12, kH); }},
        // The pen's width and the character extra are logical units.
        {"map mode", [&](HDC dc) { SelectObject(dc, thick); SetTextCharacterExtra(dc, 4); },
         [](HDC dc) { SetMapMode(dc, MM_LOENGLISH); SetViewportOrg(dc, 0, kH); }},
        {"window origin", none, [](HDC dc) { SetWindowOrg(dc, -5, -3); }},
        {"restored state",
         [&](HDC dc) {
             SaveDC(dc);
             SetTextColor(dc, RGB(255, 0, 0));
             SelectObject(dc, magenta);
             IntersectClipRect(dc, 0, 0, 20, kH);
         },
         [](HDC dc) { RestoreDC(dc, -1); }},
        // The device's own area, changed by the window it draws in rather than by the program.
        {"device area", [](HDC dc) { gdi::SetSurfaceDCGeometry(dc, {0, 0}, RECT{0, 0, 25, kH}); },
         [](HDC dc) { gdi::SetSurfaceDCGeometry(dc, {0, 0}, RECT{0, 0, kW, kH}); }},
    };
    for (const Change& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas drew_before(kW, kH), fresh(kW, kH), unchanged(kW, kH);
        c.setup(drew_before.dc);
        DrawAll(drew_before.dc);
        uint32_t* p = gdi::SurfacePixels(drew_before.s);
        std::fill(p, p + kW * kH, 0xFFFFFF);
        c.change(drew_before.dc);
        DrawAll(drew_before.dc);

        c.setup(fresh.dc);
        c.change(fresh.dc);
        DrawAll(fresh.dc);
        c.setup(unchanged.dc);
        DrawAll(unchanged.dc);

        EXPECT_EQ(Pixels(drew_before), Pixels(fresh));
        EXPECT_NE(Pixels(fresh), Pixels(unchanged)) << "the change draws nothing different";
        for (Canvas* k : {&drew_before, &fresh, &unchanged}) {
            SelectObject(k->dc, GetStockObject(SYSTEM_FONT));
            SelectObject(k->dc, GetStockObject(BLACK_PEN));
            SelectObject(k->dc, GetStockObject(WHITE_BRUSH));
        }
    }
    DeleteObject(big);
    DeleteObject(thick);
    DeleteObject(magenta);
    DeleteObject(stripes);
}

}  // namespace
