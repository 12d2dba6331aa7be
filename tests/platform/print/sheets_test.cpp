// Pages per sheet and two-sided printing through the real PDF and PostScript drivers: where each
// page lands on its sheet (word boxes), the text's order, the frame's ink, the sheet count, the
// page-device request and the blank back of an odd sheet.
#include <cstring>
#include <map>
#include <regex>

#include "platform/print/pages/sheetlayout.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

using print::SheetLayout;

// A word pdftotext -bbox found: its sheet (from 0) and box in points, y downwards.
struct Word {
    int sheet;
    double x0, y0, x1, y1;
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

std::map<std::string, Word> Words(const fs::path& pdf, double* width, double* height) {
    std::string html = Shell("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    std::map<std::string, Word> words;
    std::regex page_re("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    std::regex word_re("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<");
    int sheet = -1;
    std::istringstream in(html);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, page_re)) {
            ++sheet;
            *width = std::stod(m[1]), *height = std::stod(m[2]);
        } else if (std::regex_search(line, m, word_re)) {
            words[m[5]] = {sheet, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        }
    }
    return words;
}

// The same document as a PDF: PostScript goes through ps2pdf, as a user checking it would.
fs::path AsPdf(const fs::path& doc) {
    if (doc.extension() == ".pdf") return doc;
    fs::path pdf = doc.string() + ".pdf";
    Shell("ps2pdf '" + doc.string() + "' '" + pdf.string() + "' 2>&1");
    return pdf;
}

class Sheets : public PrintTest {
protected:
    // Prints `pages` pages, each with the words TopN and EndN on its first and last lines, on a
    // DC made with these settings; the delivered document.
    fs::path Print(const char* driver, short per_sheet, bool frame, short duplex, int pages, short orientation = DMORIENT_PORTRAIT,
                   short copies = 1) {
        fs::remove_all(out());
        DEVMODE dm{};
        std::strcpy(dm.dmDeviceName, "P");
        dm.dmFields = DM_NUP | DM_DUPLEX | DM_ORIENTATION | DM_COPIES;
        dm.dmCopies = copies;
        dm.dmNup = per_sheet;
        dm.dmNupFrame = frame;
        dm.dmDuplex = duplex;
        dm.dmOrientation = orientation;
        HDC dc = Open(driver, "P", "OUT:", &dm);
        EXPECT_NE(dc, 0);
        if (!dc) return {};
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        int last = GetDeviceCaps(dc, VERTRES) - tm.tmHeight;
        EXPECT_EQ(StartDoc(dc, "sheets.txt"), 1);
        for (int p = 1; p <= pages; ++p) {
            std::string top = "Top" + std::to_string(p) + " first line", end = "End" + std::to_string(p) + " last line";
            // A page full of lines, as a text file's pages are.
            TextOut(dc, 0, 0, top.c_str(), static_cast<int>(top.size()));
            for (int y = tm.tmHeight; y < last; y += tm.tmHeight) {
                std::string line = "page " + std::to_string(p) + " line at " + std::to_string(y) + " goes on";
                TextOut(dc, 0, y, line.c_str(), static_cast<int>(line.size()));
            }
            TextOut(dc, 0, last, end.c_str(), static_cast<int>(end.size()));
            EXPECT_EQ(Esc(dc, NEWFRAME), 1);
        }
        EXPECT_EQ(Esc(dc, ENDDOC), 1);
        Close(dc);
        auto files = FilesIn(out());
        return files.size() == 1 ? files[0] : fs::path();
    }
};

TEST(SheetLayout, CellsInReadingOrderKeepTheAspect) {
    const double w = 595.28, h = 841.89;
    auto corner = [](const SheetLayout::Placement& p, double x, double y) {
        return std::pair<double, double>{p.a * x + p.c * y + p.e, p.b * x + p.d * y + p.f};
    };
    struct Case {
        double width, height;
        int per_sheet, slot;
        double left, bottom, right, top;  // the cell the page must lie in
        bool turned;
    } cases[] = {
        {w, h, 1, 0, 0, 0, w, h, false},
        {w, h, 2, 0, 0, 0, w, h / 2, true},
        {w, h, 2, 1, 0, h / 2, w, h, true},
        {h, w, 2, 0, 0, 0, h / 2, w, true},
        {h, w, 2, 1, h / 2, 0, h, w, true},
        {w, h, 4, 0, 0, h / 2, w / 2, h, false},
        {w, h, 4, 1, w / 2, h / 2, w, h, false},
        {w, h, 4, 2, 0, 0, w / 2, h / 2, false},
        {w, h, 4, 3, w / 2, 0, w, h / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.per_sheet) + " slot " + std::to_string(c.slot) + (c.width > c.height ? " wide" : ""));
        SheetLayout layout(c.width, c.height, c.per_sheet);
        SheetLayout::Placement p = layout.Place(c.slot);
        double xs[2] = {1e9, -1e9}, ys[2] = {1e9, -1e9};
        for (auto [x, y] : {std::pair{0.0, 0.0}, {c.width, 0.0}, {0.0, c.height}, {c.width, c.height}}) {
            auto [sx, sy] = corner(p, x, y);
            xs[0] = std::min(xs[0], sx), xs[1] = std::max(xs[1], sx), ys[0] = std::min(ys[0], sy), ys[1] = std::max(ys[1], sy);
        }
        EXPECT_GE(xs[0], c.left - 1e-6);
        EXPECT_LE(xs[1], c.right + 1e-6);
        EXPECT_GE(ys[0], c.bottom - 1e-6);
        EXPECT_LE(ys[1], c.top + 1e-6);
        // The place given is where the corners went, centred in the cell, filling it one way.
        EXPECT_NEAR(p.left, xs[0], 1e-6);
        EXPECT_NEAR(p.bottom, ys[0], 1e-6);
        EXPECT_NEAR(p.left + p.width, xs[1], 1e-6);
        EXPECT_NEAR(p.bottom + p.height, ys[1], 1e-6);
        EXPECT_NEAR(xs[0] - c.left, c.right - xs[1], 1e-6);
        EXPECT_NEAR(ys[0] - c.bottom, c.top - ys[1], 1e-6);
        EXPECT_TRUE(std::abs(xs[1] - xs[0] - (c.right - c.left)) < 1e-6 || std::abs(ys[1] - ys[0] - (c.top - c.bottom)) < 1e-6);
        // Same aspect: turned pages swap their sides.
        double aspect = c.turned ? c.height / c.width : c.width / c.height;
        EXPECT_NEAR((xs[1] - xs[0]) / (ys[1] - ys[0]), aspect, 1e-9);
        EXPECT_EQ(p.a == 0, c.turned);
        // Turned counter-clockwise: the page's top edge to the sheet's left.
        if (c.turned) EXPECT_LT(corner(p, 0, c.height).first, corner(p, 0, 0).first);
    }
}

// Five pages at two and four to a sheet: three and two sheets, every page's words in its own
// cell, the page's top where its turn puts it, and the text in the pages' order.
TEST_F(Sheets, PagesLandInTheirCellsInReadingOrder) {
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        for (short n : {2, 4}) {
            SCOPED_TRACE(std::string(driver) + " " + std::to_string(n) + " per sheet");
            fs::path doc = Print(driver, n, false, DMDUP_SIMPLEX, 5);
            ASSERT_FALSE(doc.empty());
            fs::path pdf = AsPdf(doc);
            EXPECT_EQ(PdfInfo(pdf, "Pages"), n == 2 ? "3" : "2");
            double w = 0, h = 0;
            auto words = Words(pdf, &w, &h);
            ASSERT_GT(w, 0);
            EXPECT_LT(w, h);  // the page's paper
            // Two to a sheet: shown turned, as it reads; the word boxes are where they show.
            EXPECT_EQ(PdfInfo(pdf, "Page rot"), n == 2 ? "90" : "0");
            if (n == 2) std::swap(w, h);
            for (int p = 1; p <= 5; ++p) {
                SCOPED_TRACE("page " + std::to_string(p));
                std::string k = std::to_string(p);
                ASSERT_TRUE(words.count("Top" + k) && words.count("End" + k)) << Shell("pdftotext '" + pdf.string() + "' -");
                const Word& top = words["Top" + k];
                const Word& end = words["End" + k];
                int slot = (p - 1) % n;
                for (const Word* wd : {&top, &end}) {
                    EXPECT_EQ(wd->sheet, (p - 1) / n);
                    EXPECT_EQ(wd->cx() < w / 2, slot % 2 == 0) << wd->cx();
                    if (n == 4) EXPECT_EQ(wd->cy() < h / 2, slot < 2) << wd->cy();
                }
                // Upright as shown: the first line above the last, each line wider than tall.
                EXPECT_LT(top.cy(), end.cy());
                EXPECT_GT(top.x1 - top.x0, top.y1 - top.y0);
            }
            std::string text = Shell("pdftotext '" + pdf.string() + "' - 2>/dev/null");
            size_t at = 0;
            for (int p = 1; p <= 5; ++p)
                for (std::string word : {"Top", "End"}) {
                    size_t found = text.find(word + std::to_string(p), at);
                    EXPECT_NE(found, std::string::npos) << word << p << " out of order in\n" << text;
                    if (found != std::string::npos) at = found;
                }
        }
    }
}

// A landscape page two to a sheet: the sheet is wide, the pages side by side, the first left;
// shown turned, the first is on top.
TEST_F(Sheets, WidePagesTwoToASheetSideBySide) {
    fs::path pdf = Print("PDF", 2, false, DMDUP_SIMPLEX, 2, DMORIENT_LANDSCAPE);
    double w = 0, h = 0;
    auto words = Words(pdf, &w, &h);
    ASSERT_GT(w, h);
    EXPECT_EQ(PdfInfo(pdf, "Page rot"), "90");
    std::swap(w, h);
    ASSERT_TRUE(words.count("Top1") && words.count("Top2") && words.count("End1"));
    EXPECT_LT(words["Top1"].cy(), h / 2);
    EXPECT_LT(words["End1"].cy(), h / 2);
    EXPECT_GT(words["Top2"].cy(), h / 2);
    EXPECT_EQ(words["Top2"].sheet, 0);
    EXPECT_LT(words["Top1"].cy(), words["End1"].cy());
}

// The frame is ink along each page's edge when asked for, and nothing there when not.
TEST_F(Sheets, FrameAroundEachPageOnlyWhenTicked) {
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        for (bool frame : {true, false}) {
            SCOPED_TRACE(std::string(driver) + (frame ? " framed" : " plain"));
            fs::path pdf = AsPdf(Print(driver, 4, frame, DMDUP_SIMPLEX, 3));
            const int dpi = 144;
            Shell("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                  pdf.string() + "' 2>&1");
            std::string pgm = ReadFile(pdf.string() + ".pgm");
            // The middle column of the sheet is where the left pages' right edges meet the right
            // pages' left edges; the middle row likewise. Count the dark pixels along each.
            std::istringstream in(pgm);
            std::string magic;
            int width = 0, height = 0, maxval = 0;
            in >> magic >> width >> height >> maxval;
            in.get();
            std::string px((std::istreambuf_iterator<char>(in)), {});
            ASSERT_EQ(px.size(), static_cast<size_t>(width) * height);
            auto dark = [&](int x, int y) { return static_cast<unsigned char>(px[static_cast<size_t>(y) * width + x]) < 160; };
            auto near_dark = [&](int x, int y, bool vertical) {
                for (int d = -1; d <= 1; ++d)
                    if (vertical ? dark(x + d, y) : dark(x, y + d)) return true;
                return false;
            };
            int column = 0, row = 0, outer = 0;
            for (int y = 2; y < height - 2; ++y) column += near_dark(width / 2, y, true);
            for (int x = 2; x < width - 2; ++x) row += near_dark(x, height / 2, false);
            for (int y = 2; y < height - 2; ++y) outer += near_dark(1, y, true);
            if (frame) {
                EXPECT_GT(column, (height - 4) * 9 / 10);
                EXPECT_GT(row, (width - 4) * 9 / 10);
                EXPECT_GT(outer, (height - 4) * 9 / 10);
            } else {
                EXPECT_EQ(column, 0);
                EXPECT_EQ(row, 0);
                EXPECT_EQ(outer, 0);
            }
        }
    }
}

// Two-sided: the PostScript setup asks the page device for it, guarded, on the edge chosen; an
// odd sheet count gets a blank back; one-sided asks nothing.
TEST_F(Sheets, TwoSidedRequestAndBlankBack) {
    struct Case {
        short per_sheet, duplex;
        int pages;
        const char* request;  // nullptr: none
        int sheets;
    } cases[] = {
        {1, DMDUP_VERTICAL, 3, "%%BeginFeature: *Duplex DuplexNoTumble\n<</Duplex true/Tumble false>>setpagedevice\n", 4},
        {2, DMDUP_HORIZONTAL, 5, "%%BeginFeature: *Duplex DuplexTumble\n<</Duplex true/Tumble true>>setpagedevice\n", 4},
        {4, DMDUP_VERTICAL, 8, "<</Duplex true/Tumble false>>setpagedevice", 2},
        {2, DMDUP_SIMPLEX, 5, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.per_sheet) + " per sheet, duplex " + std::to_string(c.duplex));
        fs::path ps = Print("PSCRIPT", c.per_sheet, false, c.duplex, c.pages);
        std::string data = ReadFile(ps);
        size_t feature = data.find("<</Duplex");
        if (c.request) {
            EXPECT_NE(data.find(c.request), std::string::npos) << data.substr(0, 3000);
            // In the setup, where an interpreter without duplex stops and goes on.
            EXPECT_LT(data.find("%%BeginSetup"), feature);
            EXPECT_LT(feature, data.find("%%EndSetup"));
            EXPECT_NE(data.find("%%EndFeature\n}stopped cleartomark\n"), std::string::npos);
            EXPECT_NE(data.find("%%Requirements: duplex\n"), std::string::npos);
        } else {
            EXPECT_EQ(feature, std::string::npos);
        }
        EXPECT_NE(data.find("%%Pages: " + std::to_string(c.sheets) + "\n"), std::string::npos);
        fs::path pdf = AsPdf(ps);
        ASSERT_EQ(PdfInfo(pdf, "Pages"), std::to_string(c.sheets));
        // The last sheet of the odd case carries nothing.
        std::string last = Shell("pdftotext -f " + std::to_string(c.sheets) + " -l " + std::to_string(c.sheets) + " '" +
                                 pdf.string() + "' - 2>/dev/null");
        bool blank = last.find_first_not_of(" \n\f") == std::string::npos;
        EXPECT_EQ(blank, c.duplex != DMDUP_SIMPLEX && (c.pages + c.per_sheet - 1) / c.per_sheet % 2 == 1) << last;
    }
}

// Copies held in the document repeat its sheets, blank back and all: every copy starts on a
// sheet of its own. A PDF file in a folder asks nothing of the paper's sides: there two-sided
// adds no blank.
TEST_F(Sheets, CopiesRepeatWholeSheets) {
    struct Case {
        short per_sheet, duplex;
        int pages;
    } cases[] = {{1, DMDUP_VERTICAL, 3}, {2, DMDUP_HORIZONTAL, 5}, {4, DMDUP_SIMPLEX, 5}};
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(driver) + " " + std::to_string(c.per_sheet) + " per sheet");
            fs::path pdf = AsPdf(Print(driver, c.per_sheet, false, c.duplex, c.pages, DMORIENT_PORTRAIT, 2));
            int sheets = (c.pages + c.per_sheet - 1) / c.per_sheet;  // of one copy
            if (std::strcmp(driver, "PSCRIPT") == 0 && c.duplex != DMDUP_SIMPLEX) sheets += sheets % 2;
            ASSERT_EQ(PdfInfo(pdf, "Pages"), std::to_string(2 * sheets));
            for (int copy = 0; copy < 2; ++copy) {
                int first = copy * sheets + 1;
                std::string text = Shell("pdftotext -f " + std::to_string(first) + " -l " + std::to_string(first) + " '" +
                                         pdf.string() + "' - 2>/dev/null");
                EXPECT_EQ(text.find("Top1"), text.find_first_not_of(" \n\f")) << "copy " << copy + 1 << ": " << text;
            }
        }
    }
}

// The device is still one page to the program: its size and resolution do not change with the
// pages per sheet.
TEST_F(Sheets, CapabilitiesStayThoseOfOnePage) {
    std::vector<int> caps[2];
    for (short n : {1, 4}) {
        DEVMODE dm{};
        std::strcpy(dm.dmDeviceName, "P");
        dm.dmFields = DM_NUP;
        dm.dmNup = n;
        HDC dc = Open("PDF", "P", "OUT:", &dm);
        ASSERT_NE(dc, 0);
        POINT phys{}, off{};
        Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &phys);
        Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off);
        caps[n == 4] = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, HORZSIZE),
                        GetDeviceCaps(dc, LOGPIXELSX), static_cast<int>(phys.x), static_cast<int>(phys.y),
                        static_cast<int>(off.x)};
    }
    EXPECT_EQ(caps[0], caps[1]);
    // A pages-per-sheet count the driver does not have is refused, as other bad fields are.
    DEVMODE dm{};
    std::strcpy(dm.dmDeviceName, "P");
    dm.dmFields = DM_NUP;
    dm.dmNup = 3;
    EXPECT_EQ(Open("PDF", "P", "OUT:", &dm), 0);
}

}  // namespace
}  // namespace printtest
