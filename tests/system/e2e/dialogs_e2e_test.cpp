// The main dialog's Options, Setup and Fonts, driven as a user would, with their effect on the PDF.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

bool Focused(Program& app, int hwnd, int id) { return app.Control(hwnd, id).get("focus").as_bool(); }

TEST_F(Ostrel, OptionsOkStoresTheFormatAndCancelKeepsIt)
{
    std::string file = WriteText("notes.txt", "hello\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    app->Click(dlg, 8018);
    int opt = app->WaitWindow("Print File Options");
    ASSERT_NE(opt, 0);
    app->WaitIdle();
    EXPECT_TRUE(Focused(*app, opt, 8023));
    ExpectPointerOn(opt, 1);
    std::string lines = app->Control(opt, 8036).get("text").as_string();
    EXPECT_GT(std::atoi(lines.c_str()), 0);

    // the header's text is all selected: typing replaces it
    app->Type("Top &p");
    app->WaitIdle();
    EXPECT_EQ(app->Control(opt, 8023).get("text").as_string(), "Top &p");

    // a left margin as wide as the page is refused, and the focus goes to it
    app->Key("alt+l");
    app->Type("8");
    app->WaitIdle();
    app->Click(opt, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"Margin Error"}));
    EXPECT_EQ(app->FindWindowByTitle("Print File Options"), opt);
    EXPECT_TRUE(Focused(*app, opt, 8025));

    // the margin fields do not scroll: they take only what fits
    app->Key("alt+l");
    app->Type("1111111111111111");
    app->WaitIdle();
    std::string left = app->Control(opt, 8025).get("text").as_string();
    EXPECT_FALSE(left.empty());
    EXPECT_LT(left.size(), 16u);

    app->Key("alt+l");
    app->Type("1");
    app->WaitIdle();
    app->Key("alt+t");
    app->Type("2");
    app->WaitIdle();
    app->Click(opt, 1);
    app->WaitIdle();
    EXPECT_EQ(app->FindWindowByTitle("Print File Options"), 0);

    app->Click(dlg, 1);
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(PdfText(pdfs[0]).find("Top 1"), std::string::npos);

    // Cancel leaves the format as OK stored it
    app->Click(dlg, 8018);
    opt = app->WaitWindow("Print File Options");
    ASSERT_NE(opt, 0);
    app->WaitIdle();
    app->Type("Other");
    app->WaitIdle();
    app->Key("esc");
    app->WaitIdle();
    app->Click(dlg, 8018);
    opt = app->WaitWindow("Print File Options");
    ASSERT_NE(opt, 0);
    app->WaitIdle();
    EXPECT_EQ(app->Control(opt, 8023).get("text").as_string(), "Top &p");
    EXPECT_EQ(app->Control(opt, 8025).get("text").as_string(), "1");
    EXPECT_EQ(app->Control(opt, 8027).get("text").as_string(), "2");
    app->Key("esc");
    app->WaitIdle();
    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

// Width and height in points of the PDF's first page.
std::pair<double, double> PageSize(const fs::path& pdf)
{
    std::string info = Run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    size_t at = info.find("Page size:");
    double w = 0, h = 0;
    if (at != std::string::npos)
        std::sscanf(info.c_str() + at + 10, "%lf x %lf", &w, &h);
    return {w, h};
}

std::string NoBlanks(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The fonts of a PDF as pdffonts lists them, without blanks.
std::string FontsOf(const fs::path& pdf) { return NoBlanks(e2e::Run("pdffonts '" + pdf.string() + "' 2>/dev/null")); }

// "Lines Per Page" as the Options dialog shows it, closed again with Esc.
int LinesPerPage(Program& app, int dlg)
{
    app.Click(dlg, 8018);
    int opt = app.WaitWindow("Print File Options");
    EXPECT_NE(opt, 0);
    app.WaitIdle();
    int lines = std::atoi(app.Control(opt, 8036).get("text").as_string().c_str());
    app.Key("esc");
    app.WaitIdle();
    return lines;
}

// The PDF printer's Setup, one setting changed by its mnemonic, confirmed with Enter.
void SetUpPrinter(Program& app, int dlg, const char* mnemonic)
{
    app.Click(dlg, 8020);
    EXPECT_NE(app.WaitWindow("Printer Setup"), 0);
    app.WaitIdle();
    app.Key(mnemonic);
    app.Key("enter");
    app.WaitIdle();
    EXPECT_EQ(app.FindWindowByTitle("Printer Setup"), 0);
}

TEST_F(Ostrel, SetupLandscapeIsUsedByTheNextPrint)
{
    std::string file = WriteText("wide.txt", "hello\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    ASSERT_TRUE(Enabled(8020));
    SetUpPrinter(*app, dlg, "alt+n");  // Landscape

    std::vector<json::Value> events;
    auto print = [&]() {
        for (auto& p : Printed())
            fs::remove(p);
        app->Click(dlg, 1);
        EXPECT_TRUE(AnswerBoxes(events).empty());
        auto pdfs = Printed();
        return pdfs.size() == 1 ? PageSize(pdfs[0]) : std::pair<double, double>{0, 0};
    };

    // the confirmed settings print at once, with the layout of the landscape page
    auto size = print();
    EXPECT_GT(size.first, size.second);
    int landscapeLines = LinesPerPage(*app, dlg);

    // and stay with the printer: Default opens it again with them
    app->Click(dlg, 8021);
    app->WaitIdle();
    size = print();
    EXPECT_GT(size.first, size.second);

    // another printer and back: the settings were dropped at the switch
    app->Key("alt+n");
    app->Key("down");  // Text Printer
    app->WaitIdle();
    app->Key("up");    // PDF Printer
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "PDF Printer");
    size = print();
    EXPECT_LT(size.first, size.second);
    EXPECT_GT(LinesPerPage(*app, dlg), landscapeLines);
}

TEST_F(Ostrel, FontsOkPrintsInTheChosenFace)
{
    std::string file = WriteText("face.txt", "hello\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    app->Click(dlg, 8007);
    int fonts = app->WaitWindow("Select Font");
    ASSERT_NE(fonts, 0);
    app->WaitIdle();
    ExpectPointerOn(fonts, 1);
    json::Value list = app->Control(fonts, 8008);
    std::vector<std::string> faces;
    for (auto& v : list.get("items").items())
        faces.push_back(v.as_string());
    ASSERT_GE(faces.size(), 2u);
    std::string before = Text(8006);
    EXPECT_EQ(faces[list.get("cursel").as_int()].rfind(before, 0), 0u) << before;
    ASSERT_NE(faces.back(), before);

    app->Key("alt+n");
    app->Key("end");  // the last face, with its first height
    app->WaitIdle();
    EXPECT_EQ(app->Control(fonts, 31).get("cursel").as_int(), 0);
    app->Click(fonts, 1);
    app->WaitIdle();
    EXPECT_EQ(app->FindWindowByTitle("Select Font"), 0);
    EXPECT_EQ(Text(8006), faces.back());

    // two prints in a row both use it
    std::vector<json::Value> events;
    for (int round = 0; round < 2; round++) {
        app->Click(dlg, 1);
        EXPECT_TRUE(AnswerBoxes(events).empty());
    }
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 2u);
    for (auto& pdf : pdfs) {
        std::string used = FontsOf(pdf);
        EXPECT_NE(used.find(NoBlanks(faces.back())), std::string::npos) << used;
    }
}

// Opens Fonts, moves in the face list with `key` (its first height comes with it), and closes with
// OK or Cancel; the faces the list showed.
std::vector<std::string> ChooseFont(Program& app, int dlg, const char* key, bool ok)
{
    std::vector<std::string> faces;
    app.Click(dlg, 8007);
    int fonts = app.WaitWindow("Select Font");
    EXPECT_NE(fonts, 0);
    app.WaitIdle();
    json::Value list = app.Control(fonts, 8008);
    for (auto& v : list.get("items").items())
        faces.push_back(v.as_string());
    app.Key("alt+n");
    app.Key(key);
    app.WaitIdle();
    app.Key(ok ? "enter" : "esc");
    app.WaitIdle();
    EXPECT_EQ(app.FindWindowByTitle("Select Font"), 0);
    return faces;
}

TEST_F(Ostrel, FontsCancelKeepsThePrintedFontAsItWas)
{
    std::string file = WriteText("kept.txt", "hello\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    auto faces = ChooseFont(*app, dlg, "end", true);
    ASSERT_GE(faces.size(), 2u);
    std::string chosen = NoBlanks(faces.back()), cancelled = NoBlanks(faces.front());
    ASSERT_EQ(chosen.find(cancelled), std::string::npos);
    ASSERT_EQ(cancelled.find(chosen), std::string::npos);
    ChooseFont(*app, dlg, "home", false);
    EXPECT_EQ(Text(8006), faces.back());

    // what makes the printer font again (Options, Setup) still makes the one confirmed
    LinesPerPage(*app, dlg);
    SetUpPrinter(*app, dlg, "alt+n");  // Landscape
    EXPECT_EQ(Text(8006), faces.back());

    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    std::string used = FontsOf(pdfs[0]);
    EXPECT_NE(used.find(chosen), std::string::npos) << used;
    EXPECT_EQ(used.find(cancelled), std::string::npos) << used;
    auto size = PageSize(pdfs[0]);
    EXPECT_GT(size.first, size.second);
}

TEST_F(Ostrel, SetupAtAnotherResolutionLetsTheFontFollowThePrinter)
{
    std::string file = WriteText("dpi.txt", "hello\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    std::string deviceFace = Text(8006);
    int lines = LinesPerPage(*app, dlg);

    auto faces = ChooseFont(*app, dlg, "end", true);
    ASSERT_EQ(Text(8006), faces.back());
    ASSERT_NE(faces.back(), deviceFace);

    // the chosen sizes were listed at 300 dots per inch: at 600 the printer's own font is used
    SetUpPrinter(*app, dlg, "alt+6");
    EXPECT_EQ(Text(8006), deviceFace);
    EXPECT_EQ(LinesPerPage(*app, dlg), lines);
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    std::string used = FontsOf(pdfs[0]);
    EXPECT_EQ(used.find(NoBlanks(faces.back())), std::string::npos) << used;
}

// Left edge, in points, of the first word `word` on the PDF's first page.
double WordLeft(const fs::path& pdf, const std::string& word)
{
    std::string xml = Run("pdftotext -bbox -f 1 -l 1 '" + pdf.string() + "' - 2>/dev/null");
    size_t at = xml.find(">" + word + "</word>");
    if (at == std::string::npos)
        return -1;
    size_t x = xml.rfind("xMin=\"", at);
    return x == std::string::npos ? -1 : std::atof(xml.c_str() + x + 6);
}

TEST_F(Ostrel, OneDecimalSeparatorForShowingCheckingAndPrinting)
{
    struct Case {
        const char* entry;  // the [intl] line
        const char* shown;  // the left margin in Options
    } cases[] = {
        {"sDecimal=.", ".75"},
        {"sDecimal=", ".75"},
        {"sDecimal=\" \"", ".75"},
        {"sDecimal=,", ",75"},
    };
    std::string file = WriteText("margin.txt", "marginword\n");
    double expected = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::string profile = Profile(Out());
        profile.replace(profile.find("sDecimal=."), 10, c.entry);
        WriteProfile(profile);
        for (auto& p : Printed())
            fs::remove(p);
        ASSERT_NO_FATAL_FAILURE(Launch({file}));

        app->Click(dlg, 8018);
        int opt = app->WaitWindow("Print File Options");
        ASSERT_NE(opt, 0);
        app->WaitIdle();
        EXPECT_EQ(app->Control(opt, 8025).get("text").as_string(), c.shown);
        app->Click(opt, 1);  // the shown margins pass the check
        std::vector<json::Value> events;
        EXPECT_TRUE(AnswerBoxes(events).empty());
        EXPECT_EQ(app->FindWindowByTitle("Print File Options"), 0);

        app->Click(dlg, 1);
        EXPECT_TRUE(AnswerBoxes(events).empty());
        auto pdfs = Printed();
        ASSERT_EQ(pdfs.size(), 1u);
        double left = WordLeft(pdfs[0], "marginword");
        EXPECT_GT(left, 0.75 * 72);  // three quarters of an inch in from the printable edge
        if (expected < 0)
            expected = left;
        EXPECT_NEAR(left, expected, 0.5);
        app->Click(dlg, 2);
        EXPECT_EQ(app->Wait(), 0);
        app.reset();
    }
}

TEST_F(Ostrel, FontsCancelLetsTheNextPickOpenThePickedPrinter)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Click(dlg, 8007);
    ASSERT_NE(app->WaitWindow("Select Font"), 0);
    app->WaitIdle();
    app->Key("esc");
    app->WaitIdle();
    EXPECT_EQ(app->FindWindowByTitle("Select Font"), 0);
    app->Key("alt+n");
    app->Key("down");  // Text Printer
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "Text Printer");
    EXPECT_EQ(Text(8002), "TTY");
}

TEST_F(Ostrel, FontsWithoutAPrinterOnlyCancelCloses)
{
    WriteProfile(Profile(Out(), ""));
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Click(dlg, 8007);
    int fonts = app->WaitWindow("Select Font");
    ASSERT_NE(fonts, 0);
    app->WaitIdle();
    EXPECT_TRUE(app->Control(fonts, 8008).get("items").items().empty());
    app->Click(fonts, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"No font selected"}));
    auto boxes = EventsOf(events, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].get("title").as_string(), "Select Font");
    EXPECT_EQ(boxes[0].get("style").as_int() & 0xF0, 0x30);
    EXPECT_EQ(app->FindWindowByTitle("Select Font"), fonts);
    app->Key("esc");
    app->WaitIdle();
    EXPECT_EQ(app->FindWindowByTitle("Select Font"), 0);
    EXPECT_EQ(Text(8006), "Unknown");
}

}  // namespace
}  // namespace e2e
