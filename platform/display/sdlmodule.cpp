// The sdl driver's module, libwinsdl.so beside this library: SDL and the X, Wayland and sound
// libraries behind it are loaded only when a process opens the desktop.
#include <cstdlib>

#include "platform/display/driver.h"
#include "platform/kernel/services.h"

namespace display {

std::unique_ptr<Driver> MakeSdlDriver(std::string* why) {
    auto fail = [why](std::string reason) -> std::unique_ptr<Driver> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    auto named = [](const char* var) {
        const char* v = std::getenv(var);
        return v && *v;
    };
    // No desktop to talk to: do not let SDL go looking for a console screen instead.
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) return fail("");
    using Make = Driver* (*)(std::string*);
    std::string error;
    auto make = reinterpret_cast<Make>(kernel::LayerModuleEntry("libwinsdl.so", "ost_make_sdl_driver",
                                                                reinterpret_cast<const void*>(&MakeSdlDriver), &error));
    if (!make) return fail("the desktop display driver cannot be loaded (" + error + ")");
    return std::unique_ptr<Driver>(make(why));
}

}  // namespace display
