// The display settings of the environment and the key of the desktop a process is on.
#include "platform/display/settings.h"

#include <cstdlib>
#include <strings.h>

namespace display {
namespace {

constexpr int kMinSide = 64, kMaxSide = 16384;

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Digits from *p, at most five of them; -1 when there are none or more.
int Side(const char*& p) {
    int n = 0, digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (++digits > 5) return -1;
        else n = n * 10 + (*p - '0');
    return digits ? n : -1;
}

// "WxH" with both sides in range, and nothing else.
bool ParseScreen(const char* v, int* w, int* h) {
    int a = Side(v);
    if (*v != 'x' && *v != 'X') return false;
    int b = Side(++v);
    if (*v || a < kMinSide || b < kMinSide || a > kMaxSide || b > kMaxSide) return false;
    *w = a;
    *h = b;
    return true;
}

// DISPLAY=[HOST]:N[.SCREEN]: the server is HOST and N; a local HOST is spelt "" or "unix".
std::string X11Key(const std::string& display) {
    size_t colon = display.rfind(':');
    if (colon == std::string::npos) return "x11:" + display;
    std::string host = display.substr(0, colon), number = display.substr(colon + 1);
    if (host == "unix") host.clear();
    if (size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);
    return "x11:" + host + ":" + number;
}

}  // namespace

std::optional<Settings> ReadSettings(std::string* error) {
    Settings s;
    if (const char* d = Env("WIN_DISPLAY")) {
        if (strcasecmp(d, "sdl") == 0) {
            s.wanted = Wanted::Sdl;
        } else if (strcasecmp(d, "headless") == 0) {
            s.wanted = Wanted::Headless;
        } else {
            if (error) *error = std::string("WIN_DISPLAY=") + d + " is not a display: use sdl (the desktop) or headless";
            return std::nullopt;
        }
    }
    if (const char* v = Env("WIN_SCREEN")) {
        if (!ParseScreen(v, &s.width, &s.height)) {
            if (error)
                *error = std::string("WIN_SCREEN=") + v + " is not a screen size: use WIDTHxHEIGHT, each 64 to 16384, "
                         "such as 1024x768";
            return std::nullopt;
        }
    }
    return s;
}

std::string DisplayKey() {
    const char* d = Env("WIN_DISPLAY");
    if (d && strcasecmp(d, "headless") == 0) return "headless";
    if (const char* x = Env("DISPLAY")) return X11Key(x);
    if (const char* w = Env("WAYLAND_DISPLAY")) return std::string("wayland:") + w;
    return "";
}

std::string NoDesktopMessage(const std::string& detail) {
    std::string where;
    if (const char* x = Env("DISPLAY")) where = std::string("on DISPLAY=") + x;
    else if (const char* w = Env("WAYLAND_DISPLAY")) where = std::string("on WAYLAND_DISPLAY=") + w;
    else where = "(DISPLAY is not set)";
    std::string text = "no desktop can be opened " + where;
    if (!detail.empty()) text += ": " + detail;
    return text + ". Set DISPLAY to the X display to show the windows on, or WIN_DISPLAY=headless to run without a screen.";
}

}  // namespace display
