// The printed page as a reader sees it: every line keeps its ink with any margins the Options
// dialog accepts, the start layout is where it always was, a page without room is refused, and
// file names and long lines of any kind print.
#include <cstdio>
#include <map>
#include <regex>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

// A word of pdftotext's word boxes, in points from the page's top left.
struct Word {
    int page;
    double x0, y0, x1, y1;
    std::string text;
};

struct Boxes {
    double width = 0, height = 0;  // of the first page
    std::vector<Word> words;
};

Boxes WordBoxes(const fs::path& pdf)
{
    Boxes b;
    std::string xml = Run("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    static const std::regex tags(R"re(<page [^>]*>|<word [^>]*>[^<]*</word>)re");
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int n = 0;
    for (std::sregex_iterator it(xml.begin(), xml.end(), tags), end; it != end; ++it) {
        std::string tag = it->str();
        std::smatch m;
        if (std::regex_search(tag, m, page)) {
            if (++n == 1)
                b.width = std::stod(m[1]), b.height = std::stod(m[2]);
        } else if (std::regex_search(tag, m, word)) {
            b.words.push_back({n, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
        }
    }
    return b;
}

// A grey raster of the first page at kDpi, from poppler for PDF and from Ghostscript for PostScript.
constexpr int kDpi = 100;

struct Raster {
    int width = 0, height = 0;
    std::string pixels;
    // Dark pixels inside a box given in points.
    int Ink(const Word& w) const
    {
        int n = 0;
        for (int y = (int)(w.y0 * kDpi / 72); y <= (int)(w.y1 * kDpi / 72) && y < height; y++)
            for (int x = (int)(w.x0 * kDpi / 72); x <= (int)(w.x1 * kDpi / 72) && x < width; x++)
                n += (unsigned char)pixels[(size_t)y * width + x] < 128;
        return n;
    }
};

Raster FirstPage(const fs::path& doc)
{
    fs::path pgm = doc.string() + ".pgm";
    std::string r = std::to_string(kDpi);
    if (doc.extension() == ".pdf")
        Run("pdftoppm -gray -r " + r + " -f 1 -l 1 -singlefile '" + doc.string() + "' '" + doc.string() + "' 2>&1");
    else
        Run("gs -q -dNOPAUSE -dBATCH -dSAFER -dLastPage=1 -sDEVICE=pgmraw -r" + r + " -sOutputFile='" + pgm.string() + "' '" + doc.string() + "' 2>&1");
    Raster img;
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int maxval = 0;
    // Header fields, any of them after comment lines (Ghostscript writes one).
    auto field = [&](auto& v) {
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
        in >> v;
    };
    field(magic), field(img.width), field(img.height), field(maxval);
    in.get();
    img.pixels.assign(std::istreambuf_iterator<char>(in), {});
    if (magic != "P5" || img.pixels.size() < (size_t)img.width * img.height)
        img = {};
    return img;
}

// A delivered document as PDF: PostScript is read through ps2pdf.
fs::path AsPdf(const fs::path& doc)
{
    if (doc.extension() == ".pdf")
        return doc;
    fs::path pdf = doc.string() + ".pdf";
    Run("ps2pdf '" + doc.string() + "' '" + pdf.string() + "' 2>&1");
    return pdf;
}

Boxes BoxesOf(const fs::path& doc) { return WordBoxes(AsPdf(doc)); }

std::string Rows(int n)
{
    std::string s;
    for (int i = 1; i <= n; i++) {
        char line[64];
        std::snprintf(line, sizeof line, "row%03d of the page test\n", i);
        s += line;
    }
    return s;
}

// The printers of these tests: PDF and PostScript on A4 at 300 dpi into the output folder, and a
// text printer of 24 lines (four inches) a page.
class Page : public Ostrel {
protected:
    void SetUp() override
    {
        Ostrel::SetUp();
        profile = Profile(Out());
        profile.insert(profile.find("Text Printer=TTY"), "PS Printer=PSCRIPT,PDF:\n");
        profile += "[PDF Printer]\nPaper=9\n[PS Printer]\nPaper=9\n[Text Printer]\nPageLines=24\n";
        WriteProfile(profile);
    }

    std::string profile;

    // Picks an entry of the Installed list by its text.
    void PickPrinter(const std::string& name)
    {
        auto items = Items(8005);
        auto at = std::find(items.begin(), items.end(), name);
        ASSERT_NE(at, items.end()) << name;
        app->Key("alt+n");
        app->Key("home");
        for (long i = 0; i < at - items.begin(); i++)
            app->Key("down");
        app->WaitIdle();
        ASSERT_EQ(Text(8047), name);
    }

    // Types the four margins into the Options dialog and confirms them.
    void SetMargins(const std::string& left, const std::string& right, const std::string& top, const std::string& bottom)
    {
        app->Click(dlg, 8018);
        int opt = app->WaitWindow("Print File Options");
        ASSERT_NE(opt, 0);
        app->WaitIdle();
        for (auto [key, text] : {std::pair{"alt+l", left}, {"alt+r", right}, {"alt+t", top}, {"alt+b", bottom}}) {
            app->Key(key);
            app->Key("home shift+end");
            if (!text.empty())
                app->Type(text);
            app->WaitIdle();
        }
        app->Click(opt, 1);
        app->WaitIdle();
        ASSERT_EQ(app->FindWindowByTitle("Print File Options"), 0) << "margins refused";
    }

    // Picks a height of the current face in the font dialog: the standard sizes in their order.
    void PickHeight(int index)
    {
        app->Click(dlg, 8007);
        int fonts = app->WaitWindow("Select Font");
        ASSERT_NE(fonts, 0);
        app->WaitIdle();
        app->Key("alt+h");
        app->Key("home");
        for (int i = 0; i < index; i++)
            app->Key("down");
        app->WaitIdle();
        app->Click(fonts, 1);
        app->WaitIdle();
        ASSERT_EQ(app->FindWindowByTitle("Select Font"), 0);
    }

    // Prints the current file and returns the one document delivered.
    fs::path PrintOne()
    {
        for (auto& p : Printed())
            fs::remove(p);
        app->Click(dlg, 1);
        std::vector<json::Value> events;
        EXPECT_TRUE(AnswerBoxes(events).empty());
        auto out = Printed();
        return out.size() == 1 ? out[0] : fs::path();
    }
};

struct MarginCase {
    const char* what;
    const char *left, *right, *top, *bottom;
    int height;  // index of the font height to pick, -1 for the device's own font
};

class PageMargins : public Page, public ::testing::WithParamInterface<MarginCase> {};

// Header, footer, first and last line of the first page each keep their ink, none lies on
// another, and all of them lie on the printable area (a quarter inch in from every edge).
TEST_P(PageMargins, EveryLineKeepsItsInk)
{
    const MarginCase& c = GetParam();
    std::string file = WriteText("page.txt", Rows(150));
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    ASSERT_NO_FATAL_FAILURE(SetMargins(c.left, c.right, c.top, c.bottom));
    for (const char* printer : {"PDF Printer", "PS Printer"}) {
        SCOPED_TRACE(printer);
        ASSERT_NO_FATAL_FAILURE(PickPrinter(printer));
        if (c.height >= 0) {
            ASSERT_NO_FATAL_FAILURE(PickHeight(c.height));
        }
        fs::path doc = PrintOne();
        ASSERT_FALSE(doc.empty());
        Boxes boxes = BoxesOf(doc);
        Raster img = FirstPage(doc);
        ASSERT_GT(img.width, 0);

        const Word *header = nullptr, *footer = nullptr, *first = nullptr, *last = nullptr, *second = nullptr;
        for (const Word& w : boxes.words) {
            if (w.page != 1)
                continue;
            if (w.text == "row002")
                second = &w;
            if (w.text == "page.txt")
                header = &w;
            else if (w.text == "Page")
                footer = &w;
            else if (w.text.rfind("row", 0) == 0) {
                if (!first || w.y0 < first->y0)
                    first = &w;
                if (!last || w.y0 > last->y0)
                    last = &w;
            } else {
                continue;
            }
        }
        ASSERT_TRUE(header && footer && first && last && second);
        EXPECT_EQ(first->text, "row001");
        EXPECT_GE(second->y0 - first->y0, c.height >= 0 ? 18.0 : 14.0) << "the line height";
        for (const Word* w : {header, first, last, footer}) {
            double area = (w->x1 - w->x0) * (w->y1 - w->y0) * kDpi * kDpi / (72.0 * 72.0);
            EXPECT_GT(img.Ink(*w), area / 12) << w->text << " has lost its ink";
            EXPECT_GE(w->y0, 18 - 0.5) << w->text;
            EXPECT_LE(w->y1, boxes.height - 18 + 0.5) << w->text;
        }
        EXPECT_LE(header->y1, first->y0) << "the first line lies on the header";
        EXPECT_LE(last->y1, footer->y0) << "the last line lies on the footer";
    }
}

INSTANTIATE_TEST_SUITE_P(Accepted, PageMargins,
                         ::testing::Values(MarginCase{"TopThreeQuarters", ".75", ".75", ".75", "1", -1},
                                           MarginCase{"HalfInchTopAndBottom", ".75", ".75", ".5", ".5", -1},
                                           MarginCase{"None", "0", "0", "0", "0", -1},
                                           MarginCase{"EighteenPointFont", ".75", ".75", "1", "1", 7}),
                         [](const ::testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.what); });

// With the start margins and the device's own font, every printer puts its lines where they
// always were: the same lines a page at the same places.
TEST_F(Page, StartLayoutKeepsItsLinesAndPlaces)
{
    std::string file = WriteText("page.txt", Rows(150));
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    for (const char* printer : {"PDF Printer", "PS Printer"}) {
        SCOPED_TRACE(printer);
        ASSERT_NO_FATAL_FAILURE(PickPrinter(printer));
        fs::path doc = PrintOne();
        ASSERT_FALSE(doc.empty());
        std::vector<double> rows;
        double header = 0, footer = 0;
        for (const Word& w : BoxesOf(doc).words) {
            if (w.page != 1)
                continue;
            if (w.text.rfind("row", 0) == 0)
                rows.push_back(w.y0);
            header = w.text == "page.txt" ? w.y0 : header;
            footer = w.text == "Page" ? w.y0 : footer;
        }
        // Tops of the word boxes in points: the header half an inch into the printable area,
        // lines of 14.4 points from one inch in, the footer half an inch from its end.
        ASSERT_EQ(rows.size(), 47u);
        EXPECT_NEAR(header, 55.9, 1.0);
        EXPECT_NEAR(rows.front(), 79.4, 1.0);
        for (size_t i = 1; i < rows.size(); i++)
            EXPECT_NEAR(rows[i] - rows[i - 1], 14.4, 0.01);
        EXPECT_NEAR(footer, 789.6, 1.0);
    }

    ASSERT_NO_FATAL_FAILURE(PickPrinter("Text Printer"));
    fs::path txt = PrintOne();
    std::ifstream in(txt, std::ios::binary);
    std::string page;
    std::getline(in, page, '\f');
    std::vector<std::string> lines;
    std::istringstream rows(page);
    for (std::string l; std::getline(rows, l);)
        lines.push_back(l);
    // Six lines an inch: the header on line 4, text from line 6 up to line 18, the footer on 22.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_NE(lines[3].find("page.txt"), std::string::npos);
    EXPECT_EQ(lines[5].find("row001"), 8u);
    EXPECT_EQ(lines[17].find("row013"), 8u);
    EXPECT_NE(lines[21].find("Page 1"), std::string::npos);
}

// Margins accepted for an A4 page, and then a printer whose page is only four inches long: the
// print is refused before it starts, rather than filling the spool with empty pages.
TEST_F(Page, PrinterChangedAfterOptionsToAShortPage)
{
    std::string file = WriteText("short.txt", Rows(3));
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    ASSERT_NO_FATAL_FAILURE(SetMargins(".75", ".75", "5", "0"));
    ASSERT_NO_FATAL_FAILURE(PickPrinter("Text Printer"));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"No line of " + file + " fits on the page between the margins",
                                                             "Cannot print " + file}));
    EXPECT_TRUE(EventsOf(events, "printjob").empty());
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(Enabled(1));

    // the same margins on the A4 page print
    ASSERT_NO_FATAL_FAILURE(PickPrinter("PDF Printer"));
    fs::path pdf = PrintOne();
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_NE(PdfText(pdf).find("row003"), std::string::npos);
}

// Two copies in the printers' settings: a document in a folder holds its pages twice, in order.
TEST_F(Page, TwoCopiesOnAFolderPort)
{
    for (const char* printer : {"PDF Printer", "PS Printer"})
        profile.insert(profile.find("Paper=9", profile.find(std::string("[") + printer + "]")), "Copies=2\n");
    WriteProfile(profile);
    std::string file = WriteText("twice.txt", Rows(60));
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    for (const char* printer : {"PDF Printer", "PS Printer"}) {
        SCOPED_TRACE(printer);
        ASSERT_NO_FATAL_FAILURE(PickPrinter(printer));
        fs::path doc = PrintOne();
        ASSERT_FALSE(doc.empty());
        fs::path pdf = AsPdf(doc);
        ASSERT_EQ(PdfPages(pdf), 4);
        std::vector<std::string> firsts;  // the first row and the footer of each page
        for (int p = 1; p <= 4; p++) {
            std::string text = e2e::Run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf.string() + "' -");
            firsts.push_back(text.substr(text.find("row"), 6) + (text.find("Page 2") != std::string::npos ? " 2" : " 1"));
        }
        EXPECT_EQ(firsts, (std::vector<std::string>{"row001 1", "row048 2", "row001 1", "row048 2"}));
    }
}

// A Linux file name may hold a backslash.
TEST_F(Page, FileNameWithABackslashPrints)
{
    std::string file = WriteText("notes\\2024.txt", "backslash line\n");
    WriteText("notes", "");  // a file that the name would mean in DOS terms, were it a folder
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    fs::path pdf = PrintOne();
    ASSERT_FALSE(pdf.empty());
    EXPECT_NE(PdfText(pdf).find("backslash line"), std::string::npos);
}

// A line longer than a read is printed in pieces of whole characters: the text printer's output
// is valid UTF-8 and holds every character.
TEST_F(Page, LongUtf8LineOnTheTextPrinter)
{
    std::string line;
    for (int i = 0; i < 300; i++)
        line += "\xC2\xA9";  // 600 bytes
    std::string file = WriteText("wide.txt", line + "\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    ASSERT_NO_FATAL_FAILURE(PickPrinter("Text Printer"));
    fs::path txt = PrintOne();
    ASSERT_FALSE(txt.empty());
    std::ifstream in(txt, std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(e2e::Run("iconv -f UTF-8 -t UTF-8 '" + txt.string() + "' >/dev/null 2>&1 && echo valid"), "valid\n");
    // the text printer's line holds 80 characters: each piece starts with a whole one
    std::istringstream rows(out);
    int pieces = 0;
    for (std::string l; std::getline(rows, l);)
        if (l.find("\xC2\xA9") != std::string::npos) {
            pieces++;
            EXPECT_EQ(l.substr(l.find_first_not_of(' '), 2), "\xC2\xA9") << l;
        }
    EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pages per sheet in the printers' settings: a 100-line file of several pages goes on half as
// many sheets, or a quarter, each page's rows and footer in its own half or quarter, the text in
// the file's order; two-sided PostScript asks the device for it and pairs the sheets.
TEST_F(Page, PagesPerSheetPutEachPageInItsCell)
{
    std::string file = WriteText("page.txt", Rows(100));
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    ASSERT_NO_FATAL_FAILURE(SetMargins(".75", ".75", "3.5", "3.5"));
    // Which page each row is on, one page to a sheet.
    ASSERT_NO_FATAL_FAILURE(PickPrinter("PDF Printer"));
    fs::path one = PrintOne();
    int pages = PdfPages(one);
    ASSERT_GE(pages, 5) << "the page format gives several pages";
    std::map<std::string, int> pageOf;
    for (const Word& w : WordBoxes(one).words)
        if (w.text.rfind("row", 0) == 0)
            pageOf[w.text] = w.page;
    ASSERT_EQ(pageOf.size(), 100u);

    struct Case {
        const char* printer;
        int perSheet;
        int duplex;
    } cases[] = {{"PDF Printer", 2, 1}, {"PS Printer", 2, 2}, {"PDF Printer", 4, 1}, {"PS Printer", 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + std::to_string(c.perSheet) + " per sheet");
        // The printer's settings as the Control Panel would keep them, read by the next start.
        app->Click(dlg, 2);
        ASSERT_EQ(app->Wait(), 0);
        std::string p = profile;
        std::string section = std::string("[") + c.printer + "]\n";
        p.insert(p.find(section) + section.size(),
                 "PagesPerSheet=" + std::to_string(c.perSheet) + "\nDuplex=" + std::to_string(c.duplex) + "\n");
        WriteProfile(p);
        ASSERT_NO_FATAL_FAILURE(Launch({file}));
        ASSERT_NO_FATAL_FAILURE(SetMargins(".75", ".75", "3.5", "3.5"));
        ASSERT_NO_FATAL_FAILURE(PickPrinter(c.printer));
        fs::path doc = PrintOne();
        ASSERT_FALSE(doc.empty());
        fs::path pdf = AsPdf(doc);
        int sheets = (pages + c.perSheet - 1) / c.perSheet;
        if (c.duplex != 1) {
            std::string ps = ReadAll(doc);
            EXPECT_NE(ps.find("<</Duplex true/Tumble false>>setpagedevice"), std::string::npos);
            sheets += sheets % 2;
        }
        ASSERT_EQ(PdfPages(pdf), sheets);
        // Two to a sheet shows turned: the boxes are in the turned sheet's terms.
        Boxes boxes = WordBoxes(pdf);
        double w = boxes.width, h = boxes.height;
        if (c.perSheet == 2)
            std::swap(w, h);
        int seen = 0;
        for (const Word& word : boxes.words) {
            int page = 0;
            if (word.text.rfind("row", 0) == 0)
                page = pageOf.at(word.text);
            if (!page)
                continue;
            seen++;
            int slot = (page - 1) % c.perSheet;
            double cx = (word.x0 + word.x1) / 2, cy = (word.y0 + word.y1) / 2;
            EXPECT_EQ(word.page, (page - 1) / c.perSheet + 1) << word.text;
            EXPECT_EQ(cx < w / 2, slot % 2 == 0) << word.text;
            if (c.perSheet == 4)
                EXPECT_EQ(cy < h / 2, slot < 2) << word.text;
        }
        EXPECT_EQ(seen, 100);
        std::string text = e2e::Run("pdftotext '" + pdf.string() + "' - 2>/dev/null");
        size_t at = 0;
        for (int r = 1; r <= 100; r++) {
            char row[16];
            std::snprintf(row, sizeof row, "row%03d", r);
            size_t found = text.find(row, at);
            ASSERT_NE(found, std::string::npos) << row << " missing or out of order";
            at = found;
        }
        // Each page keeps its footer, in its own cell.
        for (int k = 1; k <= pages; k++)
            EXPECT_NE(text.find("Page " + std::to_string(k)), std::string::npos);
    }
}

}  // namespace
}  // namespace e2e
