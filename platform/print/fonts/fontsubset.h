// TrueType fonts cut down for embedding: only the tables a page description needs, and the
// outlines of the glyphs a document uses (glyph numbers unchanged).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace print {

// `used` marks glyphs by number; glyph 0 and the parts of composite glyphs are kept too. Empty
// when the data is not a TrueType font this understands (embed it whole then).
std::string SubsetTrueType(const std::string& font, const std::vector<uint8_t>& used);

}  // namespace print
