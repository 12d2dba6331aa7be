// Page settings and the shared ExtDeviceMode.
#include "platform/print/driver/pagesetup.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "win/kernel.h"
#include "win/user.h"

namespace print {

// Moves a printer's page settings between their three forms: locale-based defaults, a device's
// WIN.INI entries and a DEVMODE block. Settings build up in layers: the defaults, then stored
// entries that pass their checks, then the fields a DEVMODE marks as set. ExtDeviceModeImpl runs
// that chain, lets a prompt change the result, and only then copies it out or stores it. The size
// and margin helpers turn finished settings into device units.
short LocalePaper() {
    // LC_PAPER's width and height in millimetres: 216 x 279 is letter.
    locale_t loc = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (!loc) return DMPAPER_A4;
    const char* w = nl_langinfo_l(_NL_PAPER_WIDTH, loc);
    const char* h = nl_langinfo_l(_NL_PAPER_HEIGHT, loc);
    // For these two items glibc returns the number itself in the pointer, so it is converted and
    // must not be dereferenced.
    int width = static_cast<int>(reinterpret_cast<intptr_t>(w));
    int height = static_cast<int>(reinterpret_cast<intptr_t>(h));
    freelocale(loc);
    // Both sides must match exactly: a 216 x 356 locale gets A4.
    return (width == 216 && height == 279) ? DMPAPER_LETTER : DMPAPER_A4;
}

PageSettings DefaultPageSettings() {
    PageSettings s;
    s.paper = LocalePaper();
    return s;
}

namespace {

bool ValidPerSheet(int n) { return n == 1 || n == 2 || n == 4; }
bool ValidDuplex(int d) { return d == DMDUP_SIMPLEX || d == DMDUP_VERTICAL || d == DMDUP_HORIZONTAL; }

}  // namespace

PageSettings SystemPageSettings(const char* device) {
    PageSettings s = DefaultPageSettings();
    if (!device || !*device) return s;
    // Values that are not ours are ignored one by one, so a damaged entry costs only itself.
    int paper = static_cast<int>(GetProfileInt(device, "Paper", s.paper));
    // The setting so far is the fallback, so a missing key leaves it unchanged. Values stay int
    // until checked: 65537 copies fails the range test, where narrowing to short first would have
    // made it 1.
    int orientation = static_cast<int>(GetProfileInt(device, "Orientation", s.orientation));
    int dpi = static_cast<int>(GetProfileInt(device, "Resolution", s.dpi));
    int copies = static_cast<int>(GetProfileInt(device, "Copies", s.copies));
    int per_sheet = static_cast<int>(GetProfileInt(device, "PagesPerSheet", s.per_sheet));
    int frame = static_cast<int>(GetProfileInt(device, "PageFrame", s.frame));
    int duplex = static_cast<int>(GetProfileInt(device, "Duplex", s.duplex));
    if (paper == DMPAPER_A4 || paper == DMPAPER_LETTER) s.paper = static_cast<short>(paper);
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE) s.orientation = static_cast<short>(orientation);
    if (dpi == 300 || dpi == 600) s.dpi = static_cast<short>(dpi);
    if (copies >= 1 && copies <= 999) s.copies = static_cast<short>(copies);
    if (ValidPerSheet(per_sheet)) s.per_sheet = static_cast<short>(per_sheet);
    if (frame == 0 || frame == 1) s.frame = frame == 1;
    if (ValidDuplex(duplex)) s.duplex = static_cast<short>(duplex);
    return s;
}

bool WriteSystemPageSettings(const char* device, const PageSettings& s) {
    if (!device || !*device) return false;
    // The key names must match those SystemPageSettings reads. The chain stops at the first failed
    // write, and keys written before it keep their new values.
    return WriteProfileString(device, "Paper", std::to_string(s.paper).c_str()) &&
           WriteProfileString(device, "Orientation", std::to_string(s.orientation).c_str()) &&
           WriteProfileString(device, "Resolution", std::to_string(s.dpi).c_str()) &&
           WriteProfileString(device, "Copies", std::to_string(s.copies).c_str()) &&
           WriteProfileString(device, "PagesPerSheet", std::to_string(s.per_sheet).c_str()) &&
           WriteProfileString(device, "PageFrame", s.frame ? "1" : "0") &&
           WriteProfileString(device, "Duplex", std::to_string(s.duplex).c_str());
}

// Fields are taken one after another, so a refusal at a later field leaves the earlier ones
// already changed in s; a caller that needs all or nothing passes a copy. A null block changes
// nothing and succeeds, and a null device skips the name check.
bool ApplyDevMode(PageSettings& s, const DEVMODE* dm, const char* device) {
    if (!dm) return true;
    if (device && std::strncmp(dm->dmDeviceName, device, CCHDEVICENAME) != 0) return false;
    if (dm->dmFields & DM_PAPERSIZE) {
        if (dm->dmPaperSize != DMPAPER_A4 && dm->dmPaperSize != DMPAPER_LETTER) return false;
        s.paper = dm->dmPaperSize;
    }
    if (dm->dmFields & DM_ORIENTATION) {
        if (dm->dmOrientation != DMORIENT_PORTRAIT && dm->dmOrientation != DMORIENT_LANDSCAPE) return false;
        s.orientation = dm->dmOrientation;
    }
    if (dm->dmFields & DM_PRINTQUALITY) {
        // Positive values are real resolutions, negative ones the DMRES_ grades: -4 (high) gives
        // 600, -3 to -1 give 300, and 0 or 1200 is refused.
        if (dm->dmPrintQuality == 300 || dm->dmPrintQuality == 600) s.dpi = dm->dmPrintQuality;
        else if (dm->dmPrintQuality == DMRES_HIGH) s.dpi = 600;
        else if (dm->dmPrintQuality < 0 && dm->dmPrintQuality >= DMRES_HIGH) s.dpi = 300;
        else return false;
    }
    if (dm->dmFields & DM_COPIES) {
        if (dm->dmCopies < 1 || dm->dmCopies > 999) return false;
        s.copies = dm->dmCopies;
    }
    // One flag covers both the count and the frame.
    if (dm->dmFields & DM_NUP) {
        if (!ValidPerSheet(dm->dmNup)) return false;
        s.per_sheet = dm->dmNup;
        s.frame = dm->dmNupFrame != 0;
    }
    if (dm->dmFields & DM_DUPLEX) {
        if (!ValidDuplex(dm->dmDuplex)) return false;
        s.duplex = dm->dmDuplex;
    }
    return true;
}

void FillDevMode(DEVMODE* dm, const PageSettings& s, const char* device) {
    std::memset(dm, 0, sizeof *dm);
    // At most CCHDEVICENAME - 1 characters are copied, so the zero left by memset ends a long
    // name.
    if (device) std::strncpy(dm->dmDeviceName, device, CCHDEVICENAME - 1);
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmDriverVersion = 0x0100;
    dm->dmSize = sizeof(DEVMODE);
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY | DM_NUP | DM_DUPLEX;
    dm->dmOrientation = s.orientation;
    dm->dmPaperSize = s.paper;
    // Tenths of a millimetre, for the upright sheet: landscape shows only in dmOrientation.
    dm->dmPaperWidth = s.paper == DMPAPER_LETTER ? 2159 : 2100;
    dm->dmPaperLength = s.paper == DMPAPER_LETTER ? 2794 : 2970;
    dm->dmScale = 100;
    dm->dmCopies = s.copies;
    dm->dmPrintQuality = s.dpi;
    dm->dmNup = s.per_sheet;
    dm->dmNupFrame = s.frame ? 1 : 0;
    dm->dmDuplex = s.duplex;
}

POINT PaperSize(const PageSettings& s) {
    // Letter is 8.5 x 11 inches; A4 is 210 x 297 mm.
    POINT p;
    if (s.paper == DMPAPER_LETTER) {
        p.x = s.dpi * 17 / 2;
        p.y = s.dpi * 11;
    } else {
        // Tenths of a millimetre over 254 to the inch, rounded down: at 300 dpi A4 is 2480 x 3507.
        p.x = static_cast<int>(s.dpi * 2100L / 254);
        p.y = static_cast<int>(s.dpi * 2970L / 254);
    }
    // Swapping after the rounding keeps landscape the exact mirror of portrait.
    if (s.orientation == DMORIENT_LANDSCAPE) std::swap(p.x, p.y);
    return p;
}

// A quarter inch: 75 units at 300 dpi, 150 at 600.
int PrintingMargin(const PageSettings& s) { return s.dpi / 4; }

int ExtDeviceModeImpl(HWND owner, HINSTANCE module, LPDEVMODE out, LPCSTR device, LPCSTR port, LPDEVMODE in,
                      LPCSTR profile, WORD mode, const SetupPrompt& prompt) {
    if (mode == 0) return sizeof(DEVMODE);
    PageSettings s = SystemPageSettings(device);
    if ((mode & DM_MODIFY) && in) {
        // Another device's block, or one we cannot read, leaves the defaults.
        PageSettings t = s;
        // Works on the copy, so a block refused halfway leaves s whole.
        if (ApplyDevMode(t, in, nullptr)) s = t;
    }
    if (mode & DM_PROMPT) {
        // A missing prompt counts as cancelled. Returning here comes before the output block or
        // the stored settings are touched.
        if (!prompt || !prompt(owner, module, s)) return IDCANCEL;
    }
    if ((mode & DM_COPY) && out) FillDevMode(out, s, device);
    // The output block is already filled when storing fails, so -1 does not mean it is untouched.
    // A null or empty device name also ends here.
    if ((mode & DM_UPDATE) && !WriteSystemPageSettings(device, s)) return -1;
    return IDOK;
}

}  // namespace print
