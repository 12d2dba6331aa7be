// The PDF and PostScript page descriptions read back by other programs: every kind of face keeps
// its text, both formats put the same ink in the same places, and white fills still cover ink.
#include <cstring>
#include <iterator>
#include <map>

#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

// A grey image as pdftoppm and Ghostscript write it (binary PGM).
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]) < 128; }
};

Gray ReadPgm(const fs::path& p) {
    Gray g;
    std::istringstream in(ReadFile(p));
    std::string magic;
    int maxval = 0;
    // Header fields, any of them preceded by comment lines.
    auto field = [&](auto& v) {
        while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
        in >> v;
    };
    field(magic), field(g.width), field(g.height), field(maxval);
    in.get();
    g.pixels.assign(std::istreambuf_iterator<char>(in), {});
    if (magic != "P5" || g.pixels.size() < static_cast<size_t>(g.width) * g.height) g = {};
    return g;
}

Gray Raster(const fs::path& doc, int dpi) {
    fs::path pgm = doc.string() + ".pgm";
    std::string r = std::to_string(dpi);
    if (doc.extension() == ".pdf")
        Shell("pdftoppm -gray -r " + r + " -singlefile '" + doc.string() + "' '" + doc.string() + "' 2>&1");
    else
        Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r" + r + " -sOutputFile='" + pgm.string() + "' '" + doc.string() + "' 2>&1");
    return ReadPgm(pgm);
}

class PageWriters : public PrintTest {};

TEST_F(PageWriters, EveryKindOfFaceKeepsItsText) {
    struct Case {
        const char* driver;
        const char* face;
        const char* marker;  // what the file says about how the face went in
    } cases[] = {
        {"PDF", "Nimbus Mono PS", "/Subtype /Type1C"},   // the outlines of an OpenType file
        {"PDF", "DejaVu Sans", "/FontFile2"},            // TrueType, embedded whole
        {"PSCRIPT", "Nimbus Mono PS", "font Courier\n"},  // the printer's own
        {"PSCRIPT", "Nimbus Roman", "font Times-Roman\n"},
        {"PSCRIPT", "DejaVu Sans", "/FontType 3"},  // outlines
    };
    std::vector<std::string> lines = ManyCharacters();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.face);
        fs::path doc = PrintInFace(c.driver, c.face, lines);
        ASSERT_FALSE(doc.empty());
        std::string text = TextOf(doc);
        for (const std::string& l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
        std::string bytes = ReadFile(doc);
        if (doc.extension() == ".pdf") {
            // Searching the raw file only finds dictionaries: content streams are compressed.
            EXPECT_NE(bytes.find(c.marker), std::string::npos);
            if (std::string(c.marker) == "/FontFile2") {
                // Only the glyphs drawn go in: the document is far smaller than the font file.
                std::string file = Shell(std::string("fc-match -f '%{file}' '") + c.face + "'");
                EXPECT_LT(fs::file_size(doc) * 4, fs::file_size(file)) << file;
            }
            // Every font embedded: "yes" in pdffonts' emb column.
            std::istringstream fonts(Shell("pdffonts '" + doc.string() + "'"));
            std::string head, rule, line;
            std::getline(fonts, head), std::getline(fonts, rule);
            size_t emb = head.find("emb");
            ASSERT_NE(emb, std::string::npos) << head;
            int n = 0;
            while (std::getline(fonts, line)) {
                ++n;
                EXPECT_EQ(line.substr(emb, 3), "yes") << line;
            }
            EXPECT_GE(n, 1);
        } else {
            EXPECT_NE(bytes.find(c.marker), std::string::npos);
            // Seven-bit text throughout, so any spooler passes it on.
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
        }
    }
}

// Faces that carry only the glyphs drawn: each line of plain text brings letters the lines before
// it lacked, beside ones they had, and the glyph of every letter comes along (named in the PDF
// font's encoding, drawn by a procedure of the PostScript outline font).
TEST_F(PageWriters, LaterTextBringsItsNewCharacters) {
    struct Case {
        const char* driver;
        const char* face;
    } cases[] = {{"PDF", "Nimbus Mono PS"}, {"PSCRIPT", "DejaVu Sans"}};
    std::vector<std::string> lines = {"abc abc", "abc xyz", "XYZ cab", "cab cab", "qrst uvw"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.face);
        fs::path doc = PrintInFace(c.driver, c.face, lines);
        ASSERT_FALSE(doc.empty());
        std::string text = TextOf(doc);
        for (const std::string& l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
        std::string bytes = ReadFile(doc);
        bool pdf = doc.extension() == ".pdf";
        size_t from = pdf ? bytes.find("/Differences [") : bytes.find("/CharProcs");
        ASSERT_NE(from, std::string::npos);
        std::string fonts = bytes.substr(from);
        for (char letter : std::string("abcqrstuvwxyzXYZ")) {
            std::string name(1, letter);
            bool carried = pdf ? fonts.find(" /" + name + " ") != std::string::npos || fonts.find(" /" + name + " ]") != std::string::npos
                               : fonts.find("\n/" + name + "{") != std::string::npos;
            EXPECT_TRUE(carried) << letter;
        }
    }
}

// Long text runs are broken over lines. A line a run continues never starts with what a document
// manager takes for one of its comments: the file keeps the one page it declares, whichever
// character of the text falls at a line's start.
TEST_F(PageWriters, PostScriptTextStartsNoDocumentComment) {
    std::vector<std::string> lines;
    for (int n = 180; n < 220; ++n) lines.push_back(std::string(n, 'x') + "%%Page: 9 9" + std::string(200, 'y'));
    fs::path doc = PrintInFace("PSCRIPT", "Nimbus Mono PS", lines);
    ASSERT_FALSE(doc.empty());
    std::istringstream in(ReadFile(doc));
    int pages = 0;
    for (std::string line; std::getline(in, line);) pages += line.rfind("%%Page:", 0) == 0;
    EXPECT_EQ(pages, 1);
    EXPECT_NE(TextOf(doc).find("x%%Page: 9 9y"), std::string::npos);
}

// Control characters print as blanks and characters the face lacks as its .notdef; each still
// reads back as itself, not as the first character that came along.
TEST_F(PageWriters, TextLayerKeepsControlAndMissingCharacters) {
    const std::vector<std::string> lines = {
        "ctl:\x01\x02|", "ff:\x0c|", "tab:\t|", "cjk:\xE6\x97\xA5\xE6\x9C\xAC|", "check:\xE2\x9C\x93|",
        "emoji:\xF0\x9F\x98\x80|", "mix:\x01\xE6\x97\xA5\x01\xE2\x9C\x93\x02|",
    };
    struct Case {
        const char* driver;
        const char* face;
        bool controls_read_as_blanks;
    } cases[] = {
        {"PDF", "Nimbus Mono PS", false},  // one-byte codes of subfonts
        {"PDF", "DejaVu Sans", false},     // glyph numbers, and codes past them
        // the printer's own face: the blank has no name but its own there
        {"PSCRIPT", "Nimbus Mono PS", true},
        {"PSCRIPT", "DejaVu Sans", false},  // outlines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.face);
        fs::path doc = PrintInFace(c.driver, c.face, lines);
        ASSERT_FALSE(doc.empty());
        fs::path pdf = doc;
        if (doc.extension() == ".ps") {
            pdf = doc.string() + ".pdf";
            Shell("ps2pdf '" + doc.string() + "' '" + pdf.string() + "' 2>&1");
        }
        std::string text = Shell("pdftotext '" + pdf.string() + "' - 2>&1");
        for (std::string l : lines) {
            // pdftotext writes a tab or a form feed of a page as a blank (its own form feeds end pages)
            for (char& ch : l)
                if (ch == '\t' || ch == '\x0c' || (c.controls_read_as_blanks && ch > 0 && ch < 0x20)) ch = ' ';
            if (c.controls_read_as_blanks) {
                // ... and runs of blanks as one
                for (size_t at; (at = l.find("  ")) != std::string::npos;) l.erase(at, 1);
            }
            EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
        }
    }

    // A line with control characters puts the ink of the same line with blanks in their place,
    // also in a face whose missing-character glyph is a box.
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        SCOPED_TRACE(driver);
        fs::path doc = PrintInFace(driver, "DejaVu Sans", {"a\x01\t\x0c\x7F" "b", "a    b"});
        ASSERT_FALSE(doc.empty());
        Gray g = Raster(doc, 100);
        ASSERT_GT(g.width, 0);
        // The two lines are the first two bands of rows with ink; within each, the columns with ink.
        std::vector<std::string> bands;
        bool in_band = false;
        for (int y = 0; y < g.height; ++y) {
            bool any = false;
            for (int x = 0; x < g.width && !any; ++x) any = g.Dark(x, y);
            if (any && !in_band) bands.emplace_back(static_cast<size_t>(g.width), '.');
            in_band = any;
            if (any)
                for (int x = 0; x < g.width; ++x)
                    if (g.Dark(x, y)) bands.back()[static_cast<size_t>(x)] = '#';
        }
        ASSERT_GE(bands.size(), 2u);
        EXPECT_EQ(bands[0], bands[1]);
        EXPECT_GE(std::count(bands[0].begin(), bands[0].end(), '#'), 4);
    }
}

// The same drawing in both formats, rasterised by two different programs.
TEST_F(PageWriters, PdfAndPostScriptPutTheSameInk) {
    constexpr int kDpi = 50;
    std::map<std::string, Gray> pages;
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        fs::remove_all(out());
        HDC dc = Open(driver, "P", "OUT:");
        ASSERT_NE(dc, 0);
        ASSERT_EQ(StartDoc(dc, "same.txt"), 1);
        HFONT font = CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        SelectObject(dc, font);
        // Accented letters are composites in many faces: their parts must come along.
        const char* words = "Ink Test Åçéîõü";
        TextOut(dc, 100, 100, words, static_cast<int>(std::strlen(words)));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        HPEN pen = CreatePen(PS_SOLID, 30, RGB(0, 0, 0));
        SelectObject(dc, pen);
        MoveTo(dc, 100, 600);
        LineTo(dc, 1500, 900);  // a slanted thick line
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 100, 1000, 900, 1600);  // a frame
        RECT solid{1000, 1000, 1600, 1300};
        FillRect(dc, &solid, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // A white fill over part of the black square and over bare paper.
        RECT white{1300, 900, 1900, 1200};
        FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
        ASSERT_EQ(Esc(dc, ENDDOC), 1);
        Close(dc);
        auto files = FilesIn(out());
        ASSERT_EQ(files.size(), 1u);
        pages[driver] = Raster(files[0], kDpi);
        ASSERT_GT(pages[driver].width, 0) << driver;
    }
    const Gray& a = pages["PDF"];
    const Gray& b = pages["PSCRIPT"];
    // The two programs round the page's size in pixels apart by one at most.
    ASSERT_LE(std::abs(a.width - b.width), 1);
    ASSERT_LE(std::abs(a.height - b.height), 1);
    int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    // Smoothing differs at edges: ink counts as the same when the other has ink a pixel away.
    auto near = [&](const Gray& g, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h && g.Dark(x + dx, y + dy)) return true;
        return false;
    };
    int ink = 0, differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ink += a.Dark(x, y);
            differ += (a.Dark(x, y) && !near(b, x, y)) || (b.Dark(x, y) && !near(a, x, y));
        }
    EXPECT_GT(ink, 1000);
    EXPECT_LT(differ, ink / 50) << "of " << ink << " dark pixels";
    // Device units are 1/300 inch from the printable corner (a quarter inch in): the part of the
    // square under the white fill is paper again, the rest still black.
    auto at = [&](const Gray& g, int dx, int dy) { return g.Dark((dx + 75) * kDpi / 300, (dy + 75) * kDpi / 300); };
    for (const Gray* g : {&a, &b}) {
        EXPECT_TRUE(at(*g, 1100, 1100));
        EXPECT_FALSE(at(*g, 1450, 1100));
        EXPECT_TRUE(at(*g, 1450, 1250));
    }
}

// White fills over text drawn on a transparent background: the text they cover is paper again,
// whichever run of a line it was and whether or not it is plain ASCII, while text beside them and
// text drawn after them keeps its ink.
TEST_F(PageWriters, WhiteFillsCoverText) {
    constexpr int kDpi = 50;
    struct Run {
        int x, y;
        const char* text;
        bool covered;
    };
    const Run runs[] = {
        {100, 100, "Hidden", true},      // a line's first run, covered
        {1200, 100, "Kept", false},      // the same line's next run, beside the fill
        {100, 500, "Grüße Köln", true},  // not ASCII, covered
        {100, 900, "Below", false},
        {1200, 900, "Gone", true},       // a run after one beside it on its line
    };
    // The last fill is over bare paper, where text is drawn next.
    const RECT fills[] = {{100, 100, 1100, 400}, {100, 500, 1500, 800}, {1200, 900, 2000, 1200}, {100, 1300, 1100, 1600}};
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        fs::remove_all(out());
        HDC dc = Open(driver, "P", "OUT:");
        ASSERT_NE(dc, 0);
        ASSERT_EQ(StartDoc(dc, "cover.txt"), 1);
        HFONT font = CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        for (const Run& r : runs) TextOut(dc, r.x, r.y, r.text, static_cast<int>(std::strlen(r.text)));
        for (const RECT& f : fills) FillRect(dc, &f, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const char* after = "After";
        TextOut(dc, 100, 1300, after, static_cast<int>(std::strlen(after)));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
        ASSERT_EQ(Esc(dc, ENDDOC), 1);
        Close(dc);
        auto files = FilesIn(out());
        ASSERT_EQ(files.size(), 1u);
        Gray g = Raster(files[0], kDpi);
        ASSERT_GT(g.width, 0) << driver;
        // Dark pixels in an area of device units (1/300 inch from a corner a quarter inch in).
        auto ink = [&](int left, int top, int right, int bottom) {
            int n = 0;
            for (int y = (top + 75) * kDpi / 300; y < (bottom + 75) * kDpi / 300 && y < g.height; ++y)
                for (int x = (left + 75) * kDpi / 300; x < (right + 75) * kDpi / 300 && x < g.width; ++x) n += g.Dark(x, y);
            return n;
        };
        for (const Run& r : runs) {
            int n = ink(r.x, r.y, r.x + 600, r.y + 250);
            if (r.covered) EXPECT_EQ(n, 0) << driver << " " << r.text;
            else EXPECT_GT(n, 20) << driver << " " << r.text;
        }
        EXPECT_GT(ink(100, 1300, 700, 1550), 20) << driver << " After";
    }
}

// A long PDF keeps its pages in a tree of small nodes (a reader walking one flat list of kids
// slows down page by page): no node has more than 32 kids, every node counts the pages under it,
// and the pages stay in their order. 1057 pages need three levels.
TEST_F(PageWriters, PdfPagesFormASmallTree) {
    fs::remove_all(out());
    HDC dc = Open("PDF", "P", "OUT:");
    ASSERT_NE(dc, 0);
    constexpr int kPages = 1057;
    ASSERT_EQ(StartDoc(dc, "tree.txt"), 1);
    for (int p = 1; p <= kPages; ++p) {
        std::string line = "page " + std::to_string(p) + " here";
        TextOut(dc, 0, 0, line.c_str(), static_cast<int>(line.size()));
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    }
    ASSERT_EQ(Esc(dc, ENDDOC), 1);
    Close(dc);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    const fs::path& doc = files[0];
    EXPECT_EQ(PdfInfo(doc, "Pages"), std::to_string(kPages));
    for (int p : {1, 32, 33, 1024, 1025, kPages})
        EXPECT_NE(Shell("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + doc.string() + "' -")
                      .find("page " + std::to_string(p) + " here"),
                  std::string::npos)
            << p;
    // Each /Pages node: its kids and its count; the counts of the nodes under the root add up.
    std::string pdf = ReadFile(doc);
    int nodes = 0, leaves_total = 0, widest = 0;
    bool root_seen = false;
    for (size_t at = pdf.find("/Type /Pages"); at != std::string::npos; at = pdf.find("/Type /Pages", at + 1)) {
        size_t end = pdf.find(">>", at);
        std::string node = pdf.substr(at, end - at);
        int kids = 0;
        for (size_t r = node.find(" 0 R", node.find("/Kids")); r != std::string::npos; r = node.find(" 0 R", r + 1)) ++kids;
        int count = std::atoi(node.c_str() + node.find("/Count ") + 7);
        ++nodes;
        widest = std::max(widest, kids);
        if (node.find("/Parent") == std::string::npos) {
            EXPECT_FALSE(root_seen);
            root_seen = true;
            EXPECT_EQ(count, kPages);
        } else if (kids == count) {
            leaves_total += count;  // a leaf: its kids are pages
        }
    }
    EXPECT_TRUE(root_seen);
    EXPECT_LE(widest, 32);
    EXPECT_EQ(leaves_total, kPages);
    EXPECT_EQ(nodes, 1 + 2 + 34);  // the root, two nodes of leaves, 34 leaves
}

}  // namespace
}  // namespace printtest
