// System colours: the 20 indices with the Windows 3.x default scheme, WIN.INI [colors], SetSysColors.
#include <array>
#include <cstdio>
#include <string>

#include "platform/kernel/profile.h"
#include "platform/user/wnd.h"
#include "win/kernel.h"

namespace user {
namespace {

// Keeps this process's table of system colours and a brush for each, made when first asked for.
// Values start from the built-in scheme and are replaced by WIN.INI entries or SetSysColors; both
// drop the cached brush, so SysColorBrush makes a new one from the new value. SetSysColors also
// tells and repaints the top-level windows, while LoadColorsFromProfile changes just the table and
// leaves that to its caller.
constexpr int kCount = COLOR_INACTIVECAPTIONTEXT + 1;

// Names of the indices in WIN.INI's [colors] section.
const char* const kNames[kCount] = {"Scrollbar",  "Background",    "ActiveTitle", "InactiveTitle", "Menu",
                                    "Window",     "WindowFrame",   "MenuText",    "WindowText",    "TitleText",
                                    "ActiveBorder", "InactiveBorder", "AppWorkspace", "Hilight",   "HilightText",
                                    "ButtonFace", "ButtonShadow",  "GrayText",    "ButtonText", "InactiveTitleText"};

// Two arrays with the same index; a brush of 0 means not made yet.
struct Colors {
    std::array<COLORREF, kCount> value{
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0)};
    std::array<HBRUSH, kCount> brush{};
};
Colors& SystemColors() {
    static Colors c;
    return c;
}

// The slot is cleared so that SysColorBrush cannot return the deleted handle. Code holding that
// brush must ask again after a colour change.
void DropBrush(int i) {
    if (SystemColors().brush[static_cast<size_t>(i)]) DeleteObject(SystemColors().brush[static_cast<size_t>(i)]);
    SystemColors().brush[static_cast<size_t>(i)] = 0;
}

}  // namespace

void LoadColorsFromProfile() {
    // one reading of WIN.INI for all of them
    std::string text = kernel::profile::CurrentText();
    for (int i = 0; i < kCount; ++i) {
        auto value = kernel::profile::FindValue(text, "colors", kNames[i]);
        if (!value || value->empty()) continue;
        std::string buf = value->substr(0, 63);  // what a 64-byte GetProfileString buffer holds
        int r, g, b;
        // Three numbers separated by blanks are needed: "0 128 128" is taken, while "0,128,128"
        // stops after the first number and the present colour stays.
        if (std::sscanf(buf.c_str(), "%d %d %d", &r, &g, &b) != 3) continue;
        if (r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) continue;
        SystemColors().value[static_cast<size_t>(i)] = RGB(r, g, b);
        DropBrush(i);
    }
}

// The table owns the brush, so callers must not delete it. An index out of range gets the window
// colour, whereas GetSysColor returns 0 for it.
HBRUSH SysColorBrush(int index) {
    if (index < 0 || index >= kCount) index = COLOR_WINDOW;
    HBRUSH& b = SystemColors().brush[static_cast<size_t>(index)];
    if (!b) b = CreateSolidBrush(SystemColors().value[static_cast<size_t>(index)]);
    return b;
}

}  // namespace user

using namespace user;

extern "C" {

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= kCount) return 0;
    return SystemColors().value[static_cast<size_t>(index)];
}

void SetSysColors(int count, const int FAR* indices, const COLORREF FAR* colors) {
    if (count <= 0 || !indices || !colors) return;
    for (int i = 0; i < count; ++i) {
        int k = indices[i];
        if (k < 0 || k >= kCount) continue;
        // Keeps the three colour bytes and drops the high byte of the COLORREF.
        SystemColors().value[static_cast<size_t>(k)] = colors[i] & 0xFFFFFF;
        DropBrush(k);
    }
    // A copy, because handlers of WM_SYSCOLORCHANGE may create or destroy windows.
    std::vector<HWND> tops = TopLevels();
    for (HWND t : tops)
        if (W(t)) SendMessage(t, WM_SYSCOLORCHANGE, 0, 0);
    // A second pass, so that each window has been told of the change before any is marked for
    // repainting.
    for (HWND t : tops)
        if (W(t)) InvalidateRect(t, nullptr, TRUE);
}

}  // extern "C"
