// Printer DCs: CreateDC and CreateIC load the driver module NAME.DRV, make its device through the
// driver's entry and wrap it in a DC; the module is freed with the DC.
#include <cstring>
#include <string>

#include "platform/gdi/dcstate.h"
#include "win/kernel.h"

namespace gdi {
namespace {

HDC OpenDevice(LPCSTR driver, LPCSTR device, LPCSTR port, const void* init, bool info) {
    if (!driver || !*driver) return 0;
    if (strcasecmp(driver, "DISPLAY") == 0) return NewScreenDC();
    std::string file = driver;
    if (file.find('.') == std::string::npos) file += ".DRV";
    HINSTANCE mod = LoadLibrary(file.c_str());
    if (mod < 32) return 0;
    auto create = reinterpret_cast<DriverCreateFn>(reinterpret_cast<void*>(GetProcAddress(mod, kDriverCreateExport)));
    Device* dev = create ? create(device ? device : "", port ? port : "", static_cast<const DEVMODE*>(init)) : nullptr;
    if (!dev) {
        FreeLibrary(mod);
        return 0;
    }
    std::unique_ptr<Device> owned(dev);
    HDC h = NewPrinterDC(std::move(owned), [mod] { FreeLibrary(mod); }, info);
    // Without a handle the DC was never made: the device is gone, the module must go too.
    if (!h) FreeLibrary(mod);
    return h;
}

}  // namespace

Device* DeviceOfDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc ? dc->device.get() : nullptr;
}

}  // namespace gdi

extern "C" {

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* init) {
    return gdi::OpenDevice(driver, device, port, init, false);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* init) {
    return gdi::OpenDevice(driver, device, port, init, true);
}

}  // extern "C"
