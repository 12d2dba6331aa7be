// Screen fonts: LOGFONT requests matched to the 100-dpi bitmap Helvetica or to scalable fonts
// through fontconfig, rendered by FreeType in monochrome, with metrics and a glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/fontconfig.h"
#include "platform/gdi/raster.h"

namespace gdi {
namespace {

// Turns a LOGFONT request into a ready ScreenFont. RealizeScreenFont looks for a live font built
// from an equal request and otherwise calls Realize, which picks a bitmap or scalable file, opens
// it with FreeType and sets its size. The face then passes to FtFont, which owns it from there on.
// FtFont reads its metrics from the face's current size and loads glyphs in its constructor, so
// the size must be set before the object is made. EnumScreenFonts goes through the same path, so
// the metrics it reports are those of fonts that can really be drawn.
constexpr const char* kBitmapDir = "/usr/share/fonts/X11/100dpi/";

// The static is initialised once, even with several threads calling. A failed start is remembered
// as null, and Realize then returns null for every request.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

// The whole of a gzip-compressed (or plain) file, or nothing when it cannot be read.
std::vector<unsigned char> Inflate(const std::string& file) {
    std::vector<unsigned char> out;
    gzFile gz = gzopen(file.c_str(), "rb");
    if (!gz) return out;
    unsigned char buf[65536];
    int n;
    while ((n = gzread(gz, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    // A read error part way drops what was read so far, so a truncated font is not parsed. The
    // empty result sends OpenBitmapFace to FT_New_Face instead.
    if (n < 0) out.clear();
    gzclose(gz);
    return out;
}

// The bitmap faces come gzip-compressed. FreeType reads such a file through a stream that inflates
// it again from its start at every backward seek, and the PCF reader seeks back and forth between
// its tables: each file is inflated once instead, and its faces made from memory.
FT_Error OpenBitmapFace(FT_Library lib, const std::string& file, FT_Face* face) {
    static std::mutex lock;
    // FT_New_Memory_Face does not copy the bytes it is given, so each buffer has to outlive the
    // faces made from it. That is why the map is never freed and no entry is erased.
    static auto* inflated = new std::map<std::string, std::vector<unsigned char>>;  // faces read from them: kept
    const std::vector<unsigned char>* data;
    {
        std::lock_guard hold(lock);
        auto it = inflated->find(file);
        // A file that could not be read is stored as an empty entry, so Inflate does not try it
        // again on later requests.
        if (it == inflated->end()) it = inflated->emplace(file, Inflate(file)).first;
        // Map entries do not move when others are added, so this pointer stays good after the lock
        // is released.
        data = &it->second;
    }
    if (data->empty()) return FT_New_Face(lib, file.c_str(), 0, face);  // FreeType's own reading, and its error
    return FT_New_Memory_Face(lib, data->data(), static_cast<FT_Long>(data->size()), 0, face);
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

enum class Family { Sans, Serif, Mono };

// Faces the programs name, and the scalable family standing in for each.
struct Alias {
    const char* name;
    Family family;
    bool bitmap_8pt;  // the 8-point size comes from the bitmap Helvetica
};
constexpr Alias kAliases[] = {
    {"Helv", Family::Sans, true},         {"MS Sans Serif", Family::Sans, true},
    {"System", Family::Sans, true},       {"Arial", Family::Sans, false},
    {"Helvetica", Family::Sans, false},   {"Tms Rmn", Family::Serif, false},
    {"MS Serif", Family::Serif, false},   {"Times New Roman", Family::Serif, false},
    {"Times", Family::Serif, false},      {"Courier", Family::Mono, false},
    {"Courier New", Family::Mono, false}, {"Terminal", Family::Mono, false},
    {"Fixedsys", Family::Mono, false},
};

const char* FamilyName(Family f) {
    switch (f) {
        case Family::Serif: return "Liberation Serif";
        case Family::Mono: return "Liberation Mono";
        default: return "Liberation Sans";
    }
}

// Compares without regard to case and returns a pointer into the static table, so the result needs
// no freeing. An empty or unlisted name gives null.
const Alias* FindAlias(const std::string& face) {
    std::string l = Lower(face);
    for (const Alias& a : kAliases)
        if (Lower(a.name) == l) return &a;
    return nullptr;
}

struct Glyph {
    // Whole pixels, rounded from FreeType's 1/64 units.
    int advance = 0;
    int left = 0, top = 0, w = 0, h = 0;  // bitmap placement against the pen position and baseline
    // Rows run from the top with no padding, so pixel (col, r) is at r * w + col.
    std::vector<uint8_t> bits;            // one byte a pixel, 1 = ink
};

class FtFont final : public ScreenFont {
public:
    // Takes ownership of the face, which the destructor releases. The parameter em only serves to
    // work out the internal leading.
    FtFont(FT_Face face, bool bitmap, const LOGFONT& lf, std::string shown, Family fam, int em)
        : face_(face), bitmap_(bitmap), underline_(lf.lfUnderline), strike_(lf.lfStrikeOut), name_(std::move(shown)) {
        const FT_Size_Metrics& m = face->size->metrics;
        // Size metrics are in 1/64 pixel, and adding 63 before the shift rounds up, so that no
        // part of a scalable glyph row is lost: 12.25 pixels is 784, and (784 + 63) >> 6 = 13. The
        // descender is negative below the baseline, hence the sign change.
        int asc = static_cast<int>((m.ascender + 63) >> 6);
        int desc = static_cast<int>((-m.descender + 63) >> 6);
        if (bitmap_ && face->num_fixed_sizes > 0) {
            // Bitmap faces round to the nearest pixel instead: 784 would give (784 + 32) >> 6 =
            // 12.
            asc = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
            desc = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
        }
        tm_ = {};
        tm_.tmAscent = asc;
        tm_.tmDescent = desc;
        tm_.tmHeight = asc + desc;
        // The part of the cell beyond the em. A cell smaller than the em gives 0, not a negative
        // leading.
        tm_.tmInternalLeading = std::max(0, tm_.tmHeight - em);
        int line = static_cast<int>((m.height + 32) >> 6);
        tm_.tmExternalLeading = bitmap_ ? 0 : std::max(0, line - tm_.tmHeight);
        // Calling GlyphFor here works because the cache and its mutex are built before the
        // constructor body runs. The width of 'x' remains the average when the face has no usable
        // OS/2 table.
        int avg = GlyphFor('x').advance;
        if (!bitmap_) {
            // xAvgCharWidth is in font design units and is scaled by the horizontal pixels per em:
            // 1000 units at 12 pixels in a 2048-unit em is 5.86, rounded to 6.
            if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->xAvgCharWidth > 0)
                avg = static_cast<int>(std::lround(os2->xAvgCharWidth * static_cast<double>(m.x_ppem) / face->units_per_EM));
        }
        tm_.tmAveCharWidth = std::max(1, avg);
        int maxw = static_cast<int>((m.max_advance + 63) >> 6);
        // The rendered advance of a glyph can exceed the face's stated maximum, so the printable
        // ASCII characters are measured too. This also leaves them in the glyph cache before the
        // first drawing.
        for (char32_t c = 32; c < 127; ++c) maxw = std::max(maxw, GlyphFor(c).advance);
        tm_.tmMaxCharWidth = maxw;
        bool bold = face->style_flags & FT_STYLE_FLAG_BOLD;
        tm_.tmWeight = bold ? FW_BOLD : FW_NORMAL;
        tm_.tmItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
        tm_.tmUnderlined = underline_;
        tm_.tmStruckOut = strike_;
        tm_.tmFirstChar = 32;
        tm_.tmLastChar = 255;
        tm_.tmDefaultChar = 128;
        tm_.tmBreakChar = 32;
        // The family occupies the high four bits, leaving the low ones free for flags: a
        // proportional scalable sans face comes out as 0x20 | 1 | 0x06 = 0x27.
        BYTE family = fam == Family::Serif ? FF_ROMAN : fam == Family::Mono ? FF_MODERN : FF_SWISS;
        bool fixed = FT_IS_FIXED_WIDTH(face);
        // The pitch bit is set for variable pitch; outline fonts also say so.
        tm_.tmPitchAndFamily = static_cast<BYTE>(family | (fixed ? 0 : 1) | (bitmap_ ? 0 : 0x06));
        tm_.tmCharSet = ANSI_CHARSET;
        tm_.tmOverhang = 0;
        tm_.tmDigitizedAspectX = 96;
        tm_.tmDigitizedAspectY = 96;
    }
    ~FtFont() override { FT_Done_Face(face_); }

    const TEXTMETRIC& Metrics() const override { return tm_; }
    std::string Face() const override { return name_; }

    // Sums the same rounded advances that Draw steps by, so measured and drawn widths agree when
    // extra is 0. Draw's extra spacing is not counted here.
    int TextWidth(std::string_view text) const override {
        int w = 0;
        for (char32_t c : DecodeText(text)) w += GlyphFor(c).advance;
        return w;
    }

    // y is the top of the character cell, not the baseline. The result is the distance the pen
    // moved, including extra after the last character, and it can differ from the inked width.
    int Draw(Target& t, int x, int y, std::string_view text, uint32_t color, int extra) const override {
        int pen = x, base = y + tm_.tmAscent;
        for (char32_t c : DecodeText(text)) {
            const Glyph& g = GlyphFor(c);
            for (int r = 0; r < g.h; ++r)
                for (int col = 0; col < g.w; ++col)
                    if (g.bits[static_cast<size_t>(r) * g.w + col])
                        PlotPixel(t, pen + g.left + col, base - g.top + r, color, R2_COPYPEN);
            pen += g.advance + extra;
        }
        // One pixel for each 16 of font height, and at least one: heights up to 31 give 1, 32
        // gives 2.
        int thick = std::max(1, tm_.tmHeight / 16);
        // Runs once the text is drawn, when pen is final, so the bar is continuous under spaces
        // and extra spacing. If the pen has not moved right of x, nothing is drawn.
        auto bar = [&](int yy) {
            for (int k = 0; k < thick; ++k)
                for (int xx = x; xx < pen; ++xx) PlotPixel(t, xx, yy + k, color, R2_COPYPEN);
        };
        if (underline_) bar(base + std::max(1, tm_.tmDescent / 2) - (tm_.tmDescent > 1 ? 0 : 1));
        if (strike_) bar(base - tm_.tmAscent / 3);
        return pen - x;
    }

private:
    // Renders a character on first use and returns a reference into the map. Entries are never
    // erased and do not move, so the reference outlives the lock and lasts as long as the font.
    // The lock also guards face_, because FT_Load_Glyph overwrites the face's one glyph slot.
    const Glyph& GlyphFor(char32_t c) const {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(c);
        if (it != cache_.end()) return it->second;
        Glyph g;
        // A character the face lacks shows as its default glyph (glyph 0), as control characters do.
        FT_UInt gi = FT_Get_Char_Index(face_, c);
        int flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        // When loading fails, the glyph stays empty with an advance of 0. It is cached like any
        // other, so the load is not tried again.
        if (FT_Load_Glyph(face_, gi, flags) == 0) {
            FT_GlyphSlot s = face_->glyph;
            g.advance = static_cast<int>((s->advance.x + 32) >> 6);
            g.left = s->bitmap_left;
            g.top = s->bitmap_top;
            g.w = static_cast<int>(s->bitmap.width);
            g.h = static_cast<int>(s->bitmap.rows);
            g.bits.assign(static_cast<size_t>(g.w) * g.h, 0);
            for (int r = 0; r < g.h; ++r)
                for (int col = 0; col < g.w; ++col) {
                    // Rows are stepped by pitch, not by width, because FreeType may pad them.
                    const unsigned char* row = s->bitmap.buffer + static_cast<ptrdiff_t>(r) * s->bitmap.pitch;
                    // Monochrome rows pack eight pixels to a byte with the leftmost in the high
                    // bit: column 10 is byte 1, mask 0x80 >> 2 = 0x20. Other modes are read as one
                    // byte a pixel and cut at half intensity.
                    bool on = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[col >> 3] & (0x80 >> (col & 7))) != 0
                                                                         : row[col] >= 128;
                    g.bits[static_cast<size_t>(r) * g.w + col] = on;
                }
        }
        return cache_.emplace(c, std::move(g)).first->second;
    }

    FT_Face face_;
    bool bitmap_;
    bool underline_, strike_;
    std::string name_;
    TEXTMETRIC tm_{};
    // Mutable, as are the cached glyphs, because measuring and drawing are const yet may have to
    // render a new glyph.
    mutable std::mutex mutex_;
    mutable std::map<char32_t, Glyph> cache_;
};

// The file of a scalable family with the weight and slant asked for, through fontconfig.
bool MatchScalable(const std::string& family, bool bold, bool italic, std::string& file, int& index,
                   std::string& matched) {
    // Only one thread at a time runs a match on the shared configuration.
    static std::mutex m;
    std::lock_guard lock(m);
    FcConfig* config = FontConfig();
    if (!config) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to be applied before FcFontMatch: first the configured rules, then
    // defaults for whatever the pattern still leaves open.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // FcFontMatch returns the nearest font, not necessarily the one named. The family found is
    // therefore handed back so that Realize can compare it with the request.
    FcPattern* found = FcFontMatch(config, pat, &res);
    FcPatternDestroy(pat);
    if (!found) return false;
    FcChar8* f = nullptr;
    FcChar8* fam = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &f) == FcResultMatch;
    // The string belongs to the found pattern, so it is copied out before that pattern is
    // destroyed.
    if (ok) file = reinterpret_cast<const char*>(f);
    if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) matched = reinterpret_cast<const char*>(fam);
    // The index selects a face within a collection file; without one the first face is used.
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcPatternDestroy(found);
    return ok;
}

}  // namespace

namespace {

// Tries the sources in order: the System bitmap, the 8-point bitmap Helvetica, the scalable family
// named, then a family chosen by pitch and style. A bitmap file that does not open only moves the
// search on to the scalable fonts; null comes back when those fail as well.
std::shared_ptr<ScreenFont> Realize(const LOGFONT& lf0) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    LOGFONT lf = lf0;
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    std::string face = lf.lfFaceName;
    const Alias* alias = FindAlias(face);
    // Only two weights are told apart: anything from FW_SEMIBOLD up is bold.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    // A listed name decides the family whatever the pitch bits say. For other names the low two
    // bits give the pitch and the high four the family, with Sans as the last resort.
    Family fam = alias ? alias->family
                 : ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) ? Family::Mono
                 : (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN ? Family::Serif
                                                            : Family::Sans;
    // Heights: negative is the character height (em), positive the cell height, 0 the default.
    int height = lf.lfHeight == 0 ? 12 : lf.lfHeight;
    // The System font is one bold bitmap face 16 pixels high (ascent 13, descent 3, average width
    // 7, as on a VGA display): the 10-point bold bitmap Helvetica has those very metrics. Requests
    // near its size get it whatever weight they ask for.
    bool system_face = face.empty() || Lower(face) == "system";
    // The zero test looks at lf.lfHeight because height has already become 12 by now, which lies
    // outside 14 to 18.
    if (system_face && (lf.lfHeight == 0 || (height >= 14 && height <= 18) || (height <= -13 && height >= -15))) {
        std::string file = std::string(kBitmapDir) + (italic ? "helvBO10.pcf.gz" : "helvB10.pcf.gz");
        FT_Face f = nullptr;
        if (OpenBitmapFace(lib, file, &f) == 0) {
            // A strike has to be selected before FtFont reads the size metrics. The em below comes
            // from that same strike, in 1/64 pixel.
            if (f->num_fixed_sizes > 0) FT_Select_Size(f, 0);
            int em = f->num_fixed_sizes > 0 ? static_cast<int>((f->available_sizes[0].y_ppem + 32) >> 6) : 13;
            return std::make_shared<FtFont>(f, true, lf, "System", Family::Sans, em);
        }
    }
    bool sans_bitmap = face.empty() || (alias && alias->bitmap_8pt);
    // Accepts an em of 10 to 12 or a cell of 11 to 13 pixels. An 8-point request at 96 dpi is -11
    // and lands here, as does "MS Sans Serif" with height 0, which was turned into 12.
    if (sans_bitmap && ((height < 0 && -height >= 10 && -height <= 12) || (height > 0 && height >= 11 && height <= 13))) {
        // Regular gives helvR08, bold helvB08, italic helvO08 and both together helvBO08.
        std::string file = std::string(kBitmapDir) + "helv" + (bold ? "B" : "") + (italic ? "O" : (bold ? "" : "R")) + "08.pcf.gz";
        FT_Face f = nullptr;
        if (OpenBitmapFace(lib, file, &f) == 0) {
            if (f->num_fixed_sizes > 0) FT_Select_Size(f, 0);
            int em = f->num_fixed_sizes > 0 ? static_cast<int>((f->available_sizes[0].y_ppem + 32) >> 6) : 11;
            return std::make_shared<FtFont>(f, true, lf, face.empty() ? std::string("System") : (alias ? alias->name : face),
                                            Family::Sans, em);
        }
    }
    std::string file, matched;
    int index = 0;
    std::string want = alias ? FamilyName(alias->family) : face;
    // Since fontconfig answers with some font even for an unknown family, a match counts only when
    // the family found is the one wanted.
    if (want.empty() || !MatchScalable(want, bold, italic, file, index, matched) || Lower(matched) != Lower(want)) {
        // An unknown face falls back to the Liberation family of its pitch and family.
        want = FamilyName(fam);
        // This time the family found is not compared, so whatever fontconfig offers is accepted.
        if (!MatchScalable(want, bold, italic, file, index, matched)) return nullptr;
    }
    FT_Face f = nullptr;
    if (FT_New_Face(lib, file.c_str(), index, &f) != 0) return nullptr;
    // lfWidth is an average character width, taken as half an em: a width of 7 asks for 14 pixels
    // per em across. Zero makes FreeType use the same value as the height.
    FT_UInt wpx = lf.lfWidth > 0 ? static_cast<FT_UInt>(std::min(lf.lfWidth * 2, 2000)) : 0;
    // Measures the cell with the same rounding as FtFont, so the fit found here is the height the
    // font will report. As a side effect it leaves the face set to size e.
    auto cell_at = [&](int e) {
        FT_Set_Pixel_Sizes(f, wpx, static_cast<FT_UInt>(e));
        const FT_Size_Metrics& m = f->size->metrics;
        return static_cast<int>((m.ascender + 63) >> 6) + static_cast<int>((-m.descender + 63) >> 6);
    };
    int em;
    if (height < 0) {
        em = std::min(-height, 1000);
    } else {
        // A cell height: the largest em whose ascent plus descent fits in it.
        height = std::min(height, 1200);
        double cell = static_cast<double>(f->ascender - f->descender) / f->units_per_EM;
        // A first guess from the design proportions, which the loops then correct for rounding:
        // with a cell of 1.15 em, height 16 gives 13.9, so 14.
        em = std::clamp(static_cast<int>(std::lround(height / cell)), 1, 1000);
        while (em > 1 && cell_at(em) > height) --em;
        while (em < 1000 && cell_at(em + 1) <= height) ++em;
    }
    // The last probe may have left the face at em + 1, and a negative height has not sized it at
    // all. FtFont needs it at em.
    cell_at(em);
    std::string shown = alias ? alias->name : matched;
    // A caller who named the matched family gets the name back in their own spelling.
    if (!face.empty() && Lower(matched) == Lower(face)) shown = face;
    return std::make_shared<FtFont>(f, false, lf, shown, fam, em);
}

}  // namespace

// Equal requests share one realisation while any DC or font object still holds it.
std::shared_ptr<ScreenFont> RealizeScreenFont(const LOGFONT& lf0) {
    LOGFONT lf = lf0;
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    size_t n = std::strlen(lf.lfFaceName);
    // The raw bytes of the structure form the key, so leftovers after the name's terminator would
    // make equal requests look different.
    std::memset(lf.lfFaceName + n, 0, LF_FACESIZE - n);
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    static std::mutex m;
    // Weak pointers let a font die with its last user; the cache does not keep it alive.
    static std::map<std::string, std::weak_ptr<ScreenFont>> cache;
    // Held through Realize as well, so two threads asking for the same font cannot build it twice.
    std::lock_guard lock(m);
    if (auto it = cache.find(key); it != cache.end())
        if (auto f = it->second.lock()) return f;
    auto f = Realize(lf);
    // Failures are not stored, so the next equal request tries again.
    if (!f) return f;
    // Only entries whose font is gone are dropped, so the map can still grow past 256 while fonts
    // are in use.
    if (cache.size() > 256)
        for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    cache[key] = f;
    return f;
}

// Without a face name, reports each listed family once; with one, reports that family at each size
// in kPoints. The callback stops the run by returning 0. The result is its last answer, or 0 when
// the name is not listed or nothing could be reported.
int EnumScreenFonts(const char* face, FONTENUMPROC proc, LPARAM data) {
    if (!proc) return 0;
    static const char* kFaces[] = {"Helv", "MS Sans Serif", "System", "Courier", "Tms Rmn",
                                   "Liberation Sans", "Liberation Serif", "Liberation Mono"};
    static const int kPoints[] = {8, 10, 12, 14, 18, 24};
    auto report = [&](const char* name, int height, bool raster) {
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
        auto f = RealizeScreenFont(lf);
        // -1 tells the loops below to skip this font and carry on with the next.
        if (!f) return -1;
        const TEXTMETRIC& tm = f->Metrics();
        // The request is overwritten with the realised values, so the callback sees a positive
        // cell height in place of the negative em asked for.
        lf.lfHeight = tm.tmHeight;
        lf.lfWidth = tm.tmAveCharWidth;
        lf.lfCharSet = tm.tmCharSet;
        lf.lfPitchAndFamily = static_cast<BYTE>((tm.tmPitchAndFamily & 0xF0) | ((tm.tmPitchAndFamily & 1) ? VARIABLE_PITCH : FIXED_PITCH));
        lf.lfQuality = DEFAULT_QUALITY;
        return proc(&lf, &tm, raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, data);
    };
    int result = 0;
    if (!face) {
        for (const char* name : kFaces) {
            const Alias* a = FindAlias(name);
            int r = report(name, -11, a && a->bitmap_8pt);
            if (r == -1) continue;
            result = r;
            if (!r) break;
        }
        return result;
    }
    const char* name = nullptr;
    for (const char* n : kFaces)
        if (Lower(n) == Lower(face)) name = n;
    if (!name) return 0;
    const Alias* a = FindAlias(name);
    for (int pt : kPoints) {
        // Converts points to pixels at 96 dpi, with 36 added to round to nearest: 8 points is -804
        // / 72 = -11, and 10 points is -996 / 72 = -13.
        int r = report(name, -(pt * 96 + 36) / 72, a && a->bitmap_8pt && pt == 8);
        if (r == -1) continue;
        result = r;
        if (!r) break;
    }
    return result;
}

}  // namespace gdi
