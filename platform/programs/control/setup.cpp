// Driver setup through the driver module's exports.
#include "platform/programs/control/setup.h"

#include <vector>

namespace control {
namespace {

struct Library {
    HINSTANCE h;
    explicit Library(const std::string& file) : h(LoadLibrary(file.c_str())) {}
    ~Library() {
        if (h >= 32) FreeLibrary(h);
    }
    bool ok() const { return h >= 32; }
};

}  // namespace

Outcome RunDriverSetup(HWND owner, const Printer& printer) {
    std::string file = printer.driver + ".DRV";
    Library lib(file);
    if (!lib.ok()) return Outcome::Refused("The printer driver " + file + " cannot be loaded.");
    const char* port = printer.port.c_str();
    if (auto ext = reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void (*)()>(GetProcAddress(lib.h, "ExtDeviceMode")))) {
        int size = ext(owner, lib.h, nullptr, printer.name.c_str(), port, nullptr, nullptr, 0);
        if (size <= 0) return Outcome::Refused("The printer driver " + file + " reports no settings.");
        // Some room beyond the stated size: a driver's own extra bytes must never overrun.
        std::vector<unsigned char> out(static_cast<size_t>(size) + sizeof(DEVMODE), 0);
        ext(owner, lib.h, reinterpret_cast<LPDEVMODE>(out.data()), printer.name.c_str(), port, nullptr, nullptr,
            DM_COPY | DM_PROMPT | DM_UPDATE);
        return Outcome::Fine();  // IDOK stored the settings, anything else was a cancel
    }
    if (auto old = reinterpret_cast<LPFNDEVICEMODE>(reinterpret_cast<void (*)()>(GetProcAddress(lib.h, "DEVICEMODE")))) {
        old(owner, lib.h, printer.name.c_str(), port);
        return Outcome::Fine();
    }
    return Outcome::Refused("The printer driver " + file + " has no setup.");
}

}  // namespace control
