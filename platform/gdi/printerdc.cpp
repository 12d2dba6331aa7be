// Printer DCs: CreateDC and CreateIC load the driver module NAME.DRV, make its device through the
// driver's entry and wrap it in a DC; the module is freed with the device.
#include <cstring>
#include <string>

#include "platform/gdi/dcstate.h"
#include "win/kernel.h"

namespace gdi {
namespace {

// An information context: the printer's answers (capabilities, fonts, escapes) without drawing.
class InfoDevice final : public Device {
public:
    explicit InfoDevice(std::unique_ptr<Device> printer) : printer_(std::move(printer)) {}

    int GetCaps(int index) override { return printer_->GetCaps(index); }
    Rect Area() override { return printer_->Area(); }
    std::shared_ptr<DeviceFont> RealizeFont(const LOGFONT& request) override { return printer_->RealizeFont(request); }
    std::shared_ptr<DeviceFont> DefaultFont() override { return printer_->DefaultFont(); }
    std::shared_ptr<DeviceFont> RealizeObject(HFONT font, const LOGFONT& request) override {
        return printer_->RealizeObject(font, request);
    }
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override { return printer_->EnumFonts(face, proc, data); }
    int Escape(HDC hdc, int escape, int count, const char* in, void* out) override {
        return printer_->Escape(hdc, escape, count, in, out);
    }

    void DrawText(const DrawState&, int, int, std::string_view) override {}
    bool DrawSpacedText(const DrawState&, int, int, std::string_view) override { return true; }
    void DrawLine(const DrawState&, int, int, int, int) override {}
    void FillRect(const DrawState&, const RECT&, COLORREF) override {}
    void Rectangle(const DrawState&, const RECT&) override {}

private:
    std::unique_ptr<Device> printer_;
};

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
    if (info) dev = new InfoDevice(std::unique_ptr<Device>(dev));
    // Without a handle the DC is gone at once, and with it the device and the module.
    return NewDC(DevicePtr(dev, DeviceRelease{mod}), GetStockObject(DEVICE_DEFAULT_FONT));
}

}  // namespace

Device* DeviceOfDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    return dc && dc->device.get_deleter().module ? dc->device.get() : nullptr;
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
