// PSCRIPT.DRV: pages as a PostScript document.
#include "platform/print/driver/setupdialogs.h"
#include "platform/print/pages/directdevice.h"
#include "win/kernel.h"

extern "C" {

// Creates the PostScript printing device from the system's page settings overlaid with the
// caller's DEVMODE, and runs the page setup dialog through the shared ExtDeviceMode code.
__attribute__((visibility("default"))) gdi::Device* OstDriverCreate(const char* device, const char* port,
                                                                     const DEVMODE* init) {
    print::PageSettings s = print::SystemPageSettings(device);
    // The DEVMODE is applied over the stored settings, so it must come second; when it is refused,
    // no device is made.
    if (!print::ApplyDevMode(s, init, device)) return nullptr;
    return new print::DirectDevice(print::MakePostScriptWriter, {"PSCRIPT", "ps", "application/postscript"},
                                      device ? device : "", port ? port : "", s);
}

__attribute__((visibility("default"))) int ExtDeviceMode(HWND owner, HINSTANCE module, LPDEVMODE out, LPCSTR device,
                                                         LPCSTR port, LPDEVMODE in, LPCSTR profile, WORD mode) {
    // Two-sided printing is offered whatever the port. A null module is replaced by the driver's
    // own handle, since the dialog template is loaded from it.
    print::SetupPrompt prompt = [](HWND o, HINSTANCE m, print::PageSettings& s) {
        return print::RunPageSetupDialog(o, m ? m : GetModuleHandle("PSCRIPT"), s, true);
    };
    return print::ExtDeviceModeImpl(owner, module, out, device, port, in, profile, mode, prompt);
}
}
