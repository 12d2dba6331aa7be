// PostScript documents written directly: the standard faces named as the printer has them (with
// an encoding made for the document's characters), other faces as outline fonts. Pages go to the
// spool as they end; the header, prolog and font setup, which depend on every page, are put in
// front of them when the document ends.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/kernel/bytescan.h"

#include "platform/print/pages/directdevice.h"
#include "platform/print/pages/pagesyntax.h"

namespace print {
namespace {

using namespace syntax;

constexpr const char kProlog[] =
    "%%BeginProlog\n"
    "%%BeginResource: procset Ostrel 1 0\n"
    "/OstrelDict 64 dict def OstrelDict begin\n"
    "/q{gsave}bind def /Q{grestore}bind def /cm{6 array astore concat}bind def\n"
    "/g{setgray}bind def /rg{setrgbcolor}bind def\n"
    "/re{4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath}bind def\n"
    "/f{fill}bind def /f*{eofill}bind def /W{clip}bind def /n{newpath}bind def\n"
    "/m{moveto}bind def /l{lineto}bind def /c{curveto}bind def /h{closepath}bind def\n"
    "/F{setfont}bind def /S{moveto show}bind def\n"
    "% /Name [encoding] /Base RE: the base font with another encoding\n"
    "/RE{findfont dup length dict begin{1 index/FID ne{def}{pop pop}ifelse}forall\n"
    "/Encoding exch def currentdict end definefont pop}bind def\n"
    "end\n"
    "%%EndResource\n"
    "%%EndProlog\n";

// A DSC comment's text: as it is when plain, else as a string with escapes, which keeps the
// document seven-bit and on one line.
std::string CommentText(const std::string& s) {
    bool plain = std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '(' && c != '\\'; });
    if (plain && !s.empty()) return s;
    std::string out;
    Literal(out, s);
    return out;
}

// The head of a document in faces the printer holds, with a few encodings, fits in this.
constexpr size_t kHeadRoom = 16 * 1024;

class PsWriter : public DocumentWriter {
public:
    explicit PsWriter(const PageSettings& s) : DocumentWriter(DocumentFonts::Format::PostScript, s) {}

    bool Start(OutputStream& out, const std::string& title) override {
        title_ = title;
        // Room for the head, which names every font and counts the pages: written there at the
        // end, the pages need not be copied behind it.
        room_ = kHeadRoom;
        out.WriteBehind();
        return out.Write(std::string(room_, '\n'));
    }

    void BeginPage(std::string& page) override {
        if (layout.per_sheet() == 1) {
            ++pages_;
            page += "%%Page: ", Int(page, pages_), page += ' ', Int(page, pages_);
            page += "\n%%BeginPageSetup\nsave\n";
            frame.Matrix(page);
            page += "%%EndPageSetup\n";
        } else {
            // Several to a sheet: the sheet's setup comes with its first page.
            int slot = static_cast<int>(begun_++ % static_cast<unsigned>(layout.per_sheet()));
            if (slot == 0) OpenSheet(page);
            layout.Open(page, slot);
            frame.Matrix(page);
        }
        ForgetFont();
    }

    void ForgetFont() override { current_ = -1; }

    bool GlyphsForAscii(const DocumentFont&) const override { return false; }

    void Text(std::string& page, const TextRun& run) override {
        DocumentFont& f = *run.font;
        if (!run.ascii.empty()) {
            if (f.kind != DocumentFont::Kind::Resident)
                f.UseAscii(reinterpret_cast<const unsigned char*>(run.ascii.data()), run.ascii.size());
            Select(page, f, 0, run);
            const auto* bytes = reinterpret_cast<const unsigned char*>(run.ascii.data());
            size_t n = run.ascii.size();
            if (n <= kUnbroken && !kernel::HasAnyOf3(bytes, n, '(', ')', '\\')) {
                // Most lines: short and printable with nothing to escape, written in one piece.
                size_t at = page.size();
                page.resize(at + n + 2 + 2 * (kNumberRoom + 1) + 3);
                char* p = page.data() + at;
                *p++ = '(';
                std::memcpy(p, bytes, n);
                p += n;
                *p++ = ')';
                p = PutPosition(p, run);
                page.resize(static_cast<size_t>(p - page.data()));
                return;
            }
            String(page, run.ascii, true);
            Position(page, run);
            return;
        }
        // Each glyph's code asked once, with its byte; then a string for each stretch in one
        // subfont, most runs being one stretch.
        codes_.resize(run.count);
        bytes_.resize(run.count);
        bool one = true;
        for (size_t k = 0; k < run.count; ++k) {
            unsigned code = f.CodeOf(run.glyphs[k].gid, run.glyphs[k].code);
            codes_[k] = code;
            bytes_[k] = static_cast<char>(code & 0xFF);
            one &= (code >> 8) == (codes_[0] >> 8);
        }
        if (one && run.count) {
            Select(page, f, codes_[0] >> 8, run);
            String(page, std::string_view(bytes_.data(), run.count));
            Position(page, run);
            return;
        }
        bool first = true;
        for (size_t i = 0; i < run.count;) {
            unsigned sub = codes_[i] >> 8;
            size_t n = 0;
            for (; i < run.count && (codes_[i] >> 8) == sub; ++i) bytes_[n++] = static_cast<char>(codes_[i] & 0xFF);
            Select(page, f, sub, run);
            String(page, std::string_view(bytes_.data(), n));
            if (first) Position(page, run);
            else page += "show\n";
            first = false;
        }
    }

    bool EndPage(OutputStream& out, std::string& page) override {
        if (layout.per_sheet() == 1) return WriteSheet(out, page);
        layout.Close(page, placed_, settings.frame);
        // The sheet's bytes go out as its pages end; the sheet ends when it is full, or at the end.
        if (placed_ == 0) sheet_start_ = out.position() + page.find('\n') + 1;
        if (++placed_ < layout.per_sheet()) return out.Write(page);
        return EndSheet(out, page);
    }

    bool Finish(OutputStream& out) override {
        if (placed_) {
            std::string end;
            if (!EndSheet(out, end)) return false;
        }
        // Two-sided, an odd sheet gets a blank back, so that the next document starts on a sheet
        // of its own.
        if (TwoSided() && pages_ % 2) {
            std::string blank;
            OpenSheet(blank);
            if (!WriteSheet(out, blank)) return false;
        }
        // Further copies repeat the pages' bytes under page numbers of their own.
        int n = pages_;
        for (int copy = 1; copy < copies && out.ok(); ++copy) {
            for (int p = 0; p < n && out.ok(); ++p) {
                std::string label = "%%Page: ";
                Int(label, p + 1), label += ' ', Int(label, static_cast<long long>(copy) * n + p + 1), label += '\n';
                out.Write(label);
                out.AppendCopy(bodies_[static_cast<size_t>(p)].first, bodies_[static_cast<size_t>(p)].second);
            }
        }
        pages_ = n * copies;
        if (!out.Write("%%Trailer\nend\n%%EOF\n")) return false;
        std::string head = Head();
        if (head.size() > room_) return out.Prepend(head, room_);  // fonts of its own: too long
        // The rest of the room as comment lines in the setup, which readers pass over.
        std::string fill;
        for (size_t left = room_ - head.size(); left > 0;) {
            size_t line = std::min<size_t>(left, 128);
            fill += line == 1 ? std::string("\n") : "%" + std::string(line - 2, ' ') + "\n";
            left -= line;
        }
        head.insert(head.size() - std::strlen("%%EndSetup\n"), fill);
        return out.Overwrite(0, head);
    }

private:
    void OpenSheet(std::string& page) {
        ++pages_;
        page += "%%Page: ", Int(page, pages_), page += ' ', Int(page, pages_);
        page += "\n%%BeginPageSetup\nsave\n%%EndPageSetup\n";
    }

    // Ends a sheet of several pages with the rest of its last page.
    bool EndSheet(OutputStream& out, std::string& page) {
        placed_ = 0;
        page += "restore showpage\n%%PageTrailer\n";
        size_t start = sheet_start_;
        bool ok = out.Write(page);
        bodies_.push_back({start, out.position()});
        return ok;
    }

    // A whole sheet from its %%Page comment on.
    bool WriteSheet(OutputStream& out, std::string& page) {
        page += "restore showpage\n%%PageTrailer\n";
        // The sheet without its %%Page comment, for the further copies.
        size_t label = page.find('\n') + 1;
        bodies_.push_back({out.position() + label, out.position() + page.size()});
        return out.Write(page);
    }

    struct Variant {
        const DocumentFont* font;
        unsigned sub;
        double em, xscale, slant;
    };

    // A literal string, seven-bit clean, broken over lines when long (the conventions want lines
    // short; a backslash at a line's end continues the string).
    static constexpr size_t kUnbroken = 190;  // a string this long needs no line break
    static void String(std::string& page, std::string_view bytes, bool printable = false) {
        if (bytes.size() <= kUnbroken && printable) {
            // Short and printable: no breaking, and only three characters are ever escaped.
            if (!kernel::HasAnyOf3(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), '(', ')', '\\')) {
                page += '(';
                page.append(bytes);
                page += ')';
                return;
            }
        }
        Literal(page, bytes, 200);
    }

    // " x y S" and the line end, at p (room for 2 numbers and 4 characters).
    static char* PutPosition(char* p, const TextRun& run) {
        *p++ = ' ';
        p = Real(p, run.x, 2);
        *p++ = ' ';
        p = Real(p, run.baseline, 2);
        std::memcpy(p, " S\n", 3);
        return p + 3;
    }

    static void Position(std::string& page, const TextRun& run) {
        char buf[2 * kNumberRoom + 8];
        page.append(buf, PutPosition(buf, run));
    }

    static bool Same(const Variant& x, const DocumentFont& f, unsigned sub, const TextRun& run) {
        return x.font == &f && x.sub == sub && x.em == run.em && x.xscale == run.xscale && x.slant == run.slant;
    }

    [[gnu::always_inline]] void Select(std::string& page, const DocumentFont& f, unsigned sub, const TextRun& run) {
        // Most runs keep the font of the run before.
        if (current_ >= 0 && Same(variants_[static_cast<size_t>(current_)], f, sub, run)) return;
        SelectAnother(page, f, sub, run);
    }

    void SelectAnother(std::string& page, const DocumentFont& f, unsigned sub, const TextRun& run) {
        int v = -1;
        for (size_t i = variants_.size(); i-- > 0;) {
            if (Same(variants_[i], f, sub, run)) {
                v = static_cast<int>(i);
                break;
            }
        }
        if (v < 0) {
            variants_.push_back({&f, sub, run.em, run.xscale, run.slant});
            v = static_cast<int>(variants_.size() - 1);
        }
        if (v == current_) return;
        page += 'V', Int(page, v), page += " F\n";
        current_ = v;
    }

    static std::string FontName(const DocumentFont& f, size_t sub) {
        return "Ostrel-F" + std::to_string(f.id) + "s" + std::to_string(sub) + "-" + f.ps_name;
    }

    std::string Encoding(const DocumentFont& f, size_t sub, bool outlines, std::set<std::string>* names) const {
        std::string s = "[";
        for (int c = 0; c < 256; ++c) {
            int32_t g = f.subfonts[sub][static_cast<size_t>(c)];
            s += (c % 8) ? " /" : "\n/";
            if (g < 0 || (outlines && !f.used[static_cast<size_t>(g)])) {
                s += ".notdef";
                continue;
            }
            std::string name = f.CodeName(sub, c, outlines);
            if (names) {
                // Outline fonts look glyphs up by name: each name once.
                if (!names->insert(name).second) name = "g" + std::to_string(g);
                names->insert(name);
            }
            s += name;
        }
        s += "]";
        return s;
    }

    std::string OutlineFont(const DocumentFont& f, size_t sub) const {
        std::set<std::string> names;
        std::string enc = Encoding(f, sub, true, &names);
        std::string s = "/" + FontName(f, sub) + " 12 dict begin\n/FontType 3 def /FontMatrix [";
        Real(s, 1.0 / f.upem, 8), s += " 0 0 ", Real(s, 1.0 / f.upem, 8), s += " 0 0] def\n";
        std::string procs;
        long xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        std::set<std::string> done;
        // The names in the encoding, in code order, each with its glyph's procedure.
        size_t at = 0;
        for (int c = 0; c < 256; ++c) {
            size_t slash = enc.find('/', at);
            size_t end = enc.find_first_of(" \n]", slash);
            std::string name = enc.substr(slash + 1, end - slash - 1);
            at = end;
            int32_t g = f.subfonts[sub][static_cast<size_t>(c)];
            if (name == ".notdef" || g < 0 || !done.insert(name).second) continue;
            GlyphShape shape = ShapeOf(f.face, static_cast<unsigned>(g));
            xmin = std::min(xmin, shape.xmin), ymin = std::min(ymin, shape.ymin);
            xmax = std::max(xmax, shape.xmax), ymax = std::max(ymax, shape.ymax);
            procs += "/" + name + "{", Real(procs, shape.advance, 2), procs += " 0 ";
            Int(procs, shape.xmin), procs += ' ', Int(procs, shape.ymin), procs += ' ';
            Int(procs, shape.xmax), procs += ' ', Int(procs, shape.ymax), procs += " setcachedevice\n";
            procs += shape.path;
            if (!shape.path.empty()) procs += "f";
            procs += "}bind def\n";
        }
        s += "/FontBBox [", Int(s, xmin), s += ' ', Int(s, ymin), s += ' ', Int(s, xmax), s += ' ', Int(s, ymax);
        s += "] def\n/Encoding " + enc + " def\n/CharProcs ", Int(s, static_cast<long long>(done.size() + 1));
        s += " dict def CharProcs begin\n/.notdef{0 0 0 0 0 0 setcachedevice}def\n" + procs + "end\n";
        s += "/BuildGlyph{exch/CharProcs get exch 2 copy known not{pop/.notdef}if get exec}bind def\n";
        s += "/BuildChar{1 index/Encoding get exch get 1 index/BuildGlyph get exec}bind def\n";
        s += "currentdict end definefont pop\n";
        return s;
    }

    std::string Head() const {
        std::string needed, supplied, setup;
        for (auto& f : fonts.all()) {
            bool resident = f->kind == DocumentFont::Kind::Resident;
            if (resident) {
                needed += (needed.empty() ? "%%DocumentNeededResources: font " : "%%+ font ") + f->resident + "\n";
                setup += "%%IncludeResource: font " + f->resident + "\n";
            }
            for (size_t s = 0; s < f->subfonts.size(); ++s) {
                std::string name = FontName(*f, s);
                if (resident) {
                    setup += "/" + name + " " + Encoding(*f, s, false, nullptr) + " /" + f->resident + " RE\n";
                } else {
                    supplied += (supplied.empty() ? "%%DocumentSuppliedResources: font " : "%%+ font ") + name + "\n";
                    setup += "%%BeginResource: font " + name + "\n" + OutlineFont(*f, s) + "%%EndResource\n";
                }
            }
        }
        for (size_t i = 0; i < variants_.size(); ++i) {
            const Variant& v = variants_[i];
            setup += "/V" + std::to_string(i) + " /" + FontName(*v.font, v.sub) + " findfont [";
            Real(setup, v.em * v.xscale, 4), setup += " 0 ", Real(setup, v.slant * v.em, 4), setup += ' ';
            Real(setup, -v.em, 4), setup += " 0 0] makefont def\n";
        }

        std::string h = "%!PS-Adobe-3.0\n%%Title: " + CommentText(title_) + "\n%%Creator: Ostrel\n";
        char date[40];
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(date, sizeof date, "%%%%CreationDate: %Y-%m-%d %H:%M:%S\n", &tm);
        h += date;
        h += "%%Pages: ", Int(h, pages_);
        h += "\n%%BoundingBox: 0 0 ", Int(h, static_cast<long long>(std::ceil(frame.width - 0.01))), h += ' ';
        Int(h, static_cast<long long>(std::ceil(frame.height - 0.01))), h += '\n';
        h += needed + supplied;
        h += "%%LanguageLevel: 2\n";
        // Copies the document does not hold itself are asked of the printer.
        std::string requirements;
        if (settings.copies > 1 && copies == 1) requirements += " numcopies(" + std::to_string(settings.copies) + ")";
        if (TwoSided()) requirements += " duplex";
        if (!requirements.empty()) h += "%%Requirements:" + requirements + "\n";
        h += "%%EndComments\n";
        h += kProlog;
        h += "%%BeginSetup\nOstrelDict begin\n";
        h += "/setpagedevice where{pop<</PageSize[";
        Real(h, frame.width, 2), h += ' ', Real(h, frame.height, 2), h += "]>>setpagedevice}if\n";
        if (TwoSided()) {
            // Tumble is reckoned on the page as it stands: on a wide page the long edge is its top.
            bool long_edge = settings.duplex == DMDUP_VERTICAL;
            bool tumble = long_edge == (frame.width > frame.height);
            // An interpreter that cannot print on both sides prints on one.
            h += "[{\n%%BeginFeature: *Duplex ";
            h += tumble ? "DuplexTumble" : "DuplexNoTumble";
            h += "\n<</Duplex true/Tumble ";
            h += tumble ? "true" : "false";
            h += ">>setpagedevice\n%%EndFeature\n}stopped cleartomark\n";
        }
        h += setup;
        h += "%%EndSetup\n";
        return h;
    }

    std::string title_;
    size_t room_ = 0;  // the bytes kept for the head at the document's start
    int pages_ = 0;    // sheets
    std::vector<std::pair<size_t, size_t>> bodies_;  // each sheet's bytes in the stream, label left out
    // Pages per sheet: the pages begun (the drawing's thread), and those of the sheet being
    // written and where its bytes begin, label left out (the page ends' thread).
    unsigned begun_ = 0;
    int placed_ = 0;
    size_t sheet_start_ = 0;
    std::vector<Variant> variants_;
    int current_ = -1;
    // A run's codes and the bytes of one of its strings, kept from run to run.
    std::vector<unsigned> codes_;
    std::string bytes_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakePostScriptWriter(const PageSettings& settings) {
    return std::make_unique<PsWriter>(settings);
}

}  // namespace print
