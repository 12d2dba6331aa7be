// PDF documents written directly: one compressed content stream per page, the fonts embedded at
// the end (whole TrueType and OpenType files addressed by glyph index, other faces as outlines),
// text kept searchable through each font's map back to Unicode.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/kernel/bytescan.h"
#include "platform/kernel/codepage.h"
#include "platform/print/fonts/fontsubset.h"
#include "platform/print/pages/directdevice.h"
#include "platform/print/pages/pagesyntax.h"

namespace print {
namespace {

using namespace syntax;

// Objects every document has, at fixed numbers.
enum : int { kCatalog = 1, kPages = 2, kInfo = 3, kResources = 4, kFirstFree = 5 };
constexpr size_t kFanOut = 32;  // kids of a page tree node at most

// Appends bare hex digits; the caller supplies the angle brackets around them. Characters past
// U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction, which gives D83D
// and then DE00.
void Utf16(std::string& out, uint32_t u) {
    if (u >= 0x10000) {
        u -= 0x10000;
        Hex4(out, 0xD800 + (u >> 10));
        Hex4(out, 0xDC00 + (u & 0x3FF));
    } else {
        Hex4(out, u);
    }
}

// A text string of the document information: literal when ASCII, else UTF-16 with its mark.
std::string TextString(const std::string& s) {
    // The test for ASCII looks at the decoded characters, not at the bytes. An empty title passes
    // it and comes out as (). A control character such as a tab fails it, so the title takes the
    // hex form, where that character is replaced by a space.
    std::u32string chars = kernel::DecodeAnsi(s);
    bool ascii = std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x20 && c < 0x7F; });
    std::string out;
    if (ascii) {
        Literal(out, s);
        return out;
    }
    out = "<FEFF";
    for (char32_t c : chars) Utf16(out, c < 0x20 ? 0x20 : static_cast<uint32_t>(c));
    out += '>';
    return out;
}

// Calls come in the order Start, then BeginPage, Text, EndText and EndPage for a page, then
// Finish. Page streams go out as pages end, while fonts, resources and the page tree wait for
// Finish, when the glyphs used are known. An object's number is its index in offsets_, from which
// the cross-reference table is made at the end.
class PdfWriter : public DocumentWriter {
public:
    explicit PdfWriter(const PageSettings& s) : DocumentWriter(DocumentFonts::Format::Pdf, s) {}
    ~PdfWriter() override {
        if (deflater_) libdeflate_free_compressor(deflater_);
    }

    bool Start(OutputStream& out, const std::string& title) override {
        title_ = title;
        // Makes slots for object 0 and the four fixed objects, so the first number handed out
        // later is 5. The offsets of the fixed four stay 0 until WriteObject fills them in at the
        // end.
        offsets_.assign(kFirstFree, 0);
        out.WriteBehind();
        // The four bytes above 0x7F in the second line's comment mark the file as binary for
        // programs that would otherwise treat it as text. Version 1.6 is the first that allows the
        // whole OpenType files embedded by WriteCidFont.
        return out.Write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    }

    void BeginPage(std::string& page) override {
        // The position on the sheet is the count of pages begun, modulo the pages per sheet: with
        // four to a sheet, pages 0 to 3 take positions 0 to 3 and page 4 takes 0 again.
        if (layout.per_sheet() > 1) layout.Open(page, begun_++ % layout.per_sheet());
        // Device units, y downwards, from the printable area's corner.
        frame.Matrix(page);
        // A new content stream starts without a font, so the first run has to write its font and
        // scale again even if they equal the last page's.
        in_text_ = false;
        ForgetFont();
    }

    // Must come before path or fill operators, which are not allowed inside a text object. The
    // font and scale are kept, because in PDF they outlast the ET and the next BT can go on using
    // them.
    void EndText(std::string& page) override {
        if (!in_text_) return;
        page += "ET\n";
        in_text_ = false;
    }

    // A null font and sizes of -1 match no real run, so the next Select writes both operators.
    // sub_ can stay, since the font comparison already fails.
    void ForgetFont() override {
        font_ = nullptr;
        em_ = xscale_ = -1;
    }

    // Takes one of three ways: two-byte codes for fonts addressed by glyph number, the bytes
    // themselves for an ASCII run without a glyph list, and one-byte codes split by subfont for
    // the rest. A font addressed by glyph number needs run.glyphs, since its ASCII text alone is
    // not looked at. The text object stays open afterwards, so runs in a row share one BT.
    void Text(std::string& page, const TextRun& run) override {
        if (!in_text_) {
            page += "BT\n";
            in_text_ = true;
        }
        DocumentFont& f = *run.font;
        bool cid = f.ByGlyphNumber();
        size_t i = 0;
        unsigned sub = 0;
        // A code holds the subfont in its upper bits and the character code in the low byte:
        // 0x0241 is code 0x41 of subfont 2. The first glyph decides which subfont is selected
        // before the matrix is written; a run without glyphs stays in subfont 0.
        if (!cid && run.count) sub = f.CodeOf(run.glyphs[0].gid, run.glyphs[0].code) >> 8;
        Select(page, f, sub, run.em, run.xscale);
        // The matrix and, for printable ASCII, the string, written in one piece.
        const size_t n = run.ascii.size();
        size_t at = page.size();
        // Grows the page to the worst case (three numbers, the fixed operators, every byte
        // escaped) and cuts it back to p afterwards. p points into the page's buffer, so nothing
        // may append to the page in between; that is why Select runs first.
        page.resize(at + 3 * (kNumberRoom + 1) + 12 + 2 * n + 5);
        char* p = page.data() + at;
        // The matrix is 1 0 slant -1 x baseline. The page's y axis runs downwards, so the -1 turns
        // the letters upright again, and slant shears them for an artificial italic.
        std::memcpy(p, "1 0 ", 4), p += 4;
        p = Real(p, run.slant);
        std::memcpy(p, " -1 ", 4), p += 4;
        p = Real(p, run.x, 2);
        *p++ = ' ';
        p = Real(p, run.baseline, 2);
        std::memcpy(p, " Tm\n", 4), p += 4;
        if (!cid && n && !run.count) {
            // Printable ASCII keeps its own codes in the first subfont.
            const auto* bytes = reinterpret_cast<const unsigned char*>(run.ascii.data());
            f.UseAscii(bytes, n);
            *p++ = '(';
            // One search over the whole run lets text without these three characters go out as a
            // single copy. Otherwise each gets a backslash: f(x) is written as f\(x\).
            if (!kernel::HasAnyOf3(bytes, n, '(', ')', '\\')) {
                std::memcpy(p, bytes, n);
                p += n;
            } else {
                for (size_t k = 0; k < n; ++k) {
                    if (bytes[k] == '(' || bytes[k] == ')' || bytes[k] == '\\') *p++ = '\\';
                    *p++ = static_cast<char>(bytes[k]);
                }
            }
            std::memcpy(p, ")Tj\n", 4), p += 4;
            page.resize(static_cast<size_t>(p - page.data()));
            return;
        }
        page.resize(static_cast<size_t>(p - page.data()));
        if (cid) {
            // Two bytes a glyph, escaped where needed: at most four characters a byte.
            size_t at = page.size();
            page.resize(at + 1 + 8 * run.count + 4);
            char* p = page.data() + at;
            *p++ = '(';
            for (; i < run.count; ++i) {
                // The high byte goes first, as the Identity-H encoding reads it. Either byte may
                // happen to be a syntax character: code 0x0128 is byte 01 and then 28, which is a
                // parenthesis and gets its backslash.
                unsigned g = f.CidOf(run.glyphs[i].gid, run.glyphs[i].code);
                p = RawByte(p, static_cast<unsigned char>(g >> 8));
                p = RawByte(p, static_cast<unsigned char>(g & 0xFF));
            }
            std::memcpy(p, ")Tj\n", 4);
            page.resize(static_cast<size_t>(p + 4 - page.data()));
            return;
        }
        // Outline fonts: one string per subfont, each going on from where the last one ended. The
        // first glyph's code was asked above; asking again gives the same answer.
        codes_.resize(run.count);
        for (size_t k = 0; k < run.count; ++k) codes_[k] = f.CodeOf(run.glyphs[k].gid, run.glyphs[k].code);
        // Codes 0x0041, 0x0042 and 0x0105 give (AB)Tj, a change to subfont 1, and a string holding
        // byte 05. sub equals the subfont of codes_[i] at the start of each pass, so each pass
        // writes at least one glyph and the loop ends.
        while (i < run.count) {
            // At most two characters a byte.
            size_t at = page.size();
            page.resize(at + 1 + 2 * run.count + 4);
            char* p = page.data() + at;
            *p++ = '(';
            for (; i < run.count && (codes_[i] >> 8) == sub; ++i) p = RawByte(p, static_cast<unsigned char>(codes_[i] & 0xFF));
            std::memcpy(p, ")Tj\n", 4);
            page.resize(static_cast<size_t>(p + 4 - page.data()));
            if (i < run.count) {
                sub = codes_[i] >> 8;
                Select(page, f, sub, run.em, run.xscale);
            }
        }
    }

    bool EndPage(OutputStream& out, std::string& page) override {
        if (layout.per_sheet() == 1) return WriteSheet(out, page);
        // Several to a sheet: the sheet goes out when it is full, or at the end.
        layout.Close(page, placed_, settings.frame);
        sheet_ += page;
        if (++placed_ < layout.per_sheet()) return out.ok();
        return EndSheet(out);
    }

    bool Finish(OutputStream& out) override {
        // The partly filled sheet has to go out before the sheets are counted below. Five pages at
        // two to a sheet make three sheets, the last from here, and two-sided printing then adds a
        // blank fourth. The blank's stream joins contents_, so further copies get it too.
        if (placed_ && !EndSheet(out)) return false;
        // Two-sided, an odd sheet gets a blank back, so that the next document starts on a sheet
        // of its own.
        if (TwoSided() && kids_.size() % 2) {
            std::string blank;
            if (!WriteSheet(out, blank)) return false;
        }
        return FinishDocument(out);
    }

private:
    // Resets the count and the buffer even when the write fails, so Finish does not write the same
    // sheet a second time.
    bool EndSheet(OutputStream& out) {
        placed_ = 0;
        bool ok = WriteSheet(out, sheet_);
        sheet_.clear();
        return ok;
    }

    // One sheet's content stream and page object.
    bool WriteSheet(OutputStream& out, const std::string& page) {
        // Compression comes before NewObject, so a failure leaves no object number without an
        // object.
        if (!Deflate(page, packed_)) {
            out.Fail(ENOMEM);
            return false;
        }
        // NewObject takes the stream's present position as the object's offset, so the object's
        // text has to be the next thing written.
        int content = NewObject(out);
        std::string s;
        Int(s, content), s += " 0 obj\n<< /Length ", Int(s, static_cast<long long>(packed_.size()));
        s += " /Filter /FlateDecode >>\nstream\n";
        out.Write(s);
        out.Write(packed_);
        out.Write("\nendstream\nendobj\n");
        WritePage(out, content);
        contents_.push_back(content);
        return out.ok();
    }

    // Writes what depends on the whole document. Pages already refer to object 4 for their fonts
    // before it exists, which works because its number is fixed and readers find objects through
    // the table written last.
    bool FinishDocument(OutputStream& out) {
        std::string resources = "<< /Font <<";
        for (auto& f : fonts.all()) {
            if (f->ByGlyphNumber()) {
                int obj = WriteCidFont(out, *f);
                resources += " /F", Int(resources, f->id), resources += ' ', Int(resources, obj), resources += " 0 R";
            } else {
                // The program is 0 for a font that is not compact, and also for a compact one
                // whose CFF table could not be read. Both then go out as glyph procedures through
                // WriteOutlineFont.
                int program = f->kind == DocumentFont::Kind::Compact ? WriteCompactProgram(out, *f) : 0;
                for (size_t s = 0; s < f->subfonts.size(); ++s) {
                    int obj = program ? WriteCompactFont(out, *f, s, program) : WriteOutlineFont(out, *f, s);
                    // A subfont none of whose glyphs was drawn has no object, and so gets no entry
                    // in the resources.
                    if (!obj) continue;
                    // The name, such as /F3s1 for subfont 1 of font 3, has to be spelled exactly
                    // as Select writes it into the pages.
                    resources += " /F", Int(resources, f->id), resources += 's', Int(resources, static_cast<long long>(s));
                    resources += ' ', Int(resources, obj), resources += " 0 R";
                }
            }
            if (!out.ok()) return false;
        }
        resources += " >> >>";
        WriteObject(out, kResources, resources);

        // Further copies are further pages drawn by the same content streams.
        for (int copy = 1; copy < copies; ++copy) {
            for (int content : contents_) WritePage(out, content);
            if (!out.ok()) return false;
        }

        // Has to follow the copies, whose page objects also belong in the tree.
        WritePageTree(out);

        char date[32];
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(date, sizeof date, "(D:%Y%m%d%H%M%SZ)", &tm);
        WriteObject(out, kInfo, "<< /Title " + TextString(title_) + " /Creator (Ostrel) /Producer (Ostrel) /CreationDate " + date + " >>");
        WriteObject(out, kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");

        // Taken before any of the table is written, since startxref must give the byte where the
        // word xref begins.
        size_t xref = out.position();
        std::string table = "xref\n0 ";
        Int(table, static_cast<long long>(offsets_.size()));
        table += "\n0000000000 65535 f \n";
        char line[24];
        for (size_t i = 1; i < offsets_.size(); ++i) {
            // An entry is exactly 20 bytes, counting the space before the line end, because
            // readers reach an object's entry by multiplying its number. Each entry is marked n,
            // in use, so a number given by Reserve must have had its object written by now.
            std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
            table += line;
            if (table.size() > 65536) out.Write(table), table.clear();
        }
        table += "trailer\n<< /Size ", Int(table, static_cast<long long>(offsets_.size()));
        table += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n", Int(table, static_cast<long long>(xref));
        table += "\n%%EOF\n";
        return out.Write(table);
    }

    // Literal strings take any byte; these three are syntax and a carriage return would be read
    // as a line end.
    static char* RawByte(char* p, unsigned char b) {
        if (b == '(' || b == ')' || b == '\\') *p++ = '\\';
        if (b == '\r') {
            *p++ = '\\';
            *p++ = 'r';
            return p;
        }
        *p++ = static_cast<char>(b);
        return p;
    }

    // Writes only what differs from the page's present text state. The resource name is /F and the
    // font's id, with s and the subfont for fonts of one-byte codes. Tz takes a percentage, so an
    // xscale of 0.8 becomes 80.
    void Select(std::string& page, const DocumentFont& f, unsigned sub, double em, double xscale) {
        bool cid = f.ByGlyphNumber();
        if (font_ != &f || sub_ != sub || em_ != em) {
            page += "/F", Int(page, f.id);
            if (!cid) page += 's', Int(page, sub);
            page += ' ', Real(page, em, 3), page += " Tf\n";
            font_ = &f;
            sub_ = sub;
            em_ = em;
        }
        if (xscale_ != xscale) {
            Real(page, xscale * 100, 3), page += " Tz\n";
            xscale_ = xscale;
        }
    }

    // A page object under the leaf of the page tree that its number falls in.
    void WritePage(OutputStream& out, int content) {
        // A new leaf is due at pages 0, 32, 64 and so on. It only gets its number here, because
        // the page must name its parent; WritePageTree writes the leaf itself once its kids are
        // known.
        if (kids_.size() % kFanOut == 0) leaves_.push_back(Reserve());
        int pageobj = NewObject(out);
        std::string s;
        Int(s, pageobj), s += " 0 obj\n<< /Type /Page /Parent ", Int(s, leaves_.back());
        // The page has no media box of its own: it inherits the one in the tree's root.
        s += " 0 R /Resources 4 0 R /Contents ", Int(s, content), s += " 0 R >>\nendobj\n";
        out.Write(s);
        kids_.push_back(pageobj);
    }

    // The page tree: nodes of at most kFanOut kids, level upon level up to the root, since readers
    // that walk one flat list of kids slow down with every page.
    struct TreeNode {
        int num;
        std::vector<int> kids;
        // Pages below this node at any depth, as /Count requires, not the number of its direct
        // kids.
        long long count;
    };
    void WritePageTree(OutputStream& out) {
        std::vector<TreeNode> level;
        for (size_t i = 0; i < leaves_.size(); ++i) {
            // Leaf i owns the pages from i * kFanOut, the same division WritePage used when it
            // named the parents. The last leaf may be short, hence the min.
            auto from = kids_.begin() + static_cast<std::ptrdiff_t>(i * kFanOut);
            auto to = kids_.begin() + static_cast<std::ptrdiff_t>(std::min(kids_.size(), (i + 1) * kFanOut));
            level.push_back({leaves_[i], std::vector<int>(from, to), to - from});
        }
        // With 1000 pages there are 32 leaves, which hang directly from the root. With 1025 there
        // are 33, so one pass puts two nodes above them, and those two become the root's kids.
        while (level.size() > kFanOut) {
            std::vector<TreeNode> up;
            for (size_t i = 0; i < level.size(); ++i) {
                if (i % kFanOut == 0) up.push_back({Reserve(), {}, 0});
                up.back().kids.push_back(level[i].num);
                up.back().count += level[i].count;
            }
            // Nodes are written only after the level above has its numbers, since each names its
            // parent. Kids were grouped by i / kFanOut, so the same division finds the parent
            // again.
            for (size_t i = 0; i < level.size(); ++i) WriteTreeNode(out, level[i], up[i / kFanOut].num);
            level = std::move(up);
        }
        for (const TreeNode& n : level) WriteTreeNode(out, n, kPages);
        TreeNode root{kPages, {}, static_cast<long long>(kids_.size())};
        for (const TreeNode& n : level) root.kids.push_back(n.num);
        WriteTreeNode(out, root, 0);
    }
    // The root (parent 0) holds the media box for every page.
    void WriteTreeNode(OutputStream& out, const TreeNode& n, int parent) {
        std::string body = "<< /Type /Pages";
        if (parent) body += " /Parent ", Int(body, parent), body += " 0 R";
        body += " /Count ", Int(body, n.count);
        if (!parent) {
            body += " /MediaBox [0 0 ", Real(body, frame.width, 2), body += ' ', Real(body, frame.height, 2);
            body += ']';
            // Two to a sheet reads with the sheet turned clockwise: viewers show it so.
            if (layout.per_sheet() == 2) body += " /Rotate 90";
        }
        body += "\n/Kids [";
        for (size_t i = 0; i < n.kids.size(); ++i) {
            if (i) body += (i % 8) ? " " : "\n";
            Int(body, n.kids[i]), body += " 0 R";
        }
        body += "] >>";
        WriteObject(out, n.num, body);
    }

    // For an object written at once: its offset is the stream's position at this call. Reserve is
    // for an object whose number is needed earlier than its text.
    int NewObject(OutputStream& out) {
        offsets_.push_back(out.position());
        return static_cast<int>(offsets_.size() - 1);
    }

    // The offset stays 0 until WriteObject or WriteStream is called with this number, which has to
    // happen before the cross-reference table is made.
    int Reserve() {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size() - 1);
    }

    // The number must already have its slot in offsets_, either one of the fixed ones or one from
    // Reserve; nothing is added here.
    void WriteObject(OutputStream& out, int num, const std::string& body) {
        offsets_[static_cast<size_t>(num)] = out.position();
        std::string s;
        Int(s, num), s += " 0 obj\n", s += body, s += "\nendobj\n";
        out.Write(s);
    }

    // dict_extra is pasted straight after the filter's name, so unless empty it must begin with a
    // space. The offset is taken after compression, just before the object's first byte.
    void WriteStream(OutputStream& out, int num, const std::string& dict_extra, const std::string& data) {
        std::string packed;
        if (!Deflate(data, packed)) {
            out.Fail(ENOMEM);
            return;
        }
        offsets_[static_cast<size_t>(num)] = out.position();
        std::string s;
        Int(s, num), s += " 0 obj\n<< /Length ", Int(s, static_cast<long long>(packed.size()));
        s += " /Filter /FlateDecode" + dict_extra + " >>\nstream\n";
        out.Write(s);
        out.Write(packed);
        out.Write("\nendstream\nendobj\n");
    }

    // Flate (zlib format) of a whole buffer at once, at the fastest level.
    bool Deflate(const std::string& in, std::string& out) {
        // The compressor is made at the first use and kept for the streams that follow; the
        // destructor frees it.
        if (!deflater_ && !(deflater_ = libdeflate_alloc_compressor(1))) return false;
        // The bound is the largest size the result can have, so the output cannot run out of room.
        // The string is cut to the real size below.
        out.resize(libdeflate_zlib_compress_bound(deflater_, in.size()));
        size_t n = libdeflate_zlib_compress(deflater_, in.data(), in.size(), out.data(), out.size());
        // Zero means failure, not empty input: even an empty page compresses to a few bytes of
        // header and checksum.
        if (n == 0) return false;
        out.resize(n);
        return true;
    }

    // Gives the advance in thousandths of the em, the unit PDF uses for these widths. Unscaled
    // loading returns font units, so 1024 in a font of 2048 units per em becomes 500. The lock is
    // held because a FreeType face must not be used by two threads at once. A glyph whose advance
    // cannot be read counts as 0.
    double Width1000(const DocumentFont& f, unsigned gid) const {
        std::lock_guard<std::recursive_mutex> hold(FaceLock());
        FT_Fixed adv = 0;
        if (FT_Get_Advance(f.face, gid, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
        return static_cast<double>(adv) * 1000.0 / f.upem;
    }

    // Builds the table by which readers turn codes back into text for searching and copying.
    // two_bytes must match the length of the codes in the page strings, as it sets both the code
    // range and the number of digits for each code.
    std::string ToUnicode(const std::vector<std::pair<unsigned, uint32_t>>& map, bool two_bytes) {
        std::string s =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
        s += two_bytes ? "<0000> <FFFF>\n" : "<00> <FF>\n";
        s += "endcodespacerange\n";
        // A bfchar section may hold at most 100 entries, so 250 mappings become sections of 100,
        // 100 and 50. An empty map writes no section.
        for (size_t i = 0; i < map.size(); i += 100) {
            size_t n = std::min<size_t>(100, map.size() - i);
            Int(s, static_cast<long long>(n)), s += " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k) {
                s += '<';
                if (two_bytes) {
                    Hex4(s, map[k].first);
                } else {
                    std::string h;
                    Hex4(h, map[k].first);
                    // Hex4 gives four digits and a one-byte code needs the last two: 0x41 is 0041,
                    // then 41.
                    s += h.substr(2);
                }
                s += "> <", Utf16(s, map[k].second), s += ">\n";
            }
            s += "endbfchar\n";
        }
        s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return s;
    }

    std::string Descriptor(const DocumentFont& f, int file_obj, const char* file_key, bool symbolic = true) {
        std::lock_guard<std::recursive_mutex> hold(FaceLock());
        FT_Face face = f.face;
        double k = 1000.0 / f.upem;
        // The flags are bits: 1 fixed width, 4 symbolic, 32 not symbolic, 64 italic. Exactly one
        // of 4 and 32 is set; a symbolic italic font of fixed width comes to 69.
        int flags = symbolic ? 4 : 32;  // symbolic: glyphs are addressed by their own codes
        if (FT_IS_FIXED_WIDTH(face)) flags |= 1;
        if (face->style_flags & FT_STYLE_FLAG_ITALIC) flags |= 64;
        // The ascender stands in for the height of capitals when the OS/2 table is absent or older
        // than version 2, which introduced that field. FreeType marks a missing table with version
        // 0xFFFF.
        double cap = face->ascender;
        double italic = 0;
        if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version >= 2 && os2->version != 0xFFFF)
            cap = os2->sCapHeight;
        if (auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
            italic = static_cast<double>(post->italicAngle) / 65536.0;
        std::string s = "<< /Type /FontDescriptor /FontName /";
        Name(s, f.ps_name);
        s += " /Flags ", Int(s, flags), s += " /FontBBox [";
        Real(s, face->bbox.xMin * k, 0), s += ' ', Real(s, face->bbox.yMin * k, 0), s += ' ';
        Real(s, face->bbox.xMax * k, 0), s += ' ', Real(s, face->bbox.yMax * k, 0);
        s += "] /ItalicAngle ", Real(s, italic, 2), s += " /Ascent ", Real(s, face->ascender * k, 0);
        s += " /Descent ", Real(s, face->descender * k, 0), s += " /CapHeight ", Real(s, cap * k, 0);
        // A fixed figure, not measured from the font; the format requires the entry.
        s += " /StemV 80";
        if (file_obj) s += std::string(" /") + file_key + ' ', Int(s, file_obj), s += " 0 R";
        s += " >>";
        return s;
    }

    // Writes a chain of objects: the Type0 font names the CID font and the Unicode map, the CID
    // font names the descriptor, and the descriptor names the font file. Reserving the numbers
    // first lets them be written in any order. The Type0 number is returned, for the resources.
    int WriteCidFont(OutputStream& out, const DocumentFont& f) {
        bool tt = f.kind == DocumentFont::Kind::TrueType;
        int type0 = Reserve(), cidfont = Reserve(), desc = Reserve(), file = Reserve(), cmap = Reserve();
        std::ifstream in(f.file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (tt) {
            // Only the outlines the document draws; the whole file when it cannot be cut.
            std::string cut = SubsetTrueType(bytes, f.used);
            if (!cut.empty()) bytes = std::move(cut);
        }
        // Length1 is the size before compression, so it is worked out after the font has been cut.
        std::string extra = tt ? " /Length1 " + std::to_string(bytes.size()) : " /Subtype /OpenType";
        WriteStream(out, file, extra, bytes);
        WriteObject(out, desc, Descriptor(f, file, tt ? "FontFile2" : "FontFile3"));

        // Codes are glyph numbers, then the second codes of glyphs drawn for several characters.
        std::string w = "[";
        std::vector<std::pair<unsigned, uint32_t>> map;
        unsigned last = 0;
        bool open = false;
        // Groups widths of consecutive codes under the first one. Codes 5, 6 and 9 with widths
        // 500, 600 and 250 give 5 [500 600] and then 9 [250]. Codes must come in rising order,
        // which the two loops below keep.
        auto width = [&](unsigned cid, unsigned g) {
            if (!open || cid != last + 1) {
                if (open) w += "]\n";
                Int(w, cid), w += " [";
                open = true;
            } else {
                w += ' ';
            }
            Real(w, Width1000(f, g), 3);
            last = cid;
        };
        for (unsigned g = 0; g < f.used.size(); ++g) {
            if (!f.used[g]) continue;
            // A glyph without a known character gets its width but no entry in the Unicode map.
            if (f.unicode[g]) map.emplace_back(g, f.unicode[g]);
            width(g, g);
        }
        for (size_t k = 0; k < f.extra_cids.size(); ++k) {
            // Second codes start right after the last glyph number: in a font of 300 glyphs they
            // are 300, 301 and so on. The order of extra_cids therefore fixes the codes, here and
            // in the glyph map below.
            auto cid = static_cast<unsigned>(f.GlyphCount() + k);
            map.emplace_back(cid, f.extra_cids[k].code);
            width(cid, f.extra_cids[k].gid);
        }
        if (open) w += ']';
        w += ']';
        std::string name = "/";
        Name(name, f.ps_name);
        std::string s = "<< /Type /Font /Subtype /";
        s += tt ? "CIDFontType2" : "CIDFontType0";
        s += " /BaseFont " + name + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
        s += " /FontDescriptor ", Int(s, desc), s += " 0 R /W " + w;
        int gidmap = 0;
        // Without second codes a code is the glyph number itself, which Identity says without a
        // table.
        if (tt && !f.extra_cids.empty()) {
            gidmap = Reserve();
            s += " /CIDToGIDMap ", Int(s, gidmap), s += " 0 R";
        } else if (tt) {
            s += " /CIDToGIDMap /Identity";
        }
        s += " >>";
        WriteObject(out, cidfont, s);
        if (gidmap) {
            // Two bytes a code, high byte first: the glyph numbers, then the second codes' glyphs.
            std::string map_bytes;
            map_bytes.reserve(2 * (f.GlyphCount() + f.extra_cids.size()));
            auto put = [&](unsigned g) {
                map_bytes += static_cast<char>(g >> 8);
                map_bytes += static_cast<char>(g & 0xFF);
            };
            // The map is indexed by code, so glyphs that were not drawn need their two bytes too.
            // With 300 glyphs and two second codes it holds 604 bytes.
            for (unsigned g = 0; g < f.GlyphCount(); ++g) put(g);
            for (const auto& e : f.extra_cids) put(e.gid);
            WriteStream(out, gidmap, "", map_bytes);
        }
        WriteStream(out, cmap, "", ToUnicode(map, true));
        s = "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [";
        Int(s, cidfont), s += " 0 R] /ToUnicode ", Int(s, cmap), s += " 0 R >>";
        WriteObject(out, type0, s);
        return type0;
    }

    // The first and last code of a subfont whose glyph was drawn; false when none was.
    static bool UsedCodes(const DocumentFont& f, size_t sub, int* first, int* last) {
        *first = *last = -1;
        for (int c = 0; c < 256; ++c) {
            int32_t g = f.subfonts[sub][static_cast<size_t>(c)];
            // A negative entry is a code without a glyph. A code whose glyph was not marked as
            // used is passed over as well, which keeps the range as narrow as it can be.
            if (g < 0 || !f.used[static_cast<size_t>(g)]) continue;
            if (*first < 0) *first = c;
            *last = c;
        }
        return *first >= 0;
    }

    // The PostScript outlines of an OpenType font (its CFF table), shared by its subfonts.
    int WriteCompactProgram(OutputStream& out, const DocumentFont& f) {
        std::lock_guard<std::recursive_mutex> hold(FaceLock());
        FT_ULong length = 0;
        const FT_ULong tag = FT_MAKE_TAG('C', 'F', 'F', ' ');
        // Asked without a buffer, FreeType only reports the table's length; the second call reads
        // it. The object number is reserved after both have worked, so returning 0 leaves no
        // number unwritten.
        if (FT_Load_Sfnt_Table(f.face, tag, 0, nullptr, &length) != 0 || length == 0) return 0;
        std::string cff(length, '\0');
        if (FT_Load_Sfnt_Table(f.face, tag, 0, reinterpret_cast<FT_Byte*>(cff.data()), &length) != 0) return 0;
        int obj = Reserve();
        WriteStream(out, obj, " /Subtype /Type1C", cff);
        return obj;
    }

    // Subfont `sub` of a compact font: a simple font whose codes name the glyphs it uses.
    int WriteCompactFont(OutputStream& out, const DocumentFont& f, size_t sub, int program) {
        const auto& codes = f.subfonts[sub];
        int first, last;
        // Tested before any number is reserved, so an unused subfont leaves no gap in the object
        // table.
        if (!UsedCodes(f, sub, &first, &last)) return 0;
        int font = Reserve(), desc = Reserve(), cmap = Reserve();
        std::string differences = "[", widths = "[";
        std::vector<std::pair<unsigned, uint32_t>> map;
        for (int c = first; c <= last; ++c) {
            int32_t g = codes[static_cast<size_t>(c)];
            if (g < 0 || !f.used[static_cast<size_t>(g)]) {
                // Widths are read by position from the first code, so unused codes in between need
                // a 0. If 65 and 67 are drawn but 66 is not, the array has three entries with 0 in
                // the middle.
                widths += "0 ";
                continue;
            }
            // Each entry ties a code to a glyph name, such as 65 /A. Readers look that name up in
            // the shared program, so it must be the name the program itself uses.
            Int(differences, c), differences += " /", Name(differences, f.GlyphName(static_cast<unsigned>(g))), differences += ' ';
            Real(widths, Width1000(f, static_cast<unsigned>(g)), 3), widths += ' ';
            if (uint32_t u = f.subfont_chars[sub][static_cast<size_t>(c)]) map.emplace_back(static_cast<unsigned>(c), u);
        }
        differences += ']', widths += ']';
        // Not symbolic: the codes are read through the glyph names given.
        WriteObject(out, desc, Descriptor(f, program, "FontFile3", false));
        WriteStream(out, cmap, "", ToUnicode(map, false));
        std::string s = "<< /Type /Font /Subtype /Type1 /BaseFont /";
        Name(s, f.ps_name);
        s += " /FirstChar ", Int(s, first), s += " /LastChar ", Int(s, last), s += " /Widths " + widths;
        s += " /Encoding << /Type /Encoding /Differences " + differences + " >> /FontDescriptor ", Int(s, desc);
        s += " 0 R /ToUnicode ", Int(s, cmap), s += " 0 R >>";
        WriteObject(out, font, s);
        return font;
    }

    // Subfont `sub` of an outline font as a font of glyph procedures; 0 when none of it was used.
    int WriteOutlineFont(OutputStream& out, const DocumentFont& f, size_t sub) {
        const auto& codes = f.subfonts[sub];
        int first, last;
        if (!UsedCodes(f, sub, &first, &last)) return 0;
        int font = Reserve(), procs = Reserve(), cmap = Reserve();
        std::string differences = "[", widths = "[", charprocs = "<<";
        std::vector<std::pair<unsigned, uint32_t>> map;
        // The box around the glyphs drawn starts at the origin, so it contains that point as well.
        long xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        std::vector<int32_t> done;  // glyphs whose procedure is written: several codes may share one
        for (int c = first; c <= last; ++c) {
            int32_t g = codes[static_cast<size_t>(c)];
            if (g < 0 || !f.used[static_cast<size_t>(g)]) {
                widths += "0 ";
                continue;
            }
            // Asked for each code, even when the glyph's procedure is already written, because the
            // widths array needs the advance again.
            GlyphShape shape = ShapeOf(f.face, static_cast<unsigned>(g));
            if (std::find(done.begin(), done.end(), g) == done.end()) {
                done.push_back(g);
                xmin = std::min(xmin, shape.xmin), ymin = std::min(ymin, shape.ymin);
                xmax = std::max(xmax, shape.xmax), ymax = std::max(ymax, shape.ymax);
                std::string proc;
                Real(proc, shape.advance, 2), proc += " 0 ", Int(proc, shape.xmin), proc += ' ', Int(proc, shape.ymin);
                // d1 gives the advance and the box, and declares that the procedure describes only
                // a shape, so the glyph is painted in the text's current colour. A blank glyph
                // consists of this line alone.
                proc += ' ', Int(proc, shape.xmax), proc += ' ', Int(proc, shape.ymax), proc += " d1\n";
                if (!shape.path.empty()) proc += shape.path + "f\n";
                int obj = Reserve();
                WriteStream(out, obj, "", proc);
                // The glyph number makes the name: glyph 36 is /g36. Differences below uses the
                // same name, so two codes for one glyph lead to one procedure.
                charprocs += " /g", Int(charprocs, g), charprocs += ' ', Int(charprocs, obj), charprocs += " 0 R";
            }
            Int(differences, c), differences += " /g", Int(differences, g), differences += ' ';
            Real(widths, shape.advance, 2), widths += ' ';
            if (uint32_t u = f.subfont_chars[sub][static_cast<size_t>(c)]) map.emplace_back(static_cast<unsigned>(c), u);
        }
        differences += ']', widths += ']', charprocs += " >>";
        WriteObject(out, procs, charprocs);
        WriteStream(out, cmap, "", ToUnicode(map, false));
        std::string s = "<< /Type /Font /Subtype /Type3 /FontBBox [";
        Int(s, xmin), s += ' ', Int(s, ymin), s += ' ', Int(s, xmax), s += ' ', Int(s, ymax);
        // Paths, boxes and widths of this font are in font units, unlike the thousandths used for
        // the other kinds, and this matrix scales them to the em. At 2048 units per em the factor
        // is written as 0.00048828, which is why it needs eight decimals.
        s += "] /FontMatrix [", Real(s, 1.0 / f.upem, 8), s += " 0 0 ", Real(s, 1.0 / f.upem, 8), s += " 0 0]";
        s += " /CharProcs ", Int(s, procs), s += " 0 R /Encoding << /Type /Encoding /Differences " + differences + " >>";
        s += " /FirstChar ", Int(s, first), s += " /LastChar ", Int(s, last), s += " /Widths " + widths;
        s += " /ToUnicode ", Int(s, cmap), s += " 0 R /Resources << >> >>";
        WriteObject(out, font, s);
        return font;
    }

    std::string title_;
    std::vector<uint64_t> offsets_;  // by object number; 0 is the free list's head
    // Counts blank backs and further copies too, so its size is the number of pages in the file.
    std::vector<int> kids_;      // the page objects in order
    std::vector<int> leaves_;    // the page tree's lowest nodes, one for every kFanOut pages
    std::vector<int> contents_;  // each sheet's content stream, for the further copies
    // Pages per sheet: the pages begun (the drawing's thread) and those placed on the sheet not
    // yet written (the page ends' thread).
    unsigned begun_ = 0;
    // The drawn pages of the sheet being filled, joined into one content stream.
    std::string sheet_;
    int placed_ = 0;
    // The compressed sheet, kept as a member so that its buffer can serve the next sheet.
    std::string packed_;
    std::vector<unsigned> codes_;  // a run's codes, kept from run to run
    libdeflate_compressor* deflater_ = nullptr;

    bool in_text_ = false;
    // The font, subfont, size and scale last written to the page, which Select compares with what
    // a run asks for. Fonts are told apart by address.
    const DocumentFont* font_ = nullptr;
    unsigned sub_ = 0;
    double em_ = -1, xscale_ = -1;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakePdfWriter(const PageSettings& settings) { return std::make_unique<PdfWriter>(settings); }

}  // namespace print
