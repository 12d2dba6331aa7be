// The fonts one printed document uses: how each face goes into the document (a printer-resident
// face named, a font file embedded whole, or glyph outlines), and the glyphs drawn with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/print/fonts/fonts.h"

namespace print {

struct DocumentFont {
    enum class Kind {
        Resident,  // a standard face the printer has: only its name and an encoding are written
        TrueType,  // a TrueType file embedded whole, glyphs addressed by index
        OpenType,  // an OpenType file with PostScript outlines, embedded whole
        Compact,   // the PostScript outlines of an OpenType file alone, glyphs addressed by name
                   // in subfonts of up to 256
        Outlines,  // glyph outlines written into the document, up to 256 per subfont
    };
    // Whether glyphs go into the document by their numbers (two bytes each) rather than one-byte
    // codes of subfonts.
    bool ByGlyphNumber() const { return kind == Kind::TrueType || kind == Kind::OpenType; }
    int id = 0;  // 1, 2 ... in order of first use
    FT_Face face = nullptr;
    std::string file;
    Kind kind = Kind::Outlines;
    std::string resident;  // the printer's name for a resident face
    std::string ps_name;   // the face's own PostScript name, made safe as a name
    double upem = 1000;

    // Glyphs drawn: the character each was first drawn for (0 when unknown) and a mark.
    std::vector<uint32_t> unicode;
    std::vector<uint8_t> used;
    void Use(unsigned gid, uint32_t code) {
        if (gid >= used.size()) return;
        if (!used[gid]) {
            used[gid] = 1;
            unicode[gid] = code;
        }
    }
    // The same for the characters of printable ASCII text, in the text's order. Text whose
    // characters all came before changes nothing: it costs one look at each byte.
    void UseAscii(const unsigned char* s, size_t n) {
        unsigned all = 1;
        for (size_t i = 0; i < n; ++i) all &= ascii_met_[s[i] & 0x7F];
        if (all) return;
        for (size_t i = 0; i < n; ++i) {
            Use(ascii_glyph[s[i] & 0x7F], s[i]);
            ascii_met_[s[i] & 0x7F] = 1;
        }
    }

    // One-byte codes for resident and outline fonts. Subfont 0 keeps printable ASCII at its own
    // codes; other glyphs get the next free code. A glyph drawn for another character than the
    // one its code stands for (characters the face lacks all share glyph 0) gets another code,
    // so that the text read back is the text drawn. Returns (subfont << 8) | code.
    unsigned CodeOf(unsigned gid, uint32_t code) {
        // A character drawn before is answered from its last answer: a code never changes once
        // given, and the glyph is marked used already.
        if (code < kRememberedCodes && !remembered_.empty()) {
            const Remembered& r = remembered_[code];
            if (r.known && r.gid == gid) return r.assigned;
        }
        return AssignCode(gid, code);
    }
    std::vector<std::array<int32_t, 256>> subfonts;       // code -> glyph, -1 free
    std::vector<std::array<uint32_t, 256>> subfont_chars;  // code -> the character it stands for
    std::vector<int32_t> glyph_code;                       // glyph -> its first code, -1 none
    unsigned ascii_glyph[128] = {};                        // printable ASCII -> glyph
    std::string GlyphName(unsigned gid) const;             // for encodings: the face's own, or uniXXXX
    // The name a code of a subfont is written with: its glyph's, or uniXXXX of its character for
    // a code of the .notdef, and for a code that stands for another character than its glyph's
    // first one when `any_name` (outline fonts, whose names are theirs to choose).
    std::string CodeName(size_t sub, int code, bool any_name) const;

    // Two-byte codes of fonts addressed by glyph number: the glyph number itself, or for a
    // glyph drawn for another character than its first, a code past the face's glyphs (none for
    // an OpenType font whose glyphs other than the .notdef cannot have a second code).
    unsigned CidOf(unsigned gid, uint32_t code);
    struct ExtraCode {
        unsigned gid;
        uint32_t code;
    };
    std::vector<ExtraCode> extra_cids;  // code = glyph count + index
    unsigned GlyphCount() const { return static_cast<unsigned>(used.size()); }

    // A character's glyph and advance (font units) in the face as the fonts look them up (a
    // control character as the blank), looked up once: the drawing's own, apart from the look-ups
    // of the program's thread in its fonts.
    struct Char {
        unsigned gid = 0;
        int32_t units = 0;
        bool known = false;
    };
    Char CharOf(uint32_t code) {
        if (code < chars.size() && chars[code].known) return chars[code];
        return LoadChar(code);
    }
    std::vector<Char> chars;

    // The box around a glyph's ink, font units from its origin (y up); looked up once.
    struct Box {
        int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        bool known = false;
    };
    const Box& InkBox(unsigned gid) {
        if (gid >= boxes.size()) gid = 0;
        if (!boxes[gid].known) LoadBox(gid);
        return boxes[gid];
    }
    std::vector<Box> boxes;
    // Bounds over the printable ASCII glyphs, font units: leftmost ink from the pen, ink past
    // the advance on the right, highest and lowest ink.
    struct AsciiInk {
        int32_t left = 0, overhang = 0, top = 0, bottom = 0;
    } ascii_ink;

private:
    unsigned AssignCode(unsigned gid, uint32_t code);
    unsigned AssignNewCode(unsigned gid, uint32_t code);
    static constexpr uint32_t kRememberedCodes = 0x3000;  // the characters fonts cache, too
    struct Remembered {
        unsigned gid = 0;
        uint32_t assigned : 31 = 0;
        uint32_t known : 1 = 0;
    };
    std::vector<Remembered> remembered_;
    uint8_t ascii_met_[128] = {};  // the ASCII characters UseAscii has seen
    void LoadBox(unsigned gid);
    Char LoadChar(uint32_t code);
    // Second and later codes of glyphs: (glyph << 32 | character) -> code.
    std::unordered_map<uint64_t, uint32_t> other_codes_;
};

class DocumentFonts {
public:
    enum class Format { Pdf, PostScript };
    explicit DocumentFonts(Format format) : format_(format) {}

    // The document's record of the font's face, made on first use.
    DocumentFont& For(const ScalableFont& font);
    const std::vector<std::unique_ptr<DocumentFont>>& all() const { return fonts_; }

private:
    Format format_;
    std::vector<std::unique_ptr<DocumentFont>> fonts_;
    FT_Face last_face_ = nullptr;
    DocumentFont* last_ = nullptr;
};

// The printer's own name of one of the 35 standard faces, or empty.
std::string ResidentName(FT_Face face);

// A glyph's outline in font units as path operators (m l c h), closed; its width and box.
struct GlyphShape {
    std::string path;
    double advance = 0;
    long xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};
GlyphShape ShapeOf(FT_Face face, unsigned gid);

}  // namespace print
