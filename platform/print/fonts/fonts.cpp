// Scalable printer fonts through fontconfig and FreeType.
#include "platform/print/fonts/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <strings.h>

#include "platform/gdi/fontconfig.h"
#include "platform/kernel/bytescan.h"
#include "platform/kernel/codepage.h"

namespace print {
namespace {

// std::lround's rounding (halves away from zero) inline, without its call for every measured run;
// the difference from the truncated value is exact for any width a page can hold.
int RoundedWidth(double v) {
    // 2.5 truncates to 2 with a rest of 0.5 and becomes 3; -2.5 truncates to -2 with a rest of
    // -0.5 and becomes -3.
    auto t = static_cast<long long>(v);
    double rest = v - static_cast<double>(t);
    if (rest >= 0.5) ++t;
    else if (rest <= -0.5) --t;
    return static_cast<int>(t);
}

// Point sizes offered for every scalable face.
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
constexpr double kDefaultPoints = 10.0;

// The order of the tests decides: "sans" is looked for before "serif", so that "Sans Serif" comes
// out as swiss and not roman. A fixed pitch outweighs the name, and a name that matches nothing
// counts as swiss.
BYTE FamilyBits(const std::string& family, bool fixed) {
    if (fixed) return FF_MODERN;
    std::string f = family;
    for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (f.find("sans") != std::string::npos || f.find("gothic") != std::string::npos) return FF_SWISS;
    if (f.find("serif") != std::string::npos || f.find("roman") != std::string::npos ||
        f.find("times") != std::string::npos || f.find("bookman") != std::string::npos ||
        f.find("schoolbook") != std::string::npos || f == "p052" || f == "c059")
        return FF_ROMAN;
    if (f.find("chancery") != std::string::npos || f == "z003") return FF_SCRIPT;
    if (f.find("symbol") != std::string::npos || f.find("dingbat") != std::string::npos || f == "d050000l")
        return FF_DECORATIVE;
    return FF_SWISS;
}

// Started once, at the first call. A failure is kept as null, and OpenFace then answers null for
// each file it has not opened.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Faces stay open for the process: cairo font faces made from them may outlive any one font.
FT_Face OpenFace(const std::string& file, int index) {
    // The cache has no lock of its own: the caller must hold FaceLock, as RealizeNew does.
    // Failures are stored as null too, so a bad file is tried only once.
    static std::map<std::pair<std::string, int>, FT_Face> cache;
    auto key = std::make_pair(file, index);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
    // A face with bitmaps alone has no outlines to scale to the printer's resolution.
    if (face && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    cache[key] = face;
    return face;
}

// Describes the font fontconfig found, which may differ from the one asked for; RealizeNew
// compares weight and slant with the request to decide what must be imitated.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool fixed = false;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Fontconfig answers with the nearest font, so success does not mean that the family asked for
// exists. The result is false, with the output untouched, when there is no configuration or match,
// or when the match lacks a file or family name or is not scalable.
bool MatchFont(const std::string& family, bool want_fixed, int weight, bool italic, Match* m) {
    FcConfig* config = gdi::FontConfig();
    if (!config) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (want_fixed) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Only two weights are asked for; FindFont's key splits requests at the same value, and the
    // two must stay in step.
    FcPatternAddInteger(pat, FC_WEIGHT, weight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig needs both substitutions, in this order, before a match: first the configured
    // rules and aliases, then defaults for what is still unset.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* found = FcFontMatch(config, pat, &res);
    FcPatternDestroy(pat);
    if (!found) return false;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0, spacing = FC_PROPORTIONAL, w = FC_WEIGHT_REGULAR, s = FC_SLANT_ROMAN;
    FcBool scalable = FcFalse;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
              FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch &&
              FcPatternGetBool(found, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
    if (ok) {
        // These properties may be missing from a pattern; the variables then keep the defaults set
        // above.
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &w);
        FcPatternGetInteger(found, FC_SLANT, 0, &s);
        // The strings belong to the found pattern, so they are copied before it is destroyed.
        m->file = reinterpret_cast<const char*>(file);
        m->family = reinterpret_cast<const char*>(fam);
        m->index = index;
        m->fixed = spacing >= FC_MONO;
        m->weight = w;
        m->slant = s;
    }
    FcPatternDestroy(found);
    return ok;
}

// A match takes fontconfig a good part of a millisecond and printing realizes its font on every
// page, so answers are kept for the process, as the face list is.
bool FindFont(const std::string& family, bool want_fixed, int weight, bool italic, Match* m) {
    static std::mutex lock;
    static std::map<std::tuple<std::string, bool, bool, bool>, std::optional<Match>> cache;
    std::lock_guard<std::mutex> hold(lock);
    // Weights 600 and 700 share an entry because MatchFont asks for bold in both cases.
    auto key = std::make_tuple(family, want_fixed, weight >= FW_SEMIBOLD, italic);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Match found;
        std::optional<Match> answer;
        // No match is an answer as well: it is stored as an empty optional, so the search is not
        // repeated.
        if (MatchFont(family, want_fixed, weight, italic, &found)) answer = found;
        it = cache.emplace(key, std::move(answer)).first;
    }
    if (!it->second) return false;
    *m = *it->second;
    return true;
}

}  // namespace

// Splits text into characters with their byte offsets and lengths, so that a caller can find its
// way back to the source: an "a" followed by a two-byte character gives offsets 0 and 1, lengths 1
// and 2.
std::vector<Char> DecodeText(std::string_view text) {
    std::vector<Char> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        char32_t cp = kernel::DecodeChar(text.substr(i), &len);
        // Each round must move on by at least one byte, or the loop would not end.
        if (len == 0) len = 1;
        out.push_back({static_cast<uint32_t>(cp), i, len});
        i += len;
    }
    return out;
}

// The list is built at the first call and kept for the process, even when it is empty for lack of
// a configuration. It comes out sorted by lower-case name, the order of the map it is gathered in.
const std::vector<FaceInfo>& ScalableFaces() {
    static std::vector<FaceInfo> faces = [] {
        std::vector<FaceInfo> list;
        FcConfig* config = gdi::FontConfig();
        if (!config) return list;
        FcPattern* pat = FcPatternCreate();
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(config, pat, os);
        std::map<std::string, FaceInfo> byname;
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* fam = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
                std::string name = reinterpret_cast<const char*>(fam);
                if (name.empty() || name.size() >= LF_FACESIZE) continue;  // must fit lfFaceName
                int spacing = FC_PROPORTIONAL;
                FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
                // The set may name a family more than once, with different spacings or in another
                // case. They are folded into one entry that keeps the first spelling and counts as
                // fixed if one of them is.
                std::string key = name;
                for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto [it, fresh] = byname.try_emplace(key);
                if (fresh) it->second.family = name;
                if (spacing >= FC_MONO) it->second.fixed = true;
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        // The family bits depend on the pitch, which is certain only after the whole set has been
        // read.
        for (auto& [key, f] : byname) {
            f.family_bits = FamilyBits(f.family, f.fixed);
            list.push_back(f);
        }
        return list;
    }();
    return faces;
}

// One lock for all faces. It must be recursive: DocumentFonts::For holds it while LoadBox takes it
// again, and RealizeNew holds it while calling Measure.
std::recursive_mutex& FaceLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Printing asks for its font again on every page; the same request gets the same font, and with
// it the advances measured so far. The fonts are read-only once made, so they can be shared.
std::shared_ptr<ScalableFont> ScalableFont::Realize(const LOGFONT& req, int dpi_x, int dpi_y) {
    LOGFONT key = req;
    size_t face = strnlen(key.lfFaceName, LF_FACESIZE);
    std::memset(key.lfFaceName + face, 0, LF_FACESIZE - face);  // what follows the name is no part of it
    // The structure's raw bytes serve as the key, so requests that differ in one field, even one
    // that RealizeNew does not read, count as different.
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    bytes += std::to_string(dpi_x) + "x" + std::to_string(dpi_y);
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<ScalableFont>> made;
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = made.find(bytes); it != made.end()) return it->second;
    // Made under the lock, so that two threads asking for the same font do not both make it. The
    // lock is not recursive: RealizeNew must not call back into Realize.
    auto f = RealizeNew(req, dpi_x, dpi_y);
    // Clearing drops only the map's references; fonts still held by callers live on.
    if (made.size() >= 64) made.clear();  // a program trying every size does not keep them all
    if (f) made.emplace(std::move(bytes), f);
    return f;
}

std::shared_ptr<ScalableFont> ScalableFont::RealizeNew(const LOGFONT& req, int dpi_x, int dpi_y) {
    // The name may fill its whole field without a terminator; the extra byte supplies one.
    char facebuf[LF_FACESIZE + 1] = {};
    std::memcpy(facebuf, req.lfFaceName, LF_FACESIZE);
    std::string family = facebuf;
    int pitch = req.lfPitchAndFamily & 0x0F;
    int fam = req.lfPitchAndFamily & 0xF0;
    bool want_fixed = pitch == FIXED_PITCH;
    // Without a name, the pitch and family bits choose one of fontconfig's generic families.
    if (family.empty()) {
        if (want_fixed || fam == FF_MODERN) family = "monospace";
        else if (fam == FF_ROMAN) family = "serif";
        else family = "sans-serif";
    }
    bool italic = req.lfItalic != 0;
    Match m;
    if (!FindFont(family, want_fixed, req.lfWeight, italic, &m)) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(FaceLock());
    FT_Face face = OpenFace(m.file, m.index);
    if (!face) return nullptr;

    auto f = std::shared_ptr<ScalableFont>(new ScalableFont);
    f->face_ = face;
    f->family_ = m.family;
    f->file_ = m.file;
    f->index_ = m.index;
    double upem = face->units_per_EM ? face->units_per_EM : 1000;
    // FreeType gives the descender as a negative number below the baseline; here it becomes a
    // positive depth.
    double asc = face->ascender, desc = -face->descender;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. When the table is there, its
    // Windows ascent and descent replace the face's own and set the cell.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    // The sum is a divisor below, so it must be above zero.
    if (asc + desc <= 0) {
        asc = upem * 0.8;
        desc = upem * 0.2;
    }
    // A positive height asks for the cell (ascent plus descent), a negative one for the em.
    double y_ratio = static_cast<double>(dpi_y) / 72.0;
    // With 1000 units per em, ascent 900 and descent 300, a height of 120 gives an em of 120 *
    // 1000 / 1200 = 100, while -120 gives an em of 120.
    if (req.lfHeight > 0) f->em_ = req.lfHeight * upem / (asc + desc);
    else if (req.lfHeight < 0) f->em_ = -req.lfHeight;
    else f->em_ = kDefaultPoints * y_ratio;
    // Keeps the cell, not just the em, within 32767 device units.
    f->em_ = std::min(f->em_, 32767.0 / ((asc + desc) / upem));
    f->scale_ = f->em_ / upem;

    double avg = 0;
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) avg = os2->xAvgCharWidth;
    else {
        FT_Fixed adv = 0;
        unsigned gi = FT_Get_Char_Index(face, 'x');
        if (gi && FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE, &adv) == 0) avg = static_cast<double>(adv);
        else avg = upem / 2;
    }
    // Makes up for unequal resolutions: 300 by 600 dpi gives 0.5. A requested width replaces this
    // ratio, as it is in horizontal device units already: with an average of 500 units at scale
    // 0.1, a width of 25 gives 25 / 50 = 0.5.
    f->xscale_ = static_cast<double>(dpi_x) / dpi_y;
    if (req.lfWidth > 0 && avg > 0) f->xscale_ = req.lfWidth / (avg * f->scale_);
    // Bold and italic are imitated only when the match lacks them; an oblique face counts as
    // italic.
    f->fake_bold_ = req.lfWeight >= FW_SEMIBOLD && m.weight < FC_WEIGHT_DEMIBOLD;
    f->fake_italic_ = italic && m.slant == FC_SLANT_ROMAN;

    TEXTMETRIC& tm = f->tm_;
    tm.tmAscent = static_cast<int>(std::lround(asc * f->scale_));
    tm.tmDescent = static_cast<int>(std::lround(desc * f->scale_));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - static_cast<int>(std::lround(f->em_)));
    double gap = face->height - (face->ascender - face->descender);
    tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(gap * f->scale_)));
    tm.tmAveCharWidth = static_cast<int>(std::lround(avg * f->scale_ * f->xscale_));
    tm.tmMaxCharWidth = static_cast<int>(std::lround(face->max_advance_width * f->scale_ * f->xscale_));
    tm.tmWeight = req.lfWeight >= FW_SEMIBOLD || m.weight >= FC_WEIGHT_DEMIBOLD ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = req.lfUnderline ? 1 : 0;
    tm.tmStruckOut = req.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    // The low bit is set for a variable pitch, the reverse of what its name in the Windows headers
    // suggests.
    tm.tmPitchAndFamily = static_cast<BYTE>((m.fixed ? 0 : 1) | 0x08 | FamilyBits(m.family, m.fixed));
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dpi_x;
    tm.tmDigitizedAspectY = dpi_y;
    // Must come after the face and both scales are set, since Measure uses them. TextWidth relies
    // on the unit table for text below 0x80.
    for (unsigned ch = 0; ch < 128; ++ch) {
        f->ascii_advance_[ch] = f->Measure(ch, &f->ascii_glyph_[ch], &f->ascii_units_[ch]);
        if (ch >= 0x20 && ch < 0x7F) f->max_ascii_advance_ = std::max(f->max_ascii_advance_, f->ascii_advance_[ch]);
    }
    // Control characters measure as the blank, so they do not spoil the test for a fixed-pitch
    // face. TextWidth can then multiply instead of adding up.
    if (std::all_of(std::begin(f->ascii_units_), std::end(f->ascii_units_), [&](int32_t u) { return u == f->ascii_units_[0]; }))
        f->uniform_ascii_units_ = f->ascii_units_[0];
    // FreeType counts the position upwards from the baseline, so a line below it is negative; the
    // sign is turned to give a distance downwards. Faces that state no position get a tenth of the
    // em.
    f->underline_pos_ = face->underline_position ? -face->underline_position * f->scale_ : f->em_ * 0.1;
    // Never thinner than one device unit, so that the line does not vanish at small sizes.
    f->thickness_ = std::max(1.0, (face->underline_thickness ? face->underline_thickness : upem / 20) * f->scale_);
    return f;
}

// At 600 dpi the height is -83, from 10 * 600 / 72 = 83.3; the minus sign asks for the em rather
// than the cell. The result is null if no font can be realized.
std::shared_ptr<ScalableFont> ScalableFont::Default(int dpi_x, int dpi_y) {
    LOGFONT lf{};
    lf.lfHeight = -static_cast<int>(std::lround(kDefaultPoints * dpi_y / 72.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(lf.lfFaceName, "Courier");
    return Realize(lf, dpi_x, dpi_y);
}

double ScalableFont::Measure(uint32_t code, unsigned* glyph, int32_t* units) const {
    std::lock_guard<std::recursive_mutex> hold(FaceLock());
    // A control character (a tab drawn as text, a form feed) prints as a blank, as on the
    // text-only printer, rather than as whatever the face shows for a missing character.
    bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    *glyph = FT_Get_Char_Index(face_, control ? ' ' : code);
    // The advance is taken in font units and scaled only in the result: 600 units at scale 0.1 and
    // horizontal scale 0.5 give 30. A failed look-up counts as zero width.
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face_, *glyph, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    *units = static_cast<int32_t>(adv);
    return static_cast<double>(adv) * scale_ * xscale_;
}

// Answers from a table in blocks: the code's upper bits choose the block, made on first use, and
// the lower bits the entry. A negative advance marks an entry not measured yet. Codes past the
// table are measured each time. The units pointer may be null, but the glyph pointer may not.
double ScalableFont::LookUp(uint32_t code, unsigned* glyph, int32_t* units) const {
    int32_t u = 0;
    if (code >= kCachedCodes) {
        double advance = Measure(code, glyph, &u);
        if (units) *units = u;
        return advance;
    }
    auto& block = cache_[code >> kBlockBits];
    if (!block) block = std::make_unique<Cached[]>(size_t{1} << kBlockBits);
    Cached& c = block[code & ((1u << kBlockBits) - 1)];
    if (c.advance < 0) c.advance = Measure(code, &c.glyph, &c.units);
    *glyph = c.glyph;
    if (units) *units = c.units;
    return c.advance;
}

// Each glyph's position is the unrounded sum of the advances before it, so rounding errors do not
// build up along the line.
std::vector<ScalableFont::Glyph> ScalableFont::Layout(std::string_view text) const {
    std::vector<Glyph> out;
    double x = 0;
    for (const Char& c : DecodeText(text)) {
        unsigned gi;
        double adv = Advance(c.code, &gi);
        out.push_back({gi, x, c.offset, c.length});
        x += adv;
    }
    return out;
}

// Adds up whole font units and rounds once at the end: three characters of 10.4 give 31, where
// rounding each one would give 30. The loop alternates between runs below 0x80, read from the
// tables, and runs of other characters, which are decoded.
int ScalableFont::TextWidth(std::string_view text) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    int64_t units = 0;
    int utf8 = -1;  // the code page, asked for at the first character of 0x80 or more
    for (size_t i = 0; i < n;) {
        // Bytes below 0x80 are the same characters in every code page.
        size_t ascii = kernel::AsciiPrefix(s + i, n - i);
        if (uniform_ascii_units_) {
            units += static_cast<int64_t>(ascii) * uniform_ascii_units_;
        } else {
            for (size_t k = 0; k < ascii; ++k) units += ascii_units_[s[i + k]];
        }
        i += ascii;
        if (i == n) break;
        // Characters of two bytes (Latin letters, mostly) come in a row: they are decoded here
        // without a call while the code page is UTF-8.
        if (utf8 < 0) utf8 = kernel::AnsiCodePage() == kernel::CodePage::Utf8;
        do {
            size_t len = 1;
            uint32_t code;
            unsigned c0 = s[i];
            // The lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong
            // forms. For C3 A9 the code is (3 << 6) | 0x29 = 0xE9. Anything else, a broken
            // sequence included, goes to DecodeChar.
            if (utf8 && c0 >= 0xC2 && c0 <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
                code = ((c0 & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
                len = 2;
            } else {
                code = static_cast<uint32_t>(kernel::DecodeChar(text.substr(i), &len));
            }
            unsigned gi;
            int32_t u = 0;
            if (const Cached* c = CachedFor(code)) u = c->units;
            else LookUp(code, &gi, &u);
            units += u;
            i += len ? len : 1;
        } while (i < n && s[i] >= 0x80);
    }
    return RoundedWidth(static_cast<double>(units) * scale_ * xscale_);
}

// Without a face name each family is reported once, at the default size; with one, that family is
// reported at each standard size. The callback stops the listing by returning 0. The result is its
// last answer, or 0 if nothing was reported.
int EnumScalableFonts(const char* face, FONTENUMPROC proc, LPARAM data, int dpi_x, int dpi_y) {
    if (!proc) return 0;
    // Returns false when the face cannot be realised (it is then left out).
    auto report = [&](const FaceInfo& f, double points, int* r) -> bool {
        LOGFONT lf{};
        lf.lfHeight = -static_cast<int>(std::lround(points * dpi_y / 72.0));
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = static_cast<BYTE>((f.fixed ? FIXED_PITCH : VARIABLE_PITCH) | f.family_bits);
        std::strncpy(lf.lfFaceName, f.family.c_str(), LF_FACESIZE - 1);
        auto font = ScalableFont::Realize(lf, dpi_x, dpi_y);
        if (!font) return false;
        // A copy, so that a callback that writes to the metrics does not change the font shared
        // through Realize's cache.
        TEXTMETRIC tm = font->Metrics();
        // Sizes are reported as cell heights and average widths, as a request takes them back.
        lf.lfHeight = tm.tmHeight;
        lf.lfWidth = tm.tmAveCharWidth;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = PROOF_QUALITY;
        *r = proc(&lf, &tm, DEVICE_FONTTYPE, data);
        return true;
    };
    int result = 0;
    if (!face) {
        for (const FaceInfo& f : ScalableFaces()) {
            int r;
            if (!report(f, kDefaultPoints, &r)) continue;
            result = r;
            if (r == 0) break;
        }
        return result;
    }
    for (const FaceInfo& f : ScalableFaces()) {
        // Names are compared without regard to case, as ScalableFaces folds them, so at most one
        // entry fits and the search ends after it.
        if (strcasecmp(f.family.c_str(), face) != 0) continue;
        for (int pt : kStandardSizes) {
            int r;
            if (!report(f, pt, &r)) continue;
            result = r;
            if (r == 0) break;
        }
        break;
    }
    return result;
}

}  // namespace print
