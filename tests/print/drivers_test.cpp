// Two-page documents through every driver, read back from the delivered files.
#include <cmath>
#include <cstring>
#include <regex>

#include "printtest.h"

namespace printtest {
namespace {

// Each test loads one driver by module name, creates a device on the port "OUT:", and judges the
// driver by what comes back: the files in out(), the capabilities or a refused creation.
// PrintPages runs a whole job, while tests that draw at chosen points send STARTDOC, draw, send
// NEWFRAME for each page and then ENDDOC. Delivered files are read directly or through pdfinfo,
// pdftotext, pdffonts and Ghostscript, so these tools must be installed. The last two tests print
// nothing and check how DEVMODE blocks are accepted and filled.
const std::vector<std::string> kLines = {"First line of the page", "Second line", "Grüße aus Köln — ½ € ok"};

class DriverTest : public PrintTest {};

TEST_F(DriverTest, PdfKeepsPagesTextTitleAndEmbeddedFonts) {
    Driver drv("PDF");
    ASSERT_TRUE(drv.loaded());
    auto dev = drv.Create("PDF Printer", "OUT:");
    ASSERT_TRUE(dev);
    ASSERT_EQ(PrintPages(*dev, "C:\\DOCS\\REPORT.TXT", 2, kLines), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    // The file name is the last part of the document title with its extension replaced, while the
    // Title entry keeps the full path.
    EXPECT_EQ(files[0].filename(), "REPORT.pdf");
    EXPECT_EQ(PdfInfo(files[0], "Pages"), "2");
    EXPECT_EQ(PdfInfo(files[0], "Title"), "C:\\DOCS\\REPORT.TXT");
    std::string text = Shell("pdftotext -layout '" + files[0].string() + "' -");
    EXPECT_NE(text.find("First line of the page"), std::string::npos) << text;
    EXPECT_NE(text.find("Grüße aus Köln — ½ € ok"), std::string::npos) << text;
    // pdftotext marks page ends with a form feed; the number of pages is checked through pdfinfo
    // above.
    EXPECT_NE(text.find('\f'), std::string::npos);
    std::string fonts = Shell("pdffonts '" + files[0].string() + "'");
    // Every font line says "yes" in the embedded column.
    std::istringstream lines(fonts);
    std::string line;
    int fontlines = 0;
    while (std::getline(lines, line)) {
        // Skips the two heading rows of pdffonts, so that each line left describes one font.
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        ++fontlines;
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    }
    // Without this a document with no fonts would pass, as the loop would have nothing to check.
    EXPECT_GE(fontlines, 1);
    auto ev = JobEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("status").as_string(), "delivered");
    EXPECT_EQ(ev[0].get("pages").as_int(), 2);
    EXPECT_EQ(ev[0].get("delivered").as_string(), files[0].string());
    EXPECT_TRUE(FilesIn(spool()).empty()) << "spool data left behind";
}

TEST_F(DriverTest, PostScriptHasTwoPagesAndTitle) {
    Driver drv("PSCRIPT");
    auto dev = drv.Create("PostScript Printer", "OUT:");
    ASSERT_TRUE(dev);
    ASSERT_EQ(PrintPages(*dev, "letter.txt", 2, kLines), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "letter.ps");
    std::string ps = ReadFile(files[0]);
    // rfind with position 0 can match only at the very start, so 0 means the file begins with the
    // signature.
    EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
    EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(ps.find("%%Title: letter.txt"), std::string::npos);
    // Ghostscript reads it back as text on two pages.
    std::string text = Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" + files[0].string() + "'");
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;
}

TEST_F(DriverTest, TextOnlyWritesCellsAndFormFeeds) {
    Driver drv("TTY");
    auto dev = drv.Create("Generic / Text Only", "OUT:");
    ASSERT_TRUE(dev);
    // DrawState holds a bare pointer to the font, so this owner must live until the last DrawText.
    auto font = dev->DefaultFont();
    const TEXTMETRIC& tm = font->Metrics();
    ASSERT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(dev->GetCaps(HORZRES) / tm.tmAveCharWidth, 80);
    // The count 5 is the length of "a.txt".
    ASSERT_EQ(dev->Escape(kHdc, STARTDOC, 5, "a.txt", nullptr), 1);
    gdi::DrawState st;
    st.font = font.get();
    for (int page = 0; page < 2; ++page) {
        dev->DrawText(st, 0, 0, "Page " + std::to_string(page + 1) + " Grüße");
        // Four cells across and two rows down: the text must come out on the third line behind
        // four spaces, with an empty line above it, and the tab must become one space.
        dev->DrawText(st, 4 * tm.tmAveCharWidth, 2 * tm.tmHeight, "indented\tx");
        ASSERT_EQ(dev->Escape(kHdc, NEWFRAME, 0, nullptr, nullptr), 1);
    }
    ASSERT_EQ(dev->Escape(kHdc, ENDDOC, 0, nullptr, nullptr), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "a.txt");
    // Rows 0, 1 and 2 each end in a newline, the skipped row 1 being just that newline, and a form
    // feed closes each page, the last one included.
    EXPECT_EQ(ReadFile(files[0]), "Page 1 Grüße\n\n    indented x\n\fPage 2 Grüße\n\n    indented x\n\f");
}

TEST_F(DriverTest, PngWritesOneImagePerPage) {
    Driver drv("PNGPRN");
    ASSERT_TRUE(drv.loaded());
    // This driver exports neither settings entry point, and looking them up must give null rather
    // than fail.
    EXPECT_EQ(drv.Symbol("ExtDeviceMode"), nullptr);
    EXPECT_EQ(drv.Symbol("DEVICEMODE"), nullptr);
    auto dev = drv.Create("Image Printer", "OUT:");
    ASSERT_EQ(PrintPages(*dev, "scan.txt", 2, kLines), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "scan-1.png");
    EXPECT_EQ(files[1].filename(), "scan-2.png");
    POINT size{};
    // The physical page in device pixels, margins included, is what the images must measure.
    ASSERT_EQ(dev->Escape(kHdc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    for (auto& f : files) {
        std::string png = ReadFile(f);
        // The reads below reach byte 23, so a shorter file must stop the test here.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Joins four bytes with the highest first. The casts matter where char is signed: a byte
        // of 0xFF would widen to -1 and set every higher bit of the result.
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        // The PNG header chunk holds the width at byte 16 and the height at byte 20, after the
        // signature and the chunk's length and type.
        EXPECT_EQ(be32(16), size.x);
        EXPECT_EQ(be32(20), size.y);
    }
}

// The page size pdfinfo reports and the place of a word drawn at a known device point agree with
// GetDeviceCaps, the printing offset and the font's metrics.
TEST_F(DriverTest, PdfGeometryAgreesWithCapsAndMetrics) {
    // Landscape swaps the sides: Letter is 612 by 792 points upright, so the second case expects
    // 792 by 612.
    struct Case {
        short paper, orientation, dpi;
        double width_pt, height_pt;
    } cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, 300, 595.28, 841.89},
        {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 600, 792, 612},
    };
    Driver drv("PDF");
    for (const Case& c : cases) {
        // Clears the file of the previous case, or the second round would find two files and fail
        // the count below.
        fs::remove_all(out());
        DEVMODE dm{};
        std::strcpy(dm.dmDeviceName, "PDF Printer");
        // dmFields tells the driver which members hold a request, so each member set below needs
        // its flag here.
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        dm.dmPrintQuality = c.dpi;
        auto dev = drv.Create("PDF Printer", "OUT:", &dm);
        ASSERT_TRUE(dev);
        int dpi = dev->GetCaps(LOGPIXELSX);
        EXPECT_EQ(dpi, c.dpi);
        POINT phys{}, off{};
        dev->Escape(kHdc, GETPHYSPAGESIZE, 0, nullptr, &phys);
        dev->Escape(kHdc, GETPRINTINGOFFSET, 0, nullptr, &off);
        // A point is 1/72 inch. A4 at 300 dpi is about 2480 pixels wide, and 2480 * 72 / 300 gives
        // 595.2, within the half point allowed for rounding to whole pixels.
        EXPECT_NEAR(phys.x * 72.0 / dpi, c.width_pt, 0.5);
        EXPECT_NEAR(phys.y * 72.0 / dpi, c.height_pt, 0.5);
        // The printing offset is taken off twice because the margins on opposite sides are equal.
        EXPECT_EQ(dev->GetCaps(HORZRES), phys.x - 2 * off.x);
        EXPECT_EQ(dev->GetCaps(VERTRES), phys.y - 2 * off.y);
        // HORZSIZE is in whole millimetres, hence the tolerance of 1.
        EXPECT_NEAR(dev->GetCaps(HORZSIZE), dev->GetCaps(HORZRES) * 25.4 / dpi, 1);

        ASSERT_EQ(dev->Escape(kHdc, STARTDOC, 1, "g", nullptr), 1);
        auto font = dev->DefaultFont();
        gdi::DrawState st;
        st.font = font.get();
        // One inch across and two inches down from the corner of the printable area, at either
        // resolution.
        int x = dpi, y = 2 * dpi;
        std::string word = "Marker";
        dev->DrawText(st, x, y, word + " and more");
        // Only the first word is measured, since pdftotext reports a box for each word and the
        // pattern below picks the one for "Marker".
        int width = font->TextWidth(word);
        ASSERT_EQ(dev->Escape(kHdc, NEWFRAME, 0, nullptr, nullptr), 1);
        ASSERT_EQ(dev->Escape(kHdc, ENDDOC, 0, nullptr, nullptr), 1);
        auto files = FilesIn(out());
        ASSERT_EQ(files.size(), 1u);
        std::string info = Shell("pdfinfo '" + files[0].string() + "'");
        // The match refers into the searched string, so info and bbox are named variables that
        // outlive its use.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")));
        EXPECT_NEAR(std::stod(m[1]), c.width_pt, 0.5);
        EXPECT_NEAR(std::stod(m[2]), c.height_pt, 0.5);
        std::string bbox = Shell("pdftotext -bbox '" + files[0].string() + "' -");
        ASSERT_TRUE(std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Marker<")))
            << bbox;
        // Points per pixel, 0.24 at 300 dpi. The tool measures from the page corner, so the
        // printing offset is added to drawing coordinates before scaling.
        double pt = 72.0 / dpi;
        EXPECT_NEAR(std::stod(m[1]), (off.x + x) * pt, 1.0);
        EXPECT_NEAR(std::stod(m[3]), (off.x + x + width) * pt, 1.5);
        // The word's box lies inside the character cell.
        EXPECT_GE(std::stod(m[2]), (off.y + y) * pt - 1.0);
        // DrawText takes y as the top of the cell, so the bottom limit is y plus the full cell
        // height.
        EXPECT_LE(std::stod(m[4]), (off.y + y + font->Metrics().tmHeight) * pt + 1.0);
    }
}

TEST_F(DriverTest, DevModeOfAnotherDeviceIsRefused) {
    Driver drv("PDF");
    DEVMODE dm{};
    std::strcpy(dm.dmDeviceName, "Other Printer");
    EXPECT_FALSE(drv.Create("PDF Printer", "OUT:", &dm));
    std::strcpy(dm.dmDeviceName, "PDF Printer");
    // The name now matches, so this second refusal comes from the resolution of 1234.
    dm.dmFields = DM_PRINTQUALITY;
    dm.dmPrintQuality = 1234;
    EXPECT_FALSE(drv.Create("PDF Printer", "OUT:", &dm));
}

// Follows the usual sequence: ask for the size, fetch the defaults, change them, then create a
// device from the result.
TEST_F(DriverTest, ExtDeviceModeSizesCopiesAndModifies) {
    Driver drv("PDF");
    auto ext = reinterpret_cast<LPFNDEVMODE>(drv.Symbol("ExtDeviceMode"));
    ASSERT_TRUE(ext);
    // Mode 0 without an output block asks for the size in bytes. It may exceed sizeof(DEVMODE), so
    // the block is allocated by the returned size.
    int size = ext(0, 0, nullptr, "PDF Printer", "OUT:", nullptr, nullptr, 0);
    ASSERT_GE(size, static_cast<int>(sizeof(DEVMODE)));
    std::vector<char> block(static_cast<size_t>(size));
    auto* out = reinterpret_cast<DEVMODE*>(block.data());
    EXPECT_EQ(ext(0, 0, out, "PDF Printer", "OUT:", nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_STREQ(out->dmDeviceName, "PDF Printer");
    EXPECT_EQ(out->dmPrintQuality, 300);
    EXPECT_EQ(out->dmOrientation, DMORIENT_PORTRAIT);

    // Starts from the driver's defaults, so the members not changed below keep values the driver
    // itself filled in.
    DEVMODE in = *out;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmPrintQuality = 600;
    // DM_MODIFY takes the changes from in, and DM_COPY writes the merged settings to out.
    EXPECT_EQ(ext(0, 0, out, "PDF Printer", "OUT:", &in, nullptr, DM_COPY | DM_MODIFY), IDOK);
    EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out->dmPrintQuality, 600);
    // The block makes a device with those settings.
    auto dev = drv.Create("PDF Printer", "OUT:", out);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetCaps(LOGPIXELSY), 600);
    EXPECT_GT(dev->GetCaps(HORZRES), dev->GetCaps(VERTRES));
}

}  // namespace
}  // namespace printtest
