// The page drivers' common device: a page of the chosen paper and resolution with an unprintable
// margin, its capabilities, and the scalable printer fonts.
#pragma once

#include "platform/print/driver/pagesetup.h"
#include "platform/print/driver/printerdevice.h"
#include "platform/print/fonts/fonts.h"

namespace print {

class PageDevice : public PrinterDevice {
public:
    PageDevice(DriverInfo info, std::string device, std::string port, PageSettings settings);

    int GetCaps(int index) override;
    // The printable area, HORZRES by VERTRES: asked for by every drawing call.
    gdi::Rect Area() override {
        int w = paper_.x - 2 * margin_, h = paper_.y - 2 * margin_;
        return w > 0 && h > 0 ? gdi::Rect{0, 0, w, h} : gdi::Rect{0, 0, 0x7FFF, 0x7FFF};
    }
    std::shared_ptr<gdi::DeviceFont> RealizeFont(const LOGFONT& request) override;
    std::shared_ptr<gdi::DeviceFont> DefaultFont() override;
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override;

    const PageSettings& settings() const { return settings_; }

protected:
    POINT PhysicalPageSize() const override;
    POINT PrintingOffset() const override;
    int Copies() const override { return settings_.copies; }
    int Duplex() const override { return settings_.duplex; }
    // The font a drawing call asked for, or the device's own when it names none.
    const ScalableFont* FontFor(const gdi::DrawState& st);

    PageSettings settings_;
    POINT paper_;  // PaperSize and PrintingMargin of the settings, asked for on every call
    int margin_;

private:
    std::shared_ptr<gdi::DeviceFont> default_font_;
    // The last font cast; the fonts of this device are ScalableFonts whatever their address.
    const gdi::DeviceFont* last_font_ = nullptr;
    const ScalableFont* last_scalable_ = nullptr;
};

}  // namespace print
