// The text-only driver's settings in the profile.
#include "platform/print/driver/ttysettings.h"

#include <string>

#include "platform/print/driver/pagesetup.h"
#include "win/kernel.h"

namespace print {

// Reads and writes the page length and character pitch of a device, falling back to defaults
// fitted to the locale's paper, at six lines per inch: 11 x 6 = 66, and 11.7 x 6 = 70.2, cut to
// 70.
TtySettings DefaultTtySettings() {
    TtySettings s;
    s.lines = LocalePaper() == DMPAPER_LETTER ? 66 : 70;  // 11 inches, or A4's 11.7
    return s;
}

TtySettings ReadTtySettings(const char* device) {
    TtySettings s = DefaultTtySettings();
    if (!device || !*device) return s;
    int lines = static_cast<int>(GetProfileInt(device, "PageLines", s.lines));
    int cpi = static_cast<int>(GetProfileInt(device, "CharsPerInch", s.cpi));
    // Each value is checked by itself: 250 lines is ignored and the default stays, while a valid
    // pitch beside it still counts.
    if (lines >= 10 && lines <= 200) s.lines = lines;
    if (cpi == 10 || cpi == 12 || cpi == 17) s.cpi = cpi;
    return s;
}

bool WriteTtySettings(const char* device, const TtySettings& s) {
    if (!device || !*device) return false;
    return WriteProfileString(device, "PageLines", std::to_string(s.lines).c_str()) &&
           WriteProfileString(device, "CharsPerInch", std::to_string(s.cpi).c_str());
}

}  // namespace print
