// The page drivers' common device.
#include "platform/print/pages/pagedevice.h"

#include <cmath>

namespace print {

// Answers what a page driver is asked about its page and fonts, from settings fixed at
// construction. Paper size and margin are worked out once here, and the capabilities derive the
// printable area from them. Fonts are realized at the settings' resolution, and FontFor brings a
// drawing call's font back to its scalable type.
PageDevice::PageDevice(DriverInfo info, std::string device, std::string port, PageSettings settings)
    : PrinterDevice(std::move(info), std::move(device), std::move(port)),
      settings_(settings),
      paper_(PaperSize(settings)),
      margin_(PrintingMargin(settings)) {}

POINT PageDevice::PhysicalPageSize() const { return paper_; }

POINT PageDevice::PrintingOffset() const {
    int m = PrintingMargin(settings_);
    return POINT{m, m};
}

int PageDevice::GetCaps(int index) {
    POINT paper = paper_;
    int m = margin_;
    // The margin comes off both sides: paper 5100 wide with a margin of 100 gives HORZRES 5000 -
    // 100 = 4900, and at 600 dpi HORZSIZE rounds 207.4 mm to 207.
    int hres = paper.x - 2 * m, vres = paper.y - 2 * m;
    switch (index) {
        case DRIVERVERSION: return 0x0300;
        case TECHNOLOGY: return DT_RASPRINTER;
        case HORZSIZE: return static_cast<int>(std::lround(hres * 25.4 / settings_.dpi));
        case VERTSIZE: return static_cast<int>(std::lround(vres * 25.4 / settings_.dpi));
        case HORZRES: return hres;
        case VERTRES: return vres;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMBRUSHES: return -1;
        case NUMPENS: return -1;
        case NUMFONTS: return static_cast<int>(ScalableFaces().size());
        case NUMCOLORS: return -1;
        case PDEVICESIZE: return 0;
        case CLIPCAPS: return 1;
        case ASPECTX: return 100;
        case ASPECTY: return 100;
        // The diagonal of the two aspects above: the root of 100² + 100² is about 141.
        case ASPECTXY: return 141;
        case LOGPIXELSX: return settings_.dpi;
        case LOGPIXELSY: return settings_.dpi;
        case COLORRES: return 24;
        default: return 0;
    }
}

std::shared_ptr<gdi::DeviceFont> PageDevice::RealizeFont(const LOGFONT& request) {
    auto f = ScalableFont::Realize(request, settings_.dpi, settings_.dpi);
    // A request that can't be met still yields the default font.
    if (!f) return DefaultFont();
    return f;
}

std::shared_ptr<gdi::DeviceFont> PageDevice::DefaultFont() { return ScalableFont::Default(settings_.dpi, settings_.dpi); }

int PageDevice::EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) {
    return EnumScalableFonts(face, proc, data, settings_.dpi, settings_.dpi);
}

const ScalableFont* PageDevice::FontFor(const gdi::DrawState& st) {
    // Every run of a line comes with the same font: the cast is made once for it.
    if (st.font && st.font == last_font_) return last_scalable_;
    if (const auto* f = dynamic_cast<const ScalableFont*>(st.font)) {
        last_font_ = st.font;
        last_scalable_ = f;
        return f;
    }
    // Made on first need and then kept, so the plain pointer returned stays good after the call. A
    // font of another type ends here too, and is not remembered.
    if (!default_font_) default_font_ = DefaultFont();
    return dynamic_cast<const ScalableFont*>(default_font_.get());
}

}  // namespace print
