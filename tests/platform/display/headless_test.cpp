// The headless driver: virtual screen, windows in memory, pointer, clipboard, input through the
// one delivery path.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/driver.h"
#include "platform/gdi/surface.h"
#include "win/gdi.h"

namespace {

// Exercises the headless driver without any desktop: window ids, pointer and clipboard are set and
// read back through the driver, and a brush test checks that GDI drawing knows where a window
// stands on the virtual screen. Input is handed to DeliverInput directly and must come out at the
// one sink in force.
TEST(Headless, WindowsPointerAndClipboardLiveInMemory) {
    auto d = display::MakeHeadlessDriver(640, 480);
    EXPECT_STREQ(d->Name(), "headless");
    EXPECT_EQ(d->ScreenWidth(), 640);
    EXPECT_EQ(d->ScreenHeight(), 480);
    gdi::Surface* s = gdi::CreateSurface(16, 16);
    uint32_t a = d->CreateNative(s, 10, 20, "one"), b = d->CreateNative(s, 0, 0, "two");
    EXPECT_GT(a, 0u);
    EXPECT_NE(a, b);
    d->ShowNative(a, true);
    d->Present(a, RECT{0, 0, 16, 16});
    d->DestroyNative(b);
    d->DestroyNative(b);  // twice is harmless
    d->WarpPointer(100, 200);
    EXPECT_EQ(d->PointerPosition().x, 100);
    EXPECT_EQ(d->PointerPosition().y, 200);
    // A point outside the 640 by 480 screen is pulled to its edge: 5000 becomes 639 and -3 becomes
    // 0.
    d->WarpPointer(5000, -3);
    EXPECT_EQ(d->PointerPosition().x, 639);
    EXPECT_EQ(d->PointerPosition().y, 0);
    d->SetClipboardText("caf\xC3\xA9");
    EXPECT_EQ(d->GetClipboardText(), "caf\xC3\xA9");
    d->DestroyNative(a);
    gdi::DestroySurface(s);
}

TEST(Headless, AWindowsPositionAlignsPatternBrushesToTheScreen) {
    auto d = display::MakeHeadlessDriver(640, 480);
    gdi::Surface* s = gdi::CreateSurface(8, 1);
    uint32_t id = d->CreateNative(s, 100, 50, "w");
    d->MoveNative(id, 203, 50);
    // A pattern of one black pixel in eight, its origin at the window's screen position.
    HBITMAP bm = CreateBitmap(8, 1, 1, 32, nullptr);
    HDC m = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(m, bm);
    RECT all{0, 0, 8, 1};
    FillRect(m, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPixel(m, 0, 0, RGB(0, 0, 0));
    SelectObject(m, old);
    DeleteDC(m);
    HBRUSH br = CreatePatternBrush(bm);
    HDC dc = gdi::CreateSurfaceDC(s, {0, 0}, all);
    // The origin is in screen coordinates. 203 is 3 modulo 8, so counted from the surface's own
    // corner the black pixel would land at x = 3, and with the old window position of 100 at x =
    // 7. Only the moved position, 203, puts it at x = 0.
    SetBrushOrg(dc, 203, 50);
    FillRect(dc, &all, br);
    EXPECT_EQ(gdi::SurfacePixels(s)[0], 0u);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(gdi::SurfacePixels(s)[x], 0xFFFFFFu) << x;
    gdi::DeleteSurfaceDC(dc);
    DeleteObject(br);
    DeleteObject(bm);
    d->DestroyNative(id);
    gdi::DestroySurface(s);
}

TEST(Headless, DeliveredInputReachesTheSink) {
    std::vector<display::InputEvent> got;
    display::SetInputSink([&](const display::InputEvent& e) { got.push_back(e); });
    display::InputEvent e{};
    e.kind = display::InputEvent::Kind::KeyDown;
    e.vkey = 0x0D;
    e.mods = display::kShift;
    display::DeliverInput(e);
    // An empty function takes the sink away, so the reference to got is no longer used.
    display::SetInputSink({});
    display::DeliverInput(e);  // no sink: dropped
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vkey, 0x0D);
    EXPECT_EQ(got[0].mods, display::kShift);
}

}  // namespace
