// Page settings of the page drivers (paper, orientation, resolution, copies, pages per sheet,
// two-sided), their DEVMODE form, and the ExtDeviceMode entry the PDF and PostScript drivers share.
#pragma once

#include <functional>

#include "win/print.h"

namespace print {

struct PageSettings {
    short paper = DMPAPER_A4;  // DMPAPER_A4 or DMPAPER_LETTER
    short orientation = DMORIENT_PORTRAIT;
    short dpi = 300;  // 300 or 600
    short copies = 1;
    // The pages the program draws are placed this many to a sheet (1, 2 or 4), framed or not; the
    // device's capabilities stay those of one page.
    short per_sheet = 1;
    bool frame = false;
    short duplex = DMDUP_SIMPLEX;  // or DMDUP_VERTICAL (long edge), DMDUP_HORIZONTAL (short edge)
};

// A4, or Letter when the locale's paper is letter-sized.
short LocalePaper();
PageSettings DefaultPageSettings();
// The system's settings for a printer: the defaults overlaid with what DM_UPDATE stored in the
// WIN.INI section named after the device (keys Paper, Orientation, Resolution, Copies,
// PagesPerSheet, PageFrame, Duplex).
PageSettings SystemPageSettings(const char* device);
bool WriteSystemPageSettings(const char* device, const PageSettings& s);
// Takes the fields a DEVMODE sets; false when it belongs to another device or is malformed.
bool ApplyDevMode(PageSettings& s, const DEVMODE* dm, const char* device);
void FillDevMode(DEVMODE* dm, const PageSettings& s, const char* device);

// Paper size in device units at the settings' resolution, orientation applied.
POINT PaperSize(const PageSettings& s);
// The unprintable margin on every side, in device units.
int PrintingMargin(const PageSettings& s);

// ExtDeviceMode with Windows semantics: mode 0 returns the output size; DM_MODIFY starts from
// the input block; DM_PROMPT runs `prompt` (false: cancelled, IDCANCEL returned); DM_COPY fills
// the output block; DM_UPDATE stores the (confirmed) settings as the system's for the device,
// which every later DC and setup of that device starts from.
using SetupPrompt = std::function<bool(HWND owner, HINSTANCE module, PageSettings& s)>;
int ExtDeviceModeImpl(HWND owner, HINSTANCE module, LPDEVMODE out, LPCSTR device, LPCSTR port, LPDEVMODE in,
                      LPCSTR profile, WORD mode, const SetupPrompt& prompt);

}  // namespace print
