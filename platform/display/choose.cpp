// Which display driver this process uses, and the input sink every driver feeds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "display/driver.h"
#include "gdi/surface.h"
#include "kernel/services.h"

namespace display {
namespace {

InputSink& Sink() {
    static InputSink* s = new InputSink;
    return *s;
}

// WIN_SCREEN=WxH sizes the virtual screen; anything unreadable keeps 1024x768.
void VirtualScreen(int& w, int& h) {
    w = 1024;
    h = 768;
    const char* v = std::getenv("WIN_SCREEN");
    int a = 0, b = 0;
    char extra = 0;
    if (v && std::sscanf(v, "%dx%d%c", &a, &b, &extra) == 2 && a >= 64 && b >= 64 && a <= 16384 && b <= 16384) {
        w = a;
        h = b;
    }
}

std::unique_ptr<Driver> Choose() {
    const char* want = std::getenv("WIN_DISPLAY");
    int w, h;
    VirtualScreen(w, h);
    if (want && std::strcmp(want, "headless") == 0) return MakeHeadlessDriver(w, h);
    if (auto sdl = MakeSdlDriver()) return sdl;
    if (want && std::strcmp(want, "sdl") == 0)
        std::fprintf(stderr, "win: WIN_DISPLAY=sdl but no desktop can be opened; using the headless display\n");
    else
        std::fprintf(stderr, "win: no desktop available; using the headless display (%dx%d)\n", w, h);
    return MakeHeadlessDriver(w, h);
}

}  // namespace

Driver& Current() {
    static Driver* current = [] {
        Driver* d = Choose().release();  // lives for the whole process
        gdi::SetScreenSize(d->ScreenWidth(), d->ScreenHeight());
        kernel::SetBeepHandler([](UINT) { Current().Beep(); });
        return d;
    }();
    return *current;
}

void SetInputSink(InputSink sink) { Sink() = std::move(sink); }

void DeliverInput(const InputEvent& e) {
    InputSink sink = Sink();  // a copy: the sink may replace itself while handling
    if (sink) sink(e);
}

}  // namespace display
