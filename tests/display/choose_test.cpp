// Choosing the process's driver: without a desktop the headless one, sized by WIN_SCREEN, said
// once on standard error; the screen size reaches GDI.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/driver.h"
#include "win/gdi.h"
#include "win/kernel.h"

TEST(Choose, NoDesktopFallsBackToHeadlessAndSaysSoOnce) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("WIN_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("WIN_SCREEN", "800x600", 1);
    testing::internal::CaptureStderr();
    display::Driver& d = display::Current();
    display::Current();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(d.Name(), "headless");
    EXPECT_EQ(d.ScreenWidth(), 800);
    EXPECT_EQ(d.ScreenHeight(), 600);
    EXPECT_NE(err.find("headless"), std::string::npos) << err;
    EXPECT_EQ(err.find("headless"), err.rfind("headless")) << err;
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
    DeleteDC(dc);
    MessageBeep(0);  // reaches the driver's beep, which has nothing to play
}
