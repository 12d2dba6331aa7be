// Printer fonts of the page drivers: the scalable faces fontconfig lists (one per family, in a
// stable order), realised through FreeType with metrics in device units, and their enumeration.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/device.h"

typedef struct FT_FaceRec_* FT_Face;

namespace print {

struct FaceInfo {
    std::string family;
    bool fixed = false;
    BYTE family_bits = FF_DONTCARE;  // FF_ROMAN, FF_SWISS, FF_MODERN ...
};

// Families with a scalable font, each once, sorted by name (letter case ignored).
const std::vector<FaceInfo>& ScalableFaces();

// One decoded character of a text in the layer's code page.
struct Char {
    uint32_t code;
    size_t offset;  // bytes into the text
    size_t length;
};
std::vector<Char> DecodeText(std::string_view text);

// Faces are shared by every font made from the same file and FreeType lets one thread at a time
// use a face: whoever calls into FreeType with a printer font's face holds this. Printing draws
// its pages on a thread of its own while the program's thread goes on measuring text.
std::recursive_mutex& FaceLock();

class ScalableFont : public gdi::DeviceFont, public std::enable_shared_from_this<ScalableFont> {
public:
    // Nearest match for the request at the given resolution; null when no scalable font exists.
    static std::shared_ptr<ScalableFont> Realize(const LOGFONT& request, int dpi_x, int dpi_y);
    // The device's own font: Courier at 10 points, or the nearest monospace installed.
    static std::shared_ptr<ScalableFont> Default(int dpi_x, int dpi_y);

    const TEXTMETRIC& Metrics() const override { return tm_; }
    std::string Face() const override { return family_; }
    int TextWidth(std::string_view text) const override;

    struct Glyph {
        unsigned index;
        double x;  // from the start of the text, device units
        size_t offset, length;
    };
    std::vector<Glyph> Layout(std::string_view text) const;

    // Glyph index and advance (device units) of one character. The look-ups fill a cache as they
    // go: they belong to the thread that measures and draws the program's text, the ASCII tables
    // and metrics below are fixed once the font is made.
    double Advance(uint32_t code, unsigned* glyph) const {
        if (code < 0x80) {
            *glyph = ascii_glyph_[code];
            return ascii_advance_[code];
        }
        if (const Cached* c = CachedFor(code)) {
            *glyph = c->glyph;
            return c->advance;
        }
        return LookUp(code, glyph);
    }

    // The same for the ASCII characters, looked up when the font was made.
    double AsciiAdvance(unsigned char c) const { return ascii_advance_[c & 0x7F]; }
    unsigned AsciiGlyph(unsigned char c) const { return ascii_glyph_[c & 0x7F]; }
    double MaxAsciiAdvance() const { return max_ascii_advance_; }  // of the printable ones

    FT_Face face() const { return face_; }
    const std::string& file() const { return file_; }  // the font file and the face's index in it
    int face_index() const { return index_; }
    double em() const { return em_; }          // em height, device units
    double scale() const { return scale_; }    // device units per font unit
    double xscale() const { return xscale_; }  // horizontal stretch of a width request
    bool underline() const { return tm_.tmUnderlined != 0; }
    bool strikeout() const { return tm_.tmStruckOut != 0; }
    double underline_position() const { return underline_pos_; }  // below the baseline
    double line_thickness() const { return thickness_; }
    bool synthetic_bold() const { return fake_bold_; }
    bool synthetic_italic() const { return fake_italic_; }

private:
    static std::shared_ptr<ScalableFont> RealizeNew(const LOGFONT& request, int dpi_x, int dpi_y);
    double LookUp(uint32_t code, unsigned* glyph, int32_t* units = nullptr) const;
    double Measure(uint32_t code, unsigned* glyph, int32_t* units) const;  // from the face, uncached

    // Glyph and advance of characters looked up so far (FreeType's look-up dominates printing),
    // the advance also in font units. The table is made a block at a time as characters of the
    // block are first met: most fonts realised (dialogs, enumeration) never see one beyond ASCII.
    struct Cached {
        unsigned glyph = 0;
        int32_t units = 0;
        double advance = -1;
    };
    static constexpr uint32_t kCachedCodes = 0x3000;  // Latin, Greek, Cyrillic, punctuation, symbols
    static constexpr uint32_t kBlockBits = 8;
    const Cached* CachedFor(uint32_t code) const {  // null until looked up
        if (code >= kCachedCodes) return nullptr;
        const Cached* block = cache_[code >> kBlockBits].get();
        if (!block) return nullptr;
        const Cached& c = block[code & ((1u << kBlockBits) - 1)];
        return c.advance >= 0 ? &c : nullptr;
    }
    mutable std::array<std::unique_ptr<Cached[]>, (kCachedCodes >> kBlockBits)> cache_;
    double ascii_advance_[128] = {};
    // Widths are summed in font units, exactly, and scaled once; when every ASCII character has
    // the same advance (a fixed-pitch face), an ASCII run's width is its length times that.
    int32_t ascii_units_[128] = {};
    int32_t uniform_ascii_units_ = 0;
    unsigned ascii_glyph_[128] = {};
    double max_ascii_advance_ = 0;

    FT_Face face_ = nullptr;
    std::string family_;
    std::string file_;
    int index_ = 0;
    double em_ = 0, xscale_ = 1, scale_ = 0;  // scale_: device units per font unit
    double underline_pos_ = 0, thickness_ = 1;
    bool fake_bold_ = false, fake_italic_ = false;
    TEXTMETRIC tm_{};
};

// EnumFonts over the scalable faces: face null, one font per face; otherwise that face's
// standard sizes. Returns the callback's last result.
int EnumScalableFonts(const char* face, FONTENUMPROC proc, LPARAM data, int dpi_x, int dpi_y);

}  // namespace print
