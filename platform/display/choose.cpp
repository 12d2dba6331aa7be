// Which display driver this process uses, and the input sink every driver feeds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/driver.h"
#include "platform/display/settings.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/services.h"

namespace display {
namespace {

InputSink& Sink() {
    static InputSink* s = new InputSink;
    return *s;
}

// Without a desktop a program runs only when asked to run headless: an invisible copy would wait
// for input that never comes, and would take the hand-offs of later starts.
std::unique_ptr<Driver> Choose() {
    std::string why;
    auto settings = ReadSettings(&why);
    if (!settings) {
        std::fprintf(stderr, "win: %s\n", why.c_str());
        std::exit(2);
    }
    if (settings->wanted == Wanted::Headless) return MakeHeadlessDriver(settings->width, settings->height);
    if (auto sdl = MakeSdlDriver(&why)) return sdl;
    std::fprintf(stderr, "win: %s\n", NoDesktopMessage(why).c_str());
    std::exit(1);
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
