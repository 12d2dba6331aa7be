// What the environment asks of the display (WIN_DISPLAY, WIN_SCREEN), checked, and which desktop
// a process's windows appear on. Free of SDL and of the layer, so that `win` checks the settings
// before it starts a program.
#pragma once

#include <optional>
#include <string>

namespace display {

enum class Wanted {
    Desktop,   // WIN_DISPLAY unset: the desktop, and an error when there is none
    Sdl,       // WIN_DISPLAY=sdl: the same, said explicitly
    Headless,  // WIN_DISPLAY=headless: windows in memory only
};

struct Settings {
    Wanted wanted = Wanted::Desktop;
    int width = 1024, height = 768;  // the headless screen
};

// Reads WIN_DISPLAY (sdl, headless, any letter case; unset or empty for the desktop) and
// WIN_SCREEN (WxH, each 64 to 16384). Any other value: nullopt, and what is wrong in *error.
std::optional<Settings> ReadSettings(std::string* error);

// The display this process's windows are on, the same for every process on it: "headless",
// "x11:HOST:N" from DISPLAY (":0", ":0.0" and "unix:0" are one display), "wayland:NAME", or ""
// when the environment names none.
std::string DisplayKey();

// Why no desktop could be opened and what to do, for standard error; `detail` is the desktop's
// own reason, when it gave one.
std::string NoDesktopMessage(const std::string& detail);

}  // namespace display
