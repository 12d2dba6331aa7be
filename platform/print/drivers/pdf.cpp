// PDF.DRV: pages as a PDF document, text kept as text with its fonts embedded.
#include "platform/print/driver/setupdialogs.h"
#include "platform/print/pages/directdevice.h"
#include "platform/print/spool/ports.h"
#include "win/kernel.h"

extern "C" {

__attribute__((visibility("default"))) gdi::Device* OstDriverCreate(const char* device, const char* port,
                                                                     const DEVMODE* init) {
    print::PageSettings s = print::SystemPageSettings(device);
    if (!print::ApplyDevMode(s, init, device)) return nullptr;
    // A PDF document asks nothing of the paper's sides: two-sided is a CUPS queue's to do.
    if (!print::IsCupsPort(port ? port : "")) s.duplex = DMDUP_SIMPLEX;
    return new print::DirectDevice(print::MakePdfWriter, {"PDF", "pdf", "application/pdf"},
                                      device ? device : "", port ? port : "", s);
}

__attribute__((visibility("default"))) int ExtDeviceMode(HWND owner, HINSTANCE module, LPDEVMODE out, LPCSTR device,
                                                         LPCSTR port, LPDEVMODE in, LPCSTR profile, WORD mode) {
    bool two_sided = print::IsCupsPort(port ? port : "");
    print::SetupPrompt prompt = [two_sided](HWND o, HINSTANCE m, print::PageSettings& s) {
        return print::RunPageSetupDialog(o, m ? m : GetModuleHandle("PDF"), s, two_sided);
    };
    return print::ExtDeviceModeImpl(owner, module, out, device, port, in, profile, mode, prompt);
}
}
