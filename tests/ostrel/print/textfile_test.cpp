// Printing one text file: pagination, text mode, line pieces, tabs, page ends and printer errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ostrel/print/print.h"
#include "ostrel/shell/shell.h"
#include "tests/ostrel/recorder.h"

namespace {

// Prints real files from a temporary directory through PRINTDISKFILE while the recorder keeps the
// device calls and messages, which the tests then read back. The layout is filled in by hand
// instead of being computed, so positions are known in advance: the header sits at y 150 and the
// footer at 3000 - 150 = 2850. Pages() and Footers() tell body text from header and footer by
// these two values alone.
class TextFile : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/ostrel-textfile-XXXXXX";
        dir = mkdtemp(tmpl);
        recorder.Install();
        // the example printer: 2400 by 3000 at 300 dpi, start margins, a 50-high font
        layout = {};
        layout.nHorzRes = 2400;
        layout.nVertRes = 3000;
        layout.nTopMargin = 300;
        layout.nBottomMargin = 300;
        layout.nLeftMargin = 225;
        layout.nLineHeight = 50;
        layout.nLinesPerPage = 60;
        layout.nCharsPerLine = 78;
        layout.nHalfInch = 150;
        layout.nTabStop = 200;
        lstrcpy(pageFormat.szHeader, "&f");
        lstrcpy(pageFormat.szFooter, "Page &p");
        pageFormat.bExpandTabs = 1;
        // Comes after nCharsPerLine is set, because the size is taken from it: 78 + 2 = 80 bytes.
        printJob.hLineBuf = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, layout.nCharsPerLine + 2);
        // Job state is global, so a status or an abort left by an earlier test has to be cleared
        // before the next print.
        printJob.nStatus = 0;
        printJob.bAbort = 0;
    }

    void TearDown() override
    {
        // The handle is zeroed after the free so that no stale one stays behind in the global job.
        GlobalFree(printJob.hLineBuf);
        printJob.hLineBuf = 0;
        std::filesystem::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = (dir / name).string();
        // Binary mode keeps carriage returns and control characters as given. The temporary stream
        // closes at the end of the statement, so the content is on disk before the file is
        // printed.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Goes through the global szFileName, which is also the name passed to PRINTDISKFILE. Returns
    // its result: 1 for a finished document, 0 for a failed one.
    int16_t Print(const std::string& path)
    {
        lstrcpy(szFileName, path.c_str());
        return PRINTDISKFILE(1, szFileName);
    }

    // The text lines drawn on each page (page ends split them), header and footer left out.
    std::vector<std::vector<DeviceCall>> Pages() const
    {
        // Starts with one open page; each NewFrame closes it and opens the next. The filter on y
        // holds only while the half inch is 150 and the line height is at most that, since a
        // taller font moves the footer away from 2850.
        std::vector<std::vector<DeviceCall>> pages(1);
        for (const auto& c : recorder.calls) {
            if (c.kind == DeviceCall::NewFrame)
                pages.emplace_back();
            else if ((c.kind == DeviceCall::Text || c.kind == DeviceCall::TabbedText) && c.y != 150 && c.y != 2850)
                pages.back().push_back(c);
        }
        pages.pop_back();  // what follows the last page end
        return pages;
    }

    // The footers in print order, with the blanks around the text cut off. Each footer needs at
    // least one character that is not a blank, or there is no start position to cut from.
    std::vector<std::string> Footers() const
    {
        std::vector<std::string> f;
        for (const auto& c : recorder.calls)
            if (c.kind == DeviceCall::TabbedText && c.y == 2850)
                f.push_back(c.text.substr(c.text.find_first_not_of(' '),
                                          c.text.find_last_not_of(' ') - c.text.find_first_not_of(' ') + 1));
        return f;
    }
};

std::string Lines(int n, bool finalNewline = true)
{
    std::string s;
    for (int i = 1; i <= n; i++) {
        s += "line " + std::to_string(i);
        if (i < n || finalNewline)
            s += "\n";
    }
    return s;
}

TEST_F(TextFile, FortyNineLinesAPageBetweenTheMargins)
{
    // 100 lines split into 49 + 49 + 2.
    ASSERT_EQ(Print(Write("hundred.txt", Lines(100))), 1);
    auto pages = Pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 49u);
    EXPECT_EQ(pages[1].size(), 49u);
    EXPECT_EQ(pages[2].size(), 2u);
    // The first line sits one line height above the top margin, 300 - 50 = 250, and the 49th at
    // 250 + 48 * 50 = 2650. It ends at 2700, exactly where the bottom margin of 300 begins.
    EXPECT_EQ(pages[0].front().y, 250);
    EXPECT_EQ(pages[0].back().y, 2650);
    EXPECT_EQ(pages[0].front().x, 225);
    EXPECT_EQ(pages[1].front().text, "line 50");
    EXPECT_EQ(pages[2].back().text, "line 100");
    EXPECT_EQ(Footers(), (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 1);
    EXPECT_EQ(recorder.calls.back().kind, DeviceCall::EndDoc);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(TextFile, NoPageWithOnlyHeaderAndFooter)
{
    // 49 lines fill a page, so 98 and 49 end exactly on a page boundary. There, a page started too
    // early would hold nothing but its header and footer.
    struct {
        std::string content;
        size_t pages;
    } cases[] = {
        {Lines(98), 2},          // the last line ends a full page
        {Lines(98, false), 2},   // ... and has no line feed
        {Lines(49, false), 1},
        {"", 1},                 // an empty file still gets its page
    };
    for (auto& c : cases) {
        // A fresh recording for each case; otherwise the pages of the case before would be counted
        // too.
        recorder.Install();
        ASSERT_EQ(Print(Write("f.txt", c.content)), 1);
        EXPECT_EQ(Pages().size(), c.pages) << c.content.size() << " bytes";
        EXPECT_EQ(Footers().size(), c.pages);
    }
}

// Each page's text calls in order: the header first, the footer last.
std::vector<std::vector<DeviceCall>> AllTextByPage()
{
    // Unlike Pages(), this keeps header and footer and does not look at y, so it also works when
    // the font height moves the footer. The last entry holds what follows the last page end.
    std::vector<std::vector<DeviceCall>> pages(1);
    for (const auto& c : recorder.calls) {
        if (c.kind == DeviceCall::NewFrame)
            pages.emplace_back();
        else if (c.kind == DeviceCall::Text || c.kind == DeviceCall::TabbedText)
            pages.back().push_back(c);
    }
    return pages;
}

// Checks the geometry on the first page, which 300 lines fill in each case. The first text line
// starts one line height above the top margin, but no higher than the bottom of the header: with a
// top margin of 225, 225 - 50 = 175 would overlap it, so the line goes to 150 + 50 = 200.
TEST_F(TextFile, NoLineIsDrawnOverAnotherOrOffThePrintableArea)
{
    struct {
        const char* what;
        int top, bottom, lineHeight;
        int firstY, lines;  // the first text line's top, and lines on a full page
    } cases[] = {
        {"start margins", 300, 300, 50, 250, 49},
        {"top .75: the header would be covered", 225, 300, 50, 200, 50},
        {".5 top and bottom", 150, 150, 50, 200, 53},
        {"no margins: the first line would be above the page", 0, 0, 50, 200, 53},
        {"an 18-point font", 300, 300, 75, 225, 33},
        {"a font taller than half an inch: the footer moves up", 300, 300, 160, 310, 15},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.Install();
        layout.nTopMargin = c.top;
        layout.nBottomMargin = c.bottom;
        layout.nLineHeight = c.lineHeight;
        ASSERT_EQ(Print(Write("many.txt", Lines(300))), 1);
        auto pages = AllTextByPage();
        ASSERT_GE(pages.size(), 2u);
        const auto& page = pages[0];
        ASSERT_GE(page.size(), 3u);
        const DeviceCall& header = page.front();
        const DeviceCall& footer = page.back();
        EXPECT_EQ(header.y, 150);
        EXPECT_GE(header.y, 0);
        // The whole footer has to fit, not just its top: at a height of 160 it can start no lower
        // than 3000 - 160 = 2840.
        EXPECT_LE(footer.y + c.lineHeight, layout.nVertRes);
        EXPECT_EQ(page[1].y, c.firstY);
        // Header and footer are the two calls taken off. Without margins, 53 lines from 200 end at
        // 200 + 53 * 50 = 2850, where the footer starts.
        EXPECT_EQ((int)page.size() - 2, c.lines);
        // The lowest y that is still free. It moves down by one line height for each line, and
        // after the loop it must not have passed the top of the footer.
        int above = header.y + c.lineHeight;
        for (size_t i = 1; i + 1 < page.size(); i++) {
            EXPECT_GE(page[i].y, above) << page[i].text;
            above = page[i].y + c.lineHeight;
        }
        EXPECT_LE(above, footer.y);
        // nothing is painted behind text: a run's box would erase its neighbours' ink
        for (auto& p : pages)
            for (auto& call : p)
                EXPECT_EQ(call.bkMode, TRANSPARENT) << call.text;
    }
    layout.nTopMargin = 300;
    layout.nBottomMargin = 300;
    layout.nLineHeight = 50;
}

TEST_F(TextFile, APageWithoutRoomForALineEndsThePrint)
{
    // margins checked against a taller page than this one
    layout.nTopMargin = 2900;
    layout.nBottomMargin = 0;
    EXPECT_EQ(Print(Write("three.txt", Lines(3))), 0);
    EXPECT_EQ(recorder.Count(DeviceCall::NewFrame), 0);
    EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 0);
    // The document is dropped instead of ended, and the user gets one message for it.
    EXPECT_EQ(recorder.Count(DeviceCall::AbortDoc), 1);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].number, 3070u);
    // an empty file needs no room: its one page has the header and the footer
    recorder.Install();
    EXPECT_EQ(Print(Write("empty.txt", "")), 1);
    EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 1);
    layout.nTopMargin = 300;
    layout.nBottomMargin = 300;
}

TEST_F(TextFile, TextModeAndLineEnds)
{
    // The NUL is added as a single character because a literal converted to a string would stop at
    // it. "after" is a literal of its own because its first letters are hex digits and would be
    // read as part of \x1a. In the printed text, a carriage return or a NUL hides the rest of its
    // line, and \x1a ends the file.
    std::string content = std::string("one\r\ntwo\rhidden\nthree") + '\0' + "gone\n\nform\ffeed\nfour\x1a" + "after\n";
    ASSERT_EQ(Print(Write("modes.txt", content)), 1);
    auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> texts;
    std::vector<int> ys;
    for (auto& c : pages[0]) {
        texts.push_back(c.text);
        ys.push_back(c.y);
    }
    // the empty line draws nothing but takes its line
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three", "form\ffeed", "four"}));
    // The gap between 350 and 450 is the empty line at 400.
    EXPECT_EQ(ys, (std::vector<int>{250, 300, 350, 450, 500}));
}

// 1200 = 511 + 511 + 178. Each piece takes a line of its own, and the text after the line feed
// starts on a new one.
TEST_F(TextFile, LongLinesArePrintedIn511CharacterPieces)
{
    std::string line(1200, 'w');
    ASSERT_EQ(Print(Write("long.txt", line + "\nnext\n")), 1);
    auto page = Pages().at(0);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0].text.size(), 511u);
    EXPECT_EQ(page[1].text.size(), 511u);
    EXPECT_EQ(page[2].text.size(), 178u);
    EXPECT_EQ(page[3].text, "next");
}

// A cut at 511 bytes would fall inside the 256th two-byte character, so the first piece stops at
// 510 bytes, which is 255 characters, and the other 90 bytes follow.
TEST_F(TextFile, LongUtf8LinesArePrintedInPiecesOfWholeCharacters)
{
    std::string line;
    for (int i = 0; i < 300; i++)
        line += "\xC2\xA9";  // 600 bytes
    ASSERT_EQ(Print(Write("copyright.txt", line + "\n")), 1);
    auto page = Pages().at(0);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].text.size(), 510u);
    EXPECT_EQ(page[0].text + page[1].text, line);
    EXPECT_EQ(page[1].text.substr(0, 2), "\xC2\xA9");
}

TEST_F(TextFile, TabsExpandFromTheLeftMarginOrAreDrawnAsCharacters)
{
    ASSERT_EQ(Print(Write("tabs.txt", "a\tb\n")), 1);
    auto expanded = Pages().at(0).at(0);
    EXPECT_EQ(expanded.kind, DeviceCall::TabbedText);
    // A single stop of 200 is passed, measured from the left margin at 225 and not from the edge
    // of the page.
    EXPECT_EQ(expanded.tabs, 1);
    EXPECT_EQ(expanded.tabStop, 200);
    EXPECT_EQ(expanded.tabOrigin, 225);

    recorder.Install();
    pageFormat.bExpandTabs = 0;
    ASSERT_EQ(Print(Write("tabs.txt", "a\tb\n")), 1);
    auto plain = Pages().at(0).at(0);
    EXPECT_EQ(plain.kind, DeviceCall::Text);
    EXPECT_EQ(plain.text, "a\tb");

    // a stop of 0 or less leaves the spacing to the device
    recorder.Install();
    pageFormat.bExpandTabs = 1;
    layout.nTabStop = 0;
    ASSERT_EQ(Print(Write("tabs.txt", "a\tb\n")), 1);
    EXPECT_EQ(Pages().at(0).at(0).tabs, 0);
}

TEST_F(TextFile, PrinterErrorsOfAPageEndAreReported)
{
    struct {
        int status;
        unsigned message;
    } cases[] = {
        {SP_ERROR, 3062}, {SP_APPABORT, 3063}, {SP_USERABORT, 3064},
        {SP_OUTOFDISK, 3065}, {SP_OUTOFMEMORY, 3066}, {-7, 3067},
    };
    // 100 lines need three pages, so the second page end comes in the middle of the document.
    std::string path = Write("err.txt", Lines(100));
    for (auto& c : cases) {
        recorder.Install();
        // The failed print leaves its status in the job, as checked below, so it is cleared before
        // the next case.
        printJob.nStatus = 0;
        // The first page end succeeds and the second returns the error. That gives two NewFrame
        // calls and no EndDoc, because nothing may follow a failed page. The -7 has no named
        // status and gets the general message 3067.
        recorder.newFrameResults = {1, c.status};
        EXPECT_EQ(Print(path), 0);
        EXPECT_EQ(printJob.nStatus, c.status);
        ASSERT_EQ(recorder.messages.size(), 1u) << c.status;
        EXPECT_EQ(recorder.messages[0].number, c.message);
        EXPECT_EQ(recorder.messages[0].argument, path);
        EXPECT_EQ(recorder.Count(DeviceCall::NewFrame), 2);
        EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 0);
    }
}

// An abort is not an error here: the print still returns 1, the document is ended properly after
// its one page, and no message appears.
TEST_F(TextFile, AbortAfterAPageEndEndsTheDocumentWithoutAnotherPage)
{
    recorder.abortAfterPage = 1;
    EXPECT_EQ(Print(Write("abort.txt", Lines(100))), 1);
    EXPECT_EQ(recorder.Count(DeviceCall::NewFrame), 1);
    EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 1);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(TextFile, FilesThatCannotBeOpenedOrRead)
{
    EXPECT_EQ(Print((dir / "missing.txt").string()), 0);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].number, 3002u);
    // no page is ended and no end of document sent: the started document is dropped, so that
    // the printer takes the next one
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, DeviceCall::AbortDoc);

    // a directory opens but cannot be read: not an empty file printed as a success
    recorder.Install();
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(Print((dir / "folder").string()), 0);
    ASSERT_FALSE(recorder.messages.empty());
    // Either message is accepted, depending on where the failure shows: more than one device call
    // means that output had begun before the read failed (3003), a lone AbortDoc means that the
    // open failed (3002).
    EXPECT_EQ(recorder.messages.back().number, recorder.calls.size() > 1 ? 3003u : 3002u);
    EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 0);
}

TEST_F(TextFile, PageNumbersStartAtOneForEveryFile)
{
    std::string path = Write("two.txt", Lines(60));
    // No new recording between the two prints, so the footers of both files stand in one list and
    // a page counter carried over would show as "Page 3".
    ASSERT_EQ(Print(path), 1);
    ASSERT_EQ(Print(path), 1);
    EXPECT_EQ(Footers(), (std::vector<std::string>{"Page 1", "Page 2", "Page 1", "Page 2"}));
}

TEST(PrintErrorMessage, EveryStatusHasItsMessage)
{
    EXPECT_EQ(PRINTERRORMESSAGE(SP_ERROR), 3062u);
    EXPECT_EQ(PRINTERRORMESSAGE(SP_OUTOFMEMORY), 3066u);
    // A status without a message of its own falls to the general one.
    EXPECT_EQ(PRINTERRORMESSAGE(-100), 3067u);
}

}  // namespace
