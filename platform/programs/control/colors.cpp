// The colour schemes and the [colors] section.
#include "platform/programs/control/colors.h"

#include <cstdlib>

namespace control {

// Holds the fixed tables of the system colours and converts between COLORREF values and the "R G
// B" texts of the [colors] section. The keys, the labels and each scheme's colours run in
// parallel: position i means system colour index i in all of them, so an entry may only move if it
// moves everywhere. Reading goes from ColorsFromProfile through ParseColor to ParseComponent, and
// writing from StoreColors through FormatColor. Nothing is cached here, as the tables are constant
// and the settings live in the profile.
const char* const kColorKeys[kColorCount] = {
    "Scrollbar",    "Background",   "ActiveTitle", "InactiveTitle", "Menu",         "Window",  "WindowFrame",
    "MenuText",     "WindowText",   "TitleText",   "ActiveBorder",  "InactiveBorder", "AppWorkspace",
    "Hilight",      "HilightText",  "ButtonFace",  "ButtonShadow",  "GrayText",     "ButtonText"};

// The Colours dialog uses the position in this list as the colour index, so "Button Face" must
// stay at 15, where kColorKeys has "ButtonFace".
const char* const kColorLabels[kColorCount] = {
    "Scroll Bars",       "Desktop",         "Active Title Bar", "Inactive Title Bar", "Menu Bar",
    "Window Background", "Window Frame",    "Menu Text",        "Window Text",        "Title Bar Text",
    "Active Border",     "Inactive Border", "Application Workspace", "Highlight",     "Highlighted Text",
    "Button Face",       "Button Shadow",   "Disabled Text",    "Button Text"};

namespace {
// RGB keeps red in the lowest byte, so C(0, 0, 128) is 0x00800000.
constexpr COLORREF C(int r, int g, int b) { return RGB(r, g, b); }
}  // namespace

// In index order: scroll bar, desktop, active title, inactive title, menu, window, frame, menu
// text, window text, title text, active border, inactive border, workspace, highlight, highlight
// text, button face, button shadow, grey text, button text.
const Scheme kSchemes[] = {
    {"Windows Default",
     {C(192, 192, 192), C(192, 192, 192), C(0, 0, 128), C(255, 255, 255), C(255, 255, 255), C(255, 255, 255),
      C(0, 0, 0), C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(192, 192, 192), C(192, 192, 192),
      C(255, 255, 255), C(0, 0, 128), C(255, 255, 255), C(192, 192, 192), C(128, 128, 128), C(128, 128, 128),
      C(0, 0, 0)}},
    {"Arizona",
     {C(224, 224, 224), C(128, 128, 64), C(0, 128, 128), C(224, 224, 192), C(255, 255, 224), C(255, 255, 240),
      C(0, 0, 0), C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(192, 192, 128), C(224, 224, 192),
      C(255, 255, 224), C(0, 128, 128), C(255, 255, 255), C(192, 192, 160), C(128, 128, 96), C(128, 128, 96),
      C(0, 0, 0)}},
    {"Bordeaux",
     {C(192, 192, 192), C(128, 0, 64), C(128, 0, 64), C(224, 192, 208), C(255, 255, 255), C(255, 255, 255),
      C(0, 0, 0), C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(192, 128, 160), C(224, 192, 208),
      C(224, 208, 216), C(128, 0, 64), C(255, 255, 255), C(208, 192, 200), C(128, 96, 112), C(128, 96, 112),
      C(0, 0, 0)}},
    {"Ocean",
     {C(192, 192, 192), C(0, 64, 128), C(0, 64, 128), C(192, 208, 224), C(224, 240, 255), C(255, 255, 255),
      C(0, 0, 0), C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(96, 160, 192), C(192, 208, 224),
      C(224, 240, 255), C(0, 96, 160), C(255, 255, 255), C(176, 200, 216), C(64, 96, 128), C(96, 112, 128),
      C(0, 0, 0)}},
    {"Monochrome",
     {C(192, 192, 192), C(255, 255, 255), C(0, 0, 0), C(255, 255, 255), C(255, 255, 255), C(255, 255, 255),
      C(0, 0, 0), C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(128, 128, 128), C(192, 192, 192),
      C(255, 255, 255), C(0, 0, 0), C(255, 255, 255), C(192, 192, 192), C(128, 128, 128), C(128, 128, 128),
      C(0, 0, 0)}},
    {"Hotdog Stand",
     {C(255, 255, 0), C(255, 0, 0), C(0, 0, 0), C(255, 255, 0), C(255, 255, 0), C(255, 0, 0),
      C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(255, 255, 255), C(255, 0, 0), C(255, 255, 0),
      C(255, 255, 255), C(0, 0, 0), C(255, 255, 255), C(255, 255, 0), C(128, 128, 0), C(128, 128, 0),
      C(0, 0, 0)}},
};
// Counted from the initialiser, so a new scheme needs no other edit. Other files see kSchemes
// without a size and depend on this constant.
const int kSchemeCount = static_cast<int>(sizeof kSchemes / sizeof kSchemes[0]);

// Compares whole arrays, so a single differing component in one of the 19 colours is enough to
// miss. If two schemes were equal, the earlier one would be returned.
int MatchScheme(const ColorSet& colors) {
    for (int i = 0; i < kSchemeCount; ++i)
        if (kSchemes[i].colors == colors) return i;
    // The result is an index into kSchemes, so 0 is a match and callers must test for a negative
    // value.
    return -1;
}

// Decimal parts with one space between them, which ParseColor reads back: RGB(0, 0, 128) becomes
// "0 0 128".
std::string FormatColor(COLORREF c) {
    return std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + " " + std::to_string(GetBValue(c));
}

// Blanks around the number are dropped and the rest must be digits, so " 64 " gives 64 while "-1",
// "6 4" and "256" give nullopt.
std::optional<int> ParseComponent(const std::string& text) {
    size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    // Empty or blank text must leave here, because substr throws when its start is npos.
    if (a == std::string::npos) return std::nullopt;
    std::string t = text.substr(a, b - a + 1);
    // Three digits at most keep v at 999 or below, so the sum cannot overflow. It also turns away
    // longer spellings such as "0064".
    if (t.size() > 3) return std::nullopt;
    int v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    if (v > 255) return std::nullopt;
    return v;
}

// Each round skips blanks, cuts the text up to the next blank and leaves `at` behind it. "0  64
// 128" is cut at 0 to 1, 3 to 5 and 6 to 9.
std::optional<COLORREF> ParseColor(const std::string& text) {
    int parts[3];
    size_t at = 0;
    for (int& p : parts) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t end = text.find_first_of(" \t", at);
        if (end == std::string::npos) end = text.size();
        auto v = ParseComponent(text.substr(at, end - at));
        // Text with too few numbers ends here: for "0 64" the third round starts at the end of the
        // text, cuts an empty piece and ParseComponent refuses it.
        if (!v) return std::nullopt;
        p = *v;
        at = end;
    }
    // Only blanks may follow the third number, so "0 64 128 5" is no colour.
    if (text.find_first_not_of(" \t", at) != std::string::npos) return std::nullopt;
    return RGB(parts[0], parts[1], parts[2]);
}

// A key that is missing or does not parse keeps the entry of `base`, so one bad line costs only
// its own colour.
ColorSet ColorsFromProfile(const ColorSet& base) {
    ColorSet out = base;
    for (int i = 0; i < kColorCount; ++i)
        if (auto v = ProfileValue("colors", kColorKeys[i]))
            if (auto c = ParseColor(*v)) out[static_cast<size_t>(i)] = *c;
    return out;
}

// Writes the keys in index order and stops at the first failure. Keys written before it keep their
// new values, so a refusal can leave the section partly changed.
Outcome StoreColors(const ColorSet& colors) {
    for (int i = 0; i < kColorCount; ++i)
        if (!ProfileWrite("colors", kColorKeys[i], FormatColor(colors[static_cast<size_t>(i)]).c_str()))
            return Outcome::Refused("WIN.INI could not be written; the colours are used until the programs end.");
    return Outcome::Fine();
}

}  // namespace control
