// Two-page documents through every driver, read back from the delivered files.
#include <cmath>
#include <cstring>
#include <regex>

#include "platform/kernel/codepage.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

// The third line has characters of two and three bytes in UTF-8, so it shows whether text is taken
// by characters or by bytes.
const std::vector<std::string> kLines = {"First line of the page", "Second line", "Grüße aus Köln — ½ € ok"};

class DriverTest : public PrintTest {};

TEST_F(DriverTest, PdfKeepsPagesTextTitleAndEmbeddedFonts) {
    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    ASSERT_NE(dc, 0);
    ASSERT_EQ(PrintPages(dc, "C:\\DOCS\\REPORT.TXT", 2, kLines), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    // The folder and the extension are taken off the document name, so C:\DOCS\REPORT.TXT becomes
    // REPORT.pdf, while the Title below keeps the name as it was given.
    EXPECT_EQ(files[0].filename(), "REPORT.pdf");
    EXPECT_EQ(PdfInfo(files[0], "Pages"), "2");
    EXPECT_EQ(PdfInfo(files[0], "Title"), "C:\\DOCS\\REPORT.TXT");
    std::string text = Shell("pdftotext -layout '" + files[0].string() + "' -");
    EXPECT_NE(text.find("First line of the page"), std::string::npos) << text;
    EXPECT_NE(text.find("Grüße aus Köln — ½ € ok"), std::string::npos) << text;
    // pdftotext ends a page with a form feed.
    EXPECT_NE(text.find('\f'), std::string::npos);
    std::string fonts = Shell("pdffonts '" + files[0].string() + "'");
    // Every font line says "yes" in the embedded column.
    std::istringstream lines(fonts);
    std::string line;
    int fontlines = 0;
    while (std::getline(lines, line)) {
        // Passes over the heading, the dashes under it and blank lines, which describe no font.
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        ++fontlines;
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    }
    // A document without fonts would get through the loop above unchecked.
    EXPECT_GE(fontlines, 1);
    // The job leaves one event however many pages it has.
    auto ev = JobEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("status").as_string(), "delivered");
    EXPECT_EQ(ev[0].get("pages").as_int(), 2);
    EXPECT_EQ(ev[0].get("port").as_string(), "OUT:");
    EXPECT_EQ(ev[0].get("driver").as_string(), "PDF");
    EXPECT_EQ(ev[0].get("delivered").as_string(), files[0].string());
    EXPECT_TRUE(SpoolLeft().empty()) << "spool data left behind";
}

// The Copies of the setup on a folder or a file: the document holds its pages that many times,
// every page and then every page again.
TEST_F(DriverTest, DocumentsHoldEveryCopyCollated) {
    // One port names a folder, where documents pile up, the other a single file that the next job
    // replaces.
    SetPorts("OUT:=dir:" + out().string() + "\nFIL:=file:" + (root_ / "copies.doc").string() + "\n");
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        for (const char* port : {"OUT:", "FIL:"}) {
            for (short copies : {1, 2, 3}) {
                SCOPED_TRACE(std::string(driver) + " " + port + " " + std::to_string(copies));
                // With the folder gone, the document of this round is the one file found in it
                // below. It also clears away the PDF that ps2pdf put beside the last PostScript
                // document. The delivery makes the folder again.
                fs::remove_all(out());
                DEVMODE dm{};
                std::strcpy(dm.dmDeviceName, "Copier");
                // A setting counts when its bit is in dmFields; the device name must be that of
                // the printer opened, or no DC is made.
                dm.dmFields = DM_COPIES;
                dm.dmCopies = copies;
                HDC dc = Open(driver, "Copier", port, &dm);
                ASSERT_NE(dc, 0);
                ASSERT_EQ(StartDoc(dc, "copies.txt"), 1);
                // The program draws its three pages once, whatever the number of copies; the
                // repeats have to come from the printing side.
                for (int p = 1; p <= 3; ++p) {
                    std::string text = "sheet " + std::to_string(p);
                    TextOut(dc, 100, 100, text.c_str(), static_cast<int>(text.size()));
                    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
                }
                ASSERT_EQ(Esc(dc, ENDDOC), 1);
                Close(dc);
                fs::path doc = std::string(port) == "OUT:" ? FilesIn(out()).at(0) : root_ / "copies.doc";
                fs::path pdf = doc;
                if (std::string(driver) == "PSCRIPT") {
                    std::string ps = ReadFile(doc);
                    // The comment counts the repeated pages too: three copies of three pages give
                    // 9.
                    EXPECT_NE(ps.find("%%Pages: " + std::to_string(3 * copies) + "\n"), std::string::npos);
                    EXPECT_EQ(ps.find("numcopies"), std::string::npos) << "the printer would multiply them again";
                    pdf = doc.string() + ".pdf";
                    Shell("ps2pdf '" + doc.string() + "' '" + pdf.string() + "' 2>&1");
                }
                EXPECT_EQ(PdfInfo(pdf, "Pages"), std::to_string(3 * copies));
                std::string text = Shell("pdftotext '" + pdf.string() + "' - 2>&1");
                std::string expected;
                // For two copies the sheets must read 1 2 3 1 2 3 and not 1 1 2 2 3 3. The
                // comparison is of the whole text, so a missing, extra or misplaced page fails it.
                for (int c = 0; c < copies; ++c)
                    for (int p = 1; p <= 3; ++p) expected += "sheet " + std::to_string(p) + "\n\n\f";
                EXPECT_EQ(text, expected);
            }
        }
    }
}

TEST_F(DriverTest, PostScriptHasTwoPagesAndTitle) {
    HDC dc = Open("PSCRIPT", "PostScript Printer", "OUT:");
    ASSERT_NE(dc, 0);
    ASSERT_EQ(PrintPages(dc, "letter.txt", 2, kLines), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "letter.ps");
    std::string ps = ReadFile(files[0]);
    EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
    EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(ps.find("%%Title: letter.txt"), std::string::npos);
    // Ghostscript reads it back as text.
    std::string text = Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" + files[0].string() + "'");
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;
}

TEST_F(DriverTest, TextOnlyWritesCellsAndFormFeeds) {
    HDC dc = Open("TTY", "Generic / Text Only", "OUT:");
    ASSERT_NE(dc, 0);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    ASSERT_GT(tm.tmAveCharWidth, 0);
    // The average character width is the width of one cell, so dividing by it gives the columns of
    // the page.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES) / tm.tmAveCharWidth, 80);
    // The length passed is in bytes: ü and ß take two each, so five characters make 7 bytes. The
    // extent must count five cells, not seven.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "Grüße", 7)), 5 * tm.tmAveCharWidth);
    ASSERT_EQ(StartDoc(dc, "a.txt"), 1);
    for (int page = 0; page < 2; ++page) {
        std::string head = "Page " + std::to_string(page + 1) + " Grüße";
        TextOut(dc, 0, 0, head.c_str(), static_cast<int>(head.size()));
        // Column 4 of row 2, with 10 bytes of text. The form feed inside it must print as a blank,
        // since a real one would begin a new page in the output.
        TextOut(dc, 4 * tm.tmAveCharWidth, 2 * tm.tmHeight, "indented\fx", 10);
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    }
    ASSERT_EQ(Esc(dc, ENDDOC), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "a.txt");
    // Row 1 was never drawn but is kept as an empty line, so that "indented" stays on row 2. A
    // form feed closes each page, the last one included.
    EXPECT_EQ(ReadFile(files[0]), "Page 1 Grüße\n\n    indented x\n\fPage 2 Grüße\n\n    indented x\n\f");
}

TEST_F(DriverTest, TextOnlyCellsAreOverwrittenAndCutAtThePageEdges) {
    HDC dc = Open("TTY", "Generic / Text Only", "OUT:");
    ASSERT_NE(dc, 0);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    int w = tm.tmAveCharWidth, h = tm.tmHeight;
    // Places text by column and row. Lengths are passed in bytes, while the cells filled depend on
    // the characters.
    auto put = [&](int col, int row, const std::string& s) {
        TextOut(dc, col * w, row * h, s.c_str(), static_cast<int>(s.size()));
    };
    ASSERT_EQ(StartDoc(dc, "cells.txt"), 1);
    // Characters of several bytes over plain ones, and a plain one over one of them.
    put(0, 0, "0123456789abcdefghij");
    // Six characters in 12 bytes fill cells 3 to 8, so the 9 in cell 9 stays.
    put(3, 0, "é€😀xyz");
    // Replaces the three bytes of the € in cell 4 with one, without moving the cells after it: the
    // row becomes 012éE😀xyz9abcdefghij.
    put(4, 0, "E");
    // Left of the page nothing prints; control characters and DEL print as blanks.
    put(-3, 1, "abcdefgh\x01i\x7Fj");
    // The right edge (80 columns) cuts, also through characters of several bytes.
    put(0, 3, std::string(78, '-') + "ü+ü");
    // Starts beyond the last column, 79, so row 4 stays blank but still counts as a line.
    put(82, 4, "gone");
    // Blank rows stay between drawn ones; trailing blanks and blank rows at the end go.
    put(0, 5, "     ");
    // The blanks after the x are dropped, while the two columns before it are kept as spaces.
    put(2, 6, "x    ");
    put(0, 8, "   ");
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    // The next page starts blank.
    put(76, 1, "z");
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);

    // In Windows-1252 every byte is one cell.
    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    // Five bytes for five cells. Read as UTF-8, C3 A9 would be a single é, and the Q put into
    // column 2 next would land elsewhere; here it replaces the A9 alone.
    put(0, 0, "a\xC3\xA9\x80z");
    put(2, 0, "Q");
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    // The code page does not belong to the DC, so it is set back for the tests that follow. The
    // page ended above must keep its bytes although ENDDOC runs under UTF-8.
    kernel::SetAnsiCodePage(kernel::CodePage::Utf8);
    ASSERT_EQ(Esc(dc, ENDDOC), 1);

    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 1u);
    // On row 1, text starting at column -3 loses "abc". On row 3, 78 dashes, ü and + fill the 80
    // columns, so the second ü is cut. Rows 4 and 5 are empty lines before the x of row 6, and the
    // blank row 8 adds nothing. On the second page, z comes after one empty line and 76 spaces.
    EXPECT_EQ(ReadFile(files[0]), "012éE😀xyz9abcdefghij\ndefgh i j\n\n" + std::string(78, '-') +
                                      "ü+\n\n\n  x\n\f\n" + std::string(76, ' ') + "z\n\fa\xC3Q\x80z\n\f");
}

TEST_F(DriverTest, PngWritesOneImagePerPage) {
    HDC dc = Open("PNGPRN", "Image Printer", "OUT:");
    ASSERT_NE(dc, 0);
    // No setup entry at all: the lowest driver level.
    HMODULE mod = GetModuleHandle("PNGPRN");
    ASSERT_NE(mod, 0);
    EXPECT_EQ(GetProcAddress(mod, "ExtDeviceMode"), nullptr);
    EXPECT_EQ(GetProcAddress(mod, "DEVICEMODE"), nullptr);
    ASSERT_EQ(PrintPages(dc, "scan.txt", 2, kLines), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "scan-1.png");
    EXPECT_EQ(files[1].filename(), "scan-2.png");
    POINT size{};
    // The images are compared with the whole sheet, not with the smaller printable area that
    // HORZRES and VERTRES give.
    ASSERT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    for (auto& f : files) {
        std::string png = ReadFile(f);
        // A PNG starts with an 8-byte signature, then the length and type of the IHDR chunk, 4
        // bytes each. Width and height follow at 16 and 20, so the reads below need 24 bytes.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // PNG numbers have their high byte first: 00 00 09 B0 is 2480. The casts keep bytes from
        // 0x80 up from turning negative where char is signed.
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), size.x);
        EXPECT_EQ(be32(20), size.y);
    }
    // The pages of a second job of that name share the next free name.
    ASSERT_EQ(PrintPages(dc, "scan.txt", 2, kLines), 1);
    files = FilesIn(out());
    // The first job's two images are still there. The new names come first in order because a
    // space sorts before a hyphen.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].filename(), "scan (2)-1.png");
    EXPECT_EQ(files[1].filename(), "scan (2)-2.png");
}

// A driver can export ExtDeviceMode, the older DEVICEMODE or neither, and callers find out by
// looking the names up. The table fixes which one each driver has, the absent ones included.
TEST_F(DriverTest, SetupEntriesGiveTheDriverLevels) {
    struct Case {
        const char* driver;
        bool ext, devmode;
    } cases[] = {
        {"PDF", true, false},
        {"PSCRIPT", true, false},
        {"PNGPRN", false, false},
        {"TTY", false, true},
    };
    for (const Case& c : cases) {
        HINSTANCE mod = LoadLibrary((std::string(c.driver) + ".DRV").c_str());
        // LoadLibrary returns an error code below 32 when it fails, so a test for nonzero would
        // not do.
        ASSERT_GE(mod, 32) << c.driver;
        EXPECT_EQ(GetProcAddress(mod, "ExtDeviceMode") != nullptr, c.ext) << c.driver;
        EXPECT_EQ(GetProcAddress(mod, "DEVICEMODE") != nullptr, c.devmode) << c.driver;
        FreeLibrary(mod);
    }
}

// The page size pdfinfo reports and the place of a word drawn at a known device point agree with
// GetDeviceCaps, the printing offset and the font's metrics.
TEST_F(DriverTest, PdfGeometryAgreesWithCapsAndMetrics) {
    struct Case {
        short paper, orientation, dpi;
        // The expected sheet in points of 1/72 inch, as it lies after turning: A4 is 210 x 297 mm,
        // or 595.28 x 841.89; Letter on its side is 11 x 8.5 inches, or 792 x 612.
        double width_pt, height_pt;
    } cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, 300, 595.28, 841.89},
        {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 600, 792, 612},
    };
    for (const Case& c : cases) {
        fs::remove_all(out());
        DEVMODE dm{};
        std::strcpy(dm.dmDeviceName, "PDF Printer");
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        dm.dmPrintQuality = c.dpi;
        HDC dc = Open("PDF", "PDF Printer", "OUT:", &dm);
        ASSERT_NE(dc, 0);
        int dpi = GetDeviceCaps(dc, LOGPIXELSX);
        EXPECT_EQ(dpi, c.dpi);
        POINT phys{}, off{};
        Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &phys);
        Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off);
        // Pixels are whole numbers, so the size is matched within half a point: A4 at 300 dpi is
        // about 2480 pixels wide, and 2480 * 72 / 300 is 595.2.
        EXPECT_NEAR(phys.x * 72.0 / dpi, c.width_pt, 0.5);
        EXPECT_NEAR(phys.y * 72.0 / dpi, c.height_pt, 0.5);
        // The printing offset is the margin at the left and top. The right and bottom margins are
        // as large, hence twice the offset.
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), phys.x - 2 * off.x);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), phys.y - 2 * off.y);
        // HORZSIZE is in whole millimetres, so it may be off by a rounding.
        EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, HORZRES) * 25.4 / dpi, 1);

        ASSERT_EQ(StartDoc(dc, "g"), 1);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // One inch across and two inches down at either resolution, counted from the corner of the
        // printable area.
        int x = dpi, y = 2 * dpi;
        TextOut(dc, x, y, "Marker and more", 15);
        // Measured in the font the text was drawn in, to foretell where the word's right edge
        // falls.
        int width = LOWORD(GetTextExtent(dc, "Marker", 6));
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
        ASSERT_EQ(Esc(dc, ENDDOC), 1);
        auto files = FilesIn(out());
        ASSERT_EQ(files.size(), 1u);
        std::smatch m;
        // A match refers into the string that was searched, so that string has to be a variable
        // that outlives the reading of the groups, not a temporary.
        std::string size = PdfInfo(files[0], "Page size");
        ASSERT_TRUE(std::regex_search(size, m, std::regex("([0-9.]+) x ([0-9.]+) pts"))) << size;
        EXPECT_NEAR(std::stod(m[1]), c.width_pt, 0.5);
        EXPECT_NEAR(std::stod(m[2]), c.height_pt, 0.5);
        std::string bbox = Shell("pdftotext -bbox '" + files[0].string() + "' -");
        ASSERT_TRUE(std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Marker<")))
            << bbox;
        double pt = 72.0 / dpi;
        // Drawing starts at the printable area but the PDF page at the edge of the sheet, so the
        // offset is added before converting to points. Without the offset, x is one inch, or 72
        // points.
        EXPECT_NEAR(std::stod(m[1]), (off.x + x) * pt, 1.0);
        EXPECT_NEAR(std::stod(m[3]), (off.x + x + width) * pt, 1.5);
        // The word's box lies inside the character cell.
        EXPECT_GE(std::stod(m[2]), (off.y + y) * pt - 1.0);
        EXPECT_LE(std::stod(m[4]), (off.y + y + tm.tmHeight) * pt + 1.0);
    }
}

TEST_F(DriverTest, DevModeOfAnotherDeviceIsRefused) {
    DEVMODE dm{};
    std::strcpy(dm.dmDeviceName, "Other Printer");
    // No field is marked as set, so the wrong device name alone must be enough for a refusal.
    EXPECT_EQ(Open("PDF", "PDF Printer", "OUT:", &dm), 0);
    std::strcpy(dm.dmDeviceName, "PDF Printer");
    dm.dmFields = DM_PRINTQUALITY;
    dm.dmPrintQuality = 1234;
    // Now the name is right, and the resolution is one that the driver does not offer. It must be
    // refused, not rounded to a near one.
    EXPECT_EQ(Open("PDF", "PDF Printer", "OUT:", &dm), 0);
    std::strcpy(dm.dmDeviceName, "Text");
    EXPECT_EQ(Open("TTY", "Generic / Text Only", "OUT:", &dm), 0);
}

TEST_F(DriverTest, ExtDeviceModeSizesCopiesAndModifies) {
    HINSTANCE mod = LoadLibrary("PDF.DRV");
    ASSERT_GE(mod, 32);
    auto ext = reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void*>(GetProcAddress(mod, "ExtDeviceMode")));
    ASSERT_TRUE(ext);
    // Mode 0 asks for the size of the block. It may be more than a DEVMODE, as a driver can keep
    // data of its own behind the public part, so the buffer is made from the answer and not from
    // sizeof.
    int size = ext(0, mod, nullptr, "PDF Printer", "OUT:", nullptr, nullptr, 0);
    ASSERT_GE(size, static_cast<int>(sizeof(DEVMODE)));
    std::vector<char> block(static_cast<size_t>(size));
    auto* out = reinterpret_cast<DEVMODE*>(block.data());
    EXPECT_EQ(ext(0, mod, out, "PDF Printer", "OUT:", nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_STREQ(out->dmDeviceName, "PDF Printer");
    EXPECT_EQ(out->dmPrintQuality, 300);
    EXPECT_EQ(out->dmOrientation, DMORIENT_PORTRAIT);

    DEVMODE in = *out;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmPrintQuality = 600;
    // DM_MODIFY takes the settings from the input block and DM_COPY writes the outcome to the
    // output block, so both are needed to see the change.
    EXPECT_EQ(ext(0, mod, out, "PDF Printer", "OUT:", &in, nullptr, DM_COPY | DM_MODIFY), IDOK);
    EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out->dmPrintQuality, 600);
    // The block makes a DC with those settings.
    HDC dc = Open("PDF", "PDF Printer", "OUT:", out);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    // The earlier default was portrait; a printable area wider than high shows that the
    // orientation reached the DC and not just the block.
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    FreeLibrary(mod);
}

TEST_F(DriverTest, ExtDeviceModeUpdateMakesTheSettingsTheSystems) {
    HINSTANCE mod = LoadLibrary("PSCRIPT.DRV");
    ASSERT_GE(mod, 32);
    auto ext = reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void*>(GetProcAddress(mod, "ExtDeviceMode")));
    ASSERT_TRUE(ext);
    DEVMODE in{}, out{};
    std::strcpy(in.dmDeviceName, "PostScript Printer");
    in.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmPrintQuality = 600;
    // Without DM_UPDATE nothing is kept for the device.
    EXPECT_EQ(ext(0, mod, &out, "PostScript Printer", "OUT:", &in, nullptr, DM_COPY | DM_MODIFY), IDOK);
    // Opened without a block, so it shows what is stored for the device: still portrait.
    HDC dc = Open("PSCRIPT", "PostScript Printer", "OUT:");
    ASSERT_NE(dc, 0);
    EXPECT_LT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    Close(dc);

    // Without DM_COPY nothing is written out, so the output block may be null. The change is kept
    // for the device and can be seen through later calls alone.
    EXPECT_EQ(ext(0, mod, nullptr, "PostScript Printer", "OUT:", &in, nullptr, DM_MODIFY | DM_UPDATE), IDOK);
    // A DC made without a block, and the next setup, start from the stored settings; another
    // device keeps the defaults.
    dc = Open("PSCRIPT", "PostScript Printer", "OUT:");
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    // No input block this time, so the landscape found in the output comes from the stored
    // settings.
    EXPECT_EQ(ext(0, mod, &out, "PostScript Printer", "OUT:", nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    HDC other = Open("PSCRIPT", "Other PostScript", "OUT:");
    ASSERT_NE(other, 0);
    // Same driver, other device name: the settings are stored by device, not by driver.
    EXPECT_EQ(GetDeviceCaps(other, LOGPIXELSY), 300);
    // A damaged stored value costs only itself.
    WriteProfileString("PostScript Printer", "Resolution", "12x");
    // 12x is not a number, so the resolution falls back to the default of 300 and is not read as
    // 12. The orientation, stored beside it, stays landscape.
    EXPECT_EQ(ext(0, mod, &out, "PostScript Printer", "OUT:", nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(out.dmPrintQuality, 300);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    FreeLibrary(mod);
}

}  // namespace
}  // namespace printtest
