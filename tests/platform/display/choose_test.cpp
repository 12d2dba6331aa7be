// Choosing the process's driver: headless only when asked for, sized by WIN_SCREEN; without a
// desktop, or with settings that mean nothing, the process ends with a message that says what
// to do. The settings and the key of the display a process is on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display/driver.h"
#include "platform/display/settings.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

// Checks how environment variables decide the process's display driver. The death tests let
// display::Current end a child process and compare its exit status and message; the Choose test
// then makes the choice in the test process itself. The Settings tests call ReadSettings and
// DisplayKey directly, with no driver in between. The environment is shared by the whole process,
// so each test sets or removes the variables it depends on before it calls, and a null value in a
// table means the variable is unset, as distinct from empty.
void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

// Removes what would lead SDL to a desktop or to a particular video driver, so the result does not
// depend on the session the tests run in.
void NoDesktop() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

// Death tests first: they need a process that has not chosen its driver yet.
TEST(ChooseDeathTest, NoDesktopEndsTheProgramWithAdvice) {
    NoDesktop();
    unsetenv("WIN_DISPLAY");
    unsetenv("WIN_SCREEN");
    // The call runs in a child process, so its exit ends the child alone and this process still
    // has no driver for the next case. Status 1 stands for a desktop that cannot be opened. The
    // pattern is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(display::Current(), testing::ExitedWithCode(1),
                "no desktop can be opened \\(DISPLAY is not set\\).*Set DISPLAY.*WIN_DISPLAY=headless");
    // Asking for sdl by name must end the same way and not fall back to the headless driver.
    setenv("WIN_DISPLAY", "sdl", 1);
    EXPECT_EXIT(display::Current(), testing::ExitedWithCode(1), "no desktop can be opened");
    // a display that is named but cannot be reached
    setenv("DISPLAY", ":9999", 1);
    EXPECT_EXIT(display::Current(), testing::ExitedWithCode(1), "no desktop can be opened on DISPLAY=:9999.*WIN_DISPLAY=headless");
    unsetenv("DISPLAY");
}

TEST(ChooseDeathTest, SettingsThatMeanNothingEndTheProgram) {
    NoDesktop();
    // says is matched as a regular expression against what the child writes to standard error.
    struct Case {
        const char* display;
        const char* screen;
        const char* says;
    } cases[] = {
        {"x11", nullptr, "WIN_DISPLAY=x11 is not a display"},
        {"headles", nullptr, "WIN_DISPLAY=headles is not a display"},
        {"headless", "800", "WIN_SCREEN=800 is not a screen size"},
        {"headless", "10x10", "WIN_SCREEN=10x10 is not a screen size"},
    };
    for (const Case& c : cases) {
        Set("WIN_DISPLAY", c.display);
        Set("WIN_SCREEN", c.screen);
        // Status 2 sets a meaningless setting apart from the status 1 of a desktop that cannot be
        // opened. 10x10 is well formed and still refused, because it is too small.
        EXPECT_EXIT(display::Current(), testing::ExitedWithCode(2), c.says) << c.display;
    }
    unsetenv("WIN_DISPLAY");
    unsetenv("WIN_SCREEN");
}

TEST(Choose, HeadlessWhenAskedSizedByTheScreenSetting) {
    NoDesktop();
    setenv("WIN_DISPLAY", "headless", 1);
    setenv("WIN_SCREEN", "800x600", 1);
    testing::internal::CaptureStderr();
    // Both settings must be in place before this call, since the driver is chosen once and kept:
    // the second call below has to return the same object.
    display::Driver& d = display::Current();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(d.Name(), "headless");
    EXPECT_EQ(&display::Current(), &d);
    EXPECT_EQ(d.ScreenWidth(), 800);
    EXPECT_EQ(d.ScreenHeight(), 600);
    EXPECT_EQ(err, "");  // asked for: nothing to say
    // A memory DC made for the screen reports the screen's size, so GDI and the driver must agree
    // on 800 by 600.
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
    DeleteDC(dc);
    MessageBeep(0);  // reaches the driver's beep, which has nothing to play
}

TEST(Settings, DisplayAndScreenValues) {
    // Rows with ok false leave out the last fields, which the loop then does not read. The rows
    // mark the edges: a width of 64 and a height of 16384 are taken, 63 and 16385 refused. Names
    // are compared without regard to case, but a trailing blank is not trimmed. Unset and empty
    // both give the desktop at 1024 by 768.
    struct Case {
        const char* display;
        const char* screen;
        bool ok;
        display::Wanted wanted;
        int w, h;
    } cases[] = {
        {nullptr, nullptr, true, display::Wanted::Desktop, 1024, 768},
        {"", "", true, display::Wanted::Desktop, 1024, 768},
        {"sdl", nullptr, true, display::Wanted::Sdl, 1024, 768},
        {"SDL", nullptr, true, display::Wanted::Sdl, 1024, 768},
        {"Headless", "640x480", true, display::Wanted::Headless, 640, 480},
        {"headless", "64X16384", true, display::Wanted::Headless, 64, 16384},
        {"x11", nullptr, false},
        {"headless ", nullptr, false},
        {"headless", "63x480", false},
        {"headless", "640x16385", false},
        {"headless", "640x", false},
        {"headless", "x480", false},
        {"headless", "640*480", false},
        {"headless", " 640x480", false},
        {"headless", "+640x480", false},
        {"headless", "640x480x", false},
        {"headless", "99999999999x480", false},
    };
    for (const Case& c : cases) {
        Set("WIN_DISPLAY", c.display);
        Set("WIN_SCREEN", c.screen);
        std::string why;
        auto s = display::ReadSettings(&why);
        // A std::string must not be built from a null pointer, so unset values get a text of their
        // own.
        std::string label = std::string(c.display ? c.display : "(unset)") + " / " + (c.screen ? c.screen : "(unset)");
        ASSERT_EQ(s.has_value(), c.ok) << label;
        if (!s) {
            EXPECT_FALSE(why.empty()) << label;
            continue;
        }
        EXPECT_EQ(s->wanted, c.wanted) << label;
        EXPECT_EQ(s->width, c.w) << label;
        EXPECT_EQ(s->height, c.h) << label;
    }
    unsetenv("WIN_DISPLAY");
    unsetenv("WIN_SCREEN");
}

TEST(Settings, OneKeyPerDisplay) {
    // The screen number after the dot is dropped and the host "unix" counts as local, so ":0",
    // ":0.0" and "unix:0.1" share the key "x11::0", while "host:1.2" gives "x11:host:1". DISPLAY
    // goes before WAYLAND_DISPLAY, headless ignores both, and with nothing set the key is empty.
    struct Case {
        const char* win_display;
        const char* x;
        const char* wayland;
        const char* key;
    } cases[] = {
        {nullptr, ":0", nullptr, "x11::0"},
        {"sdl", ":0.0", nullptr, "x11::0"},
        {nullptr, "unix:0.1", nullptr, "x11::0"},
        {nullptr, ":1", nullptr, "x11::1"},
        {nullptr, "host:1.2", "wayland-0", "x11:host:1"},
        {nullptr, nullptr, "wayland-0", "wayland:wayland-0"},
        {"headless", ":0", nullptr, "headless"},
        {"HEADLESS", nullptr, nullptr, "headless"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        Set("WIN_DISPLAY", c.win_display);
        Set("DISPLAY", c.x);
        Set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(display::DisplayKey(), c.key) << (c.x ? c.x : "") << " " << (c.wayland ? c.wayland : "");
    }
    unsetenv("WIN_DISPLAY");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}
