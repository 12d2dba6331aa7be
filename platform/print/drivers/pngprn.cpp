// PNGPRN.DRV: one PNG image per page at 150 dots per inch; no setup entry.
#include "platform/print/pages/cairodevice.h"

extern "C" __attribute__((visibility("default"))) gdi::Device* OstDriverCreate(const char* device, const char* port,
                                                                               const DEVMODE* init) {
    print::PageSettings s = print::DefaultPageSettings();
    if (!print::ApplyDevMode(s, init, device)) return nullptr;
    s.dpi = 150;  // images of whole pages: a resolution that keeps them small
    s.copies = 1;
    return new print::CairoImageDevice({"PNGPRN", "png", "image/png"},
                                      device ? device : "", port ? port : "", s);
}
