// The fonts of one printed document.
#include "platform/print/fonts/docfonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_CID_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/print/pages/pagesyntax.h"

namespace print {
namespace {

// The standard faces by their metric-compatible free versions' names.
constexpr const char* kResident[][2] = {
    {"NimbusMonoPS-Regular", "Courier"},
    {"NimbusMonoPS-Bold", "Courier-Bold"},
    {"NimbusMonoPS-Italic", "Courier-Oblique"},
    {"NimbusMonoPS-BoldItalic", "Courier-BoldOblique"},
    {"NimbusSans-Regular", "Helvetica"},
    {"NimbusSans-Bold", "Helvetica-Bold"},
    {"NimbusSans-Italic", "Helvetica-Oblique"},
    {"NimbusSans-BoldItalic", "Helvetica-BoldOblique"},
    {"NimbusSansNarrow-Regular", "Helvetica-Narrow"},
    {"NimbusSansNarrow-Bold", "Helvetica-Narrow-Bold"},
    {"NimbusSansNarrow-Oblique", "Helvetica-Narrow-Oblique"},
    {"NimbusSansNarrow-BoldOblique", "Helvetica-Narrow-BoldOblique"},
    {"NimbusRoman-Regular", "Times-Roman"},
    {"NimbusRoman-Bold", "Times-Bold"},
    {"NimbusRoman-Italic", "Times-Italic"},
    {"NimbusRoman-BoldItalic", "Times-BoldItalic"},
    {"URWBookman-Light", "Bookman-Light"},
    {"URWBookman-LightItalic", "Bookman-LightItalic"},
    {"URWBookman-Demi", "Bookman-Demi"},
    {"URWBookman-DemiItalic", "Bookman-DemiItalic"},
    {"URWGothic-Book", "AvantGarde-Book"},
    {"URWGothic-BookOblique", "AvantGarde-BookOblique"},
    {"URWGothic-Demi", "AvantGarde-Demi"},
    {"URWGothic-DemiOblique", "AvantGarde-DemiOblique"},
    {"C059-Roman", "NewCenturySchlbk-Roman"},
    {"C059-Italic", "NewCenturySchlbk-Italic"},
    {"C059-Bold", "NewCenturySchlbk-Bold"},
    {"C059-BdIta", "NewCenturySchlbk-BoldItalic"},
    {"P052-Roman", "Palatino-Roman"},
    {"P052-Italic", "Palatino-Italic"},
    {"P052-Bold", "Palatino-Bold"},
    {"P052-BoldItalic", "Palatino-BoldItalic"},
    {"Z003-MediumItalic", "ZapfChancery-MediumItalic"},
    {"StandardSymbolsPS", "Symbol"},
    {"D050000L", "ZapfDingbats"},
};

// What the font file holds, from its first bytes: a single TrueType or OpenType font can be
// embedded as it is; collections and other formats are drawn from outlines.
DocumentFont::Kind EmbeddableKind(const std::string& file, int index) {
    // An index past 0 means the file holds several faces, and the file embedded whole would not
    // say which one is meant. The first face of a collection passes this test but fails the
    // signature checks below, so it ends as outlines too.
    if (index != 0) return DocumentFont::Kind::Outlines;
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    // A file that cannot be opened or has fewer than four bytes is no error here: its glyphs can
    // still be drawn from the face, which is open already.
    if (!in.read(magic, 4)) return DocumentFont::Kind::Outlines;
    if (std::memcmp(magic, "\0\1\0\0", 4) == 0 || std::memcmp(magic, "true", 4) == 0) return DocumentFont::Kind::TrueType;
    if (std::memcmp(magic, "OTTO", 4) == 0) return DocumentFont::Kind::OpenType;
    return DocumentFont::Kind::Outlines;
}

// Makes a face's name fit to stand as a PDF or PostScript name: each blank, control, non-ASCII
// byte, delimiter or '#' becomes an underscore, so "My Font/B" gives "My_Font_B". A null or empty
// name gives "Font", so the result is never empty.
std::string SafeName(const char* name) {
    std::string out;
    for (const char* p = name; p && *p; ++p) {
        auto b = static_cast<unsigned char>(*p);
        bool plain = b > 0x20 && b < 0x7F && std::strchr("()<>[]{}/%#", *p) == nullptr;
        out += plain ? *p : '_';
    }
    return out.empty() ? "Font" : out;
}

}  // namespace

// The comparison is exact and case-sensitive, on the PostScript name rather than the family:
// "NimbusSans-Bold" gives "Helvetica-Bold". A face without such a name, or one not in the table,
// gives an empty string, which For takes as the sign to write outlines.
std::string ResidentName(FT_Face face) {
    const char* ps = FT_Get_Postscript_Name(face);
    if (!ps) return {};
    for (const auto& r : kResident)
        if (std::strcmp(ps, r[0]) == 0) return r[1];
    return {};
}

// Records are found by the face pointer, which is enough because OpenFace hands out one face per
// file and index and keeps it open. The last answer is tried first, as text tends to stay in one
// font. The returned reference stays good while the list grows, since each record has its own
// allocation.
DocumentFont& DocumentFonts::For(const ScalableFont& font) {
    if (font.face() == last_face_) return *last_;
    for (auto& f : fonts_) {
        if (f->face == font.face()) {
            last_face_ = f->face;
            last_ = f.get();
            return *f;
        }
    }
    // FreeType's face is shared with the program's thread, which measures with it.
    std::lock_guard<std::recursive_mutex> hold(FaceLock());
    auto f = std::make_unique<DocumentFont>();
    // Records are never removed, so the list's size plus one is a number no other record has.
    f->id = static_cast<int>(fonts_.size()) + 1;
    f->face = font.face();
    f->file = font.file();
    f->upem = f->face->units_per_EM ? f->face->units_per_EM : 1000;
    f->ps_name = SafeName(FT_Get_Postscript_Name(f->face));
    if (format_ == Format::PostScript) {
        // In PostScript a font file is never embedded: a face is either named as the printer's own
        // or drawn from outlines.
        f->resident = ResidentName(f->face);
        f->kind = f->resident.empty() ? DocumentFont::Kind::Outlines : DocumentFont::Kind::Resident;
    } else {
        f->kind = EmbeddableKind(f->file, font.face_index());
        // A plain (not CID-keyed) set of PostScript outlines with glyph names makes a simple font.
        FT_Bool cid = 0;
        // If one of these tests fails the kind stays OpenType, and the file is embedded whole with
        // its glyphs addressed by number.
        if (f->kind == DocumentFont::Kind::OpenType && FT_HAS_GLYPH_NAMES(f->face) &&
            FT_Get_CID_Is_Internally_CID_Keyed(f->face, &cid) == 0 && !cid)
            f->kind = DocumentFont::Kind::Compact;
    }
    // At least one entry, because InkBox, AssignNewCode and CidOf turn a glyph number out of range
    // into 0 and then index with it.
    size_t glyphs = static_cast<size_t>(std::max<FT_Long>(f->face->num_glyphs, 1));
    f->unicode.assign(glyphs, 0);
    f->boxes.assign(glyphs, {});
    f->used.assign(glyphs, 0);
    for (unsigned c = 0x20; c < 0x7F; ++c) {
        unsigned gid = FT_Get_Char_Index(f->face, c);
        f->ascii_glyph[c] = gid;
        const DocumentFont::Box& b = f->InkBox(gid);
        // A glyph without ink, such as the blank, has an empty box and must not count towards the
        // bounds.
        if (b.xmax <= b.xmin) continue;
        FT_Fixed adv = 0;
        FT_Get_Advance(f->face, gid, FT_LOAD_NO_SCALE, &adv);
        auto& a = f->ascii_ink;
        a.left = std::min(a.left, b.xmin);
        // Ink past the advance: a right edge at 620 with an advance of 600 gives 20. All four
        // bounds start at 0, so ink that stays inside the advance leaves left and overhang at 0.
        a.overhang = std::max(a.overhang, b.xmax - static_cast<int32_t>(adv));
        a.top = std::max(a.top, b.ymax);
        a.bottom = std::min(a.bottom, b.ymin);
    }
    // Only kinds that write one-byte codes need these tables; the others get their codes from
    // CidOf.
    if (!f->ByGlyphNumber()) {
        // Printable ASCII keeps its own codes in the first subfont.
        f->glyph_code.assign(glyphs, -1);
        f->subfonts.emplace_back();
        f->subfonts[0].fill(-1);
        f->subfont_chars.emplace_back();
        f->subfont_chars[0].fill(0);
        for (unsigned c = 0x20; c < 0x7F; ++c) {
            unsigned gid = f->ascii_glyph[c];
            // A character the face lacks takes its code too, with glyph 0, so no other glyph can
            // land on a printable ASCII code of this subfont.
            f->subfonts[0][c] = static_cast<int32_t>(gid);
            f->subfont_chars[0][c] = c;
            if (gid >= glyphs) continue;
            // When several characters share a glyph, the lowest one gives the glyph its first
            // code. The glyph is not marked used here; that happens only when it is drawn.
            if (f->glyph_code[gid] < 0) f->glyph_code[gid] = static_cast<int32_t>(c);
            if (!f->unicode[gid]) f->unicode[gid] = c;
        }
    }
    last_face_ = f->face;
    last_ = f.get();
    fonts_.push_back(std::move(f));
    return *fonts_.back();
}

// The slow path of CodeOf. The answer is stored under the character with the glyph as asked for,
// not as corrected to 0, so that CodeOf's comparison succeeds the next time. A character drawn
// later with another glyph replaces the entry, and the code given before is still found through
// the tables.
unsigned DocumentFont::AssignCode(unsigned gid, uint32_t asked_code) {
    unsigned assigned = AssignNewCode(gid, asked_code);
    if (asked_code < kRememberedCodes) {
        if (remembered_.empty()) remembered_.resize(kRememberedCodes);
        remembered_[asked_code] = {gid, assigned, 1};
    }
    return assigned;
}

unsigned DocumentFont::AssignNewCode(unsigned gid, uint32_t code) {
    if (gid >= glyph_code.size()) gid = 0;
    Use(gid, code);
    int32_t first = glyph_code[gid];
    // Glyph in the upper half, character in the lower: glyph 5 for 0x41 gives 0x500000041.
    uint64_t key = (static_cast<uint64_t>(gid) << 32) | code;
    // The glyph's first code serves again if the character is unknown (0) or the one that code
    // stands for. Otherwise this pair may have got a code of its own earlier.
    if (first >= 0) {
        if (code == 0 || subfont_chars[static_cast<size_t>(first) >> 8][static_cast<size_t>(first) & 0xFF] == code)
            return static_cast<unsigned>(first);
        if (auto it = other_codes_.find(key); it != other_codes_.end()) return it->second;
    }
    // Subfont 0's free codes: the upper half, then the controls; later subfonts use all but 0.
    auto next_free = [](const std::array<int32_t, 256>& sub, bool first) -> int {
        // Codes 0x20 to 0x7E are left out of the search as they belong to ASCII. That leaves 128 +
        // 31 + 1 = 160 codes here, against 255 in each later subfont.
        if (first) {
            for (int c = 0x80; c < 0x100; ++c)
                if (sub[c] < 0) return c;
            for (int c = 1; c < 0x20; ++c)
                if (sub[c] < 0) return c;
            return sub[0x7F] < 0 ? 0x7F : -1;
        }
        for (int c = 1; c < 0x100; ++c)
            if (sub[c] < 0) return c;
        return -1;
    };
    // Looking at the last subfont is enough: a new one is started only when the one before it is
    // full.
    size_t s = subfonts.size() - 1;
    int c = next_free(subfonts[s], s == 0);
    if (c < 0) {
        subfonts.emplace_back();
        subfonts.back().fill(-1);
        subfont_chars.emplace_back();
        subfont_chars.back().fill(0);
        s = subfonts.size() - 1;
        c = 1;
    }
    subfonts[s][static_cast<size_t>(c)] = static_cast<int32_t>(gid);
    subfont_chars[s][static_cast<size_t>(c)] = code;
    // The 161st code handed out is the first of subfont 1: (1 << 8) | 1 = 0x101.
    auto assigned = static_cast<uint32_t>((s << 8) | static_cast<unsigned>(c));
    if (first < 0) glyph_code[gid] = static_cast<int32_t>(assigned);
    else other_codes_[key] = assigned;
    return assigned;
}

// The code must be taken, since its glyph is used as an index without a check. A missing U+20AC,
// drawn as glyph 0, is named "uni20AC", so the text can still be read back; a missing U+1F600
// becomes "u1F600".
std::string DocumentFont::CodeName(size_t sub, int code, bool any_name) const {
    auto g = static_cast<unsigned>(subfonts[sub][static_cast<size_t>(code)]);
    uint32_t u = subfont_chars[sub][static_cast<size_t>(code)];
    int32_t first = glyph_code[g];
    bool own = first < 0 || u == 0 || subfont_chars[static_cast<size_t>(first) >> 8][static_cast<size_t>(first) & 0xFF] == u;
    // The .notdef stands for characters the face lacks: each code is named after its own.
    if (u == 0 || (g != 0 && (own || !any_name))) return GlyphName(g);
    char buf[16];
    std::snprintf(buf, sizeof buf, u < 0x10000 ? "uni%04X" : "u%X", u);
    return buf;
}

unsigned DocumentFont::CidOf(unsigned gid, uint32_t code) {
    if (gid >= used.size()) gid = 0;
    // Must come before the comparison below: on a glyph's first drawing it records the character,
    // so that the first character gets the glyph number itself.
    Use(gid, code);
    if (code == 0 || unicode[gid] == code) return gid;
    // Past the glyphs of an OpenType font a code draws its .notdef, which is right only for it.
    if (kind == Kind::OpenType && gid != 0) return gid;
    uint64_t key = (static_cast<uint64_t>(gid) << 32) | code;
    if (auto it = other_codes_.find(key); it != other_codes_.end()) return it->second;
    // In a TrueType face of 500 glyphs, glyph 36 drawn first for 0x41 keeps code 36; drawn later
    // for 0x391 it gets 500, and the next such pair 501.
    size_t cid = used.size() + extra_cids.size();
    // Two bytes hold no higher code. The glyph number still draws the right shape, though it
    // stands for the glyph's first character.
    if (cid > 0xFFFF) return gid;
    extra_cids.push_back({gid, code});
    other_codes_[key] = static_cast<uint32_t>(cid);
    return static_cast<unsigned>(cid);
}

DocumentFont::Char DocumentFont::LoadChar(uint32_t code) {
    constexpr uint32_t kCachedCodes = 0x3000;  // as the fonts cache them
    std::lock_guard<std::recursive_mutex> hold(FaceLock());
    // The same test as in ScalableFont::Measure, so that the glyph drawn is the one that was
    // measured.
    bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    Char c;
    c.gid = FT_Get_Char_Index(face, control ? ' ' : code);
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face, c.gid, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    c.units = static_cast<int32_t>(adv);
    c.known = true;
    if (code < kCachedCodes) {
        if (chars.empty()) chars.resize(kCachedCodes);
        chars[code] = c;
    }
    return c;
}

// The number must be inside the table, which InkBox sees to. The box is marked known before the
// glyph is loaded, so a glyph that fails to load is not tried again.
void DocumentFont::LoadBox(unsigned gid) {
    Box& b = boxes[gid];
    b.known = true;
    std::lock_guard<std::recursive_mutex> hold(FaceLock());
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        // Unknown shape: anywhere the face's glyphs may reach.
        b.xmin = static_cast<int32_t>(face->bbox.xMin), b.ymin = static_cast<int32_t>(face->bbox.yMin);
        b.xmax = static_cast<int32_t>(face->bbox.xMax), b.ymax = static_cast<int32_t>(face->bbox.yMax);
        return;
    }
    // The face has a single glyph slot that the next load overwrites, so the lock is held until
    // the box has been copied out.
    FT_GlyphSlot g = face->glyph;
    if (g->format != FT_GLYPH_FORMAT_OUTLINE || g->outline.n_points == 0) return;  // no ink
    FT_BBox box;
    // The control box takes in the curves' control points: it may be larger than the ink but never
    // cuts into it.
    FT_Outline_Get_CBox(&g->outline, &box);
    b.xmin = static_cast<int32_t>(box.xMin), b.ymin = static_cast<int32_t>(box.yMin);
    b.xmax = static_cast<int32_t>(box.xMax), b.ymax = static_cast<int32_t>(box.yMax);
}

std::string DocumentFont::GlyphName(unsigned gid) const {
    if (gid == 0) return ".notdef";
    if (FT_HAS_GLYPH_NAMES(face)) {
        std::lock_guard<std::recursive_mutex> hold(FaceLock());
        char name[64] = {};
        // Another glyph that calls itself .notdef is passed over, so that its code is not written
        // as the missing glyph. It then gets a name from its character, such as "uni0416", or from
        // its number, such as "g57".
        if (FT_Get_Glyph_Name(face, gid, name, sizeof name) == 0 && name[0] && std::strcmp(name, ".notdef") != 0)
            return SafeName(name);
    }
    uint32_t u = gid < unicode.size() ? unicode[gid] : 0;
    char buf[16];
    if (u && u < 0x10000) std::snprintf(buf, sizeof buf, "uni%04X", u);
    else if (u) std::snprintf(buf, sizeof buf, "u%X", u);
    else std::snprintf(buf, sizeof buf, "g%u", gid);
    return buf;
}

namespace {

// State handed through FreeType's outline callbacks. The current point is kept because FreeType
// passes a curve without its start, and the flag tells that a contour still waits for its closing
// "h".
struct PathBuilder {
    std::string* out;
    FT_Vector cur{0, 0};
    bool open = false;
    void Point(double x, double y) {
        syntax::Real(*out, x, 2);
        *out += ' ';
        syntax::Real(*out, y, 2);
        *out += ' ';
    }
};

// FreeType reports no end of a contour, only the start of the next, so the previous one is closed
// here and the last one in ShapeOf. As in the other callbacks, returning 0 lets the walk go on.
int MoveTo(const FT_Vector* to, void* user) {
    auto* b = static_cast<PathBuilder*>(user);
    if (b->open) *b->out += "h\n";
    b->Point(to->x, to->y);
    *b->out += "m\n";
    b->cur = *to;
    b->open = true;
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    auto* b = static_cast<PathBuilder*>(user);
    b->Point(to->x, to->y);
    *b->out += "l\n";
    b->cur = *to;
    return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* b = static_cast<PathBuilder*>(user);
    // A quadratic segment as the cubic that draws the same curve.
    double x0 = b->cur.x, y0 = b->cur.y;
    // Each cubic control point lies two thirds of the way from an end to the quadratic one: from
    // (0,0) by (30,60) to (60,0) gives (20,40) and (40,40).
    b->Point(x0 + 2.0 / 3.0 * (c->x - x0), y0 + 2.0 / 3.0 * (c->y - y0));
    b->Point(to->x + 2.0 / 3.0 * (c->x - to->x), to->y + 2.0 / 3.0 * (c->y - to->y));
    b->Point(to->x, to->y);
    *b->out += "c\n";
    b->cur = *to;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* b = static_cast<PathBuilder*>(user);
    b->Point(c1->x, c1->y);
    b->Point(c2->x, c2->y);
    b->Point(to->x, to->y);
    *b->out += "c\n";
    b->cur = *to;
    return 0;
}

}  // namespace

// A glyph that cannot be loaded gives an empty path and zero width; one without ink, such as the
// blank, still gives its advance. The lock covers the whole walk, since the outline lives in the
// face's shared slot.
GlyphShape ShapeOf(FT_Face face, unsigned gid) {
    GlyphShape s;
    std::lock_guard<std::recursive_mutex> hold(FaceLock());
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return s;
    FT_GlyphSlot g = face->glyph;
    s.advance = static_cast<double>(g->metrics.horiAdvance);
    if (g->format != FT_GLYPH_FORMAT_OUTLINE || g->outline.n_points == 0) return s;
    FT_BBox box;
    FT_Outline_Get_CBox(&g->outline, &box);
    s.xmin = box.xMin;
    s.ymin = box.yMin;
    s.xmax = box.xMax;
    s.ymax = box.yMax;
    PathBuilder b{&s.path};
    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    FT_Outline_Decompose(&g->outline, &funcs, &b);
    if (b.open) s.path += "h\n";
    return s;
}

}  // namespace print
