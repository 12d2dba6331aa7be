// System colours: the [colors] section, named schemes, and colour texts "R G B".
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "platform/programs/control/profileio.h"

namespace control {

constexpr int kColorCount = COLOR_ENDCOLORS + 1;
using ColorSet = std::array<COLORREF, kColorCount>;

// The [colors] key of each system colour index, and what the user calls it.
extern const char* const kColorKeys[kColorCount];
extern const char* const kColorLabels[kColorCount];

struct Scheme {
    const char* name;
    ColorSet colors;
};
extern const Scheme kSchemes[];
extern const int kSchemeCount;

// The scheme with exactly these colours, or -1.
int MatchScheme(const ColorSet& colors);

std::string FormatColor(COLORREF c);
// "R G B" with each part 0 to 255; nullopt otherwise.
std::optional<COLORREF> ParseColor(const std::string& text);
// One component typed by the user; nullopt unless a whole number 0 to 255.
std::optional<int> ParseComponent(const std::string& text);

// [colors] over `base`: every key that reads as a colour replaces its entry.
ColorSet ColorsFromProfile(const ColorSet& base);
Outcome StoreColors(const ColorSet& colors);

}  // namespace control
