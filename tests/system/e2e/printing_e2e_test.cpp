// Printing end to end: Ok and All to the PDF printer, printer errors through the recording printer.
#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

// Gives n lines counted from 1, each ended by a newline, so NumberedLines(3, "beta") is "beta 1",
// "beta 2" and "beta 3". The number shows which line of a file reached the paper, and a word of
// its own tells one file's output from another's.
std::string NumberedLines(int n, const std::string& word = "line")
{
    std::string s;
    for (int i = 1; i <= n; i++)
        s += word + " " + std::to_string(i) + "\n";
    return s;
}

TEST_F(Ostrel, OkPrintsTheFileAsOnePdfWithHeaderAndFooters)
{
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it. The "l" after \xb6 is no hex digit, so that one needs
    // no split.
    std::string file = WriteText("report.txt", NumberedLines(60) + "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());

    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(PdfPages(pdfs[0]), 2);
    std::string text = PdfText(pdfs[0]);
    EXPECT_NE(text.find("report.txt"), std::string::npos);
    EXPECT_NE(text.find("line 1\n"), std::string::npos);
    EXPECT_NE(text.find("line 60"), std::string::npos);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    EXPECT_NE(text.find("Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln"), std::string::npos);

    // the header's file name stands in the middle of the line, as the footer does
    std::string first = text.substr(0, text.find('\n'));
    size_t header = first.find("report.txt");
    // Finds the newline before the footer, so that the footer's position can be counted from the
    // start of its own line. If there is none, the footer is on the first line and its offset is
    // already the column.
    size_t footerLine = text.rfind('\n', text.find("Page 1"));
    size_t footer = text.find("Page 1") - (footerLine == std::string::npos ? 0 : footerLine + 1);
    ASSERT_NE(header, std::string::npos);
    EXPECT_GT(header, 0u);
    // Compares the middles of the two texts in columns: "report.txt" has 10 characters, so its
    // middle is 5 past its start, and "Page 1" has 6, so 3. Two columns of slack allow for the
    // rounding of the text layout.
    EXPECT_NEAR((double)header + 5, (double)footer + 3, 2.0);

    auto jobs = EventsOf(events, "printjob");
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().get("document").as_string(), file);

    // Ok leaves the queue as it was
    EXPECT_EQ(Text(2079), "1");
    EXPECT_EQ(Text(2000), file);
}

TEST_F(Ostrel, AllPrintsEveryQueuedFileAsItsOwnDocument)
{
    std::string a = WriteText("a.txt", NumberedLines(3, "alpha"));
    std::string b = WriteText("b.txt", NumberedLines(3, "beta"));
    std::string c = WriteText("c.txt", NumberedLines(3, "gamma"));
    ASSERT_NO_FATAL_FAILURE(Launch({a}));
    // The first copy has to be up before this, since a later start only hands its file over. The
    // order of the hand-offs is the order of the queue, which the document list at the end relies
    // on.
    ASSERT_EQ(HandOff({b}), 0);
    ASSERT_EQ(HandOff({c}), 0);
    app->Click(dlg, 8);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());

    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 3u);
    std::string all;
    // Printed() sorts by path and not by time of printing, so the texts are joined and searched as
    // a whole. The order of printing is checked from the events instead.
    for (auto& p : pdfs) {
        EXPECT_EQ(PdfPages(p), 1);
        all += PdfText(p);
    }
    for (const char* word : {"alpha 3", "beta 3", "gamma 3"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    EXPECT_EQ(EventsOf(events, "beep").size(), 1u);  // the queue has run out
    EXPECT_EQ(Text(2079), "0");
    EXPECT_EQ(Text(2000), "");
    EXPECT_TRUE(Enabled(1));

    std::vector<std::string> documents;
    // Events still in the "spooling" state are left out, so that a document isn't listed again for
    // its progress.
    for (auto& j : EventsOf(events, "printjob"))
        if (j.get("status").as_string() != "spooling")
            documents.push_back(j.get("document").as_string());
    EXPECT_EQ(documents, (std::vector<std::string>{a, b, c}));
}

TEST_F(Ostrel, AbortDuringTheSecondFileKeepsItAndTheRestQueued)
{
    std::string a = WriteText("a.txt", NumberedLines(3, "alpha"));
    // Long enough that the job is still running when the loop below finds its progress dialog; a
    // short file could be finished between two looks.
    std::string b = WriteText("b.txt", NumberedLines(40000, "beta"));
    std::string c = WriteText("c.txt", NumberedLines(3, "gamma"));
    ASSERT_NO_FATAL_FAILURE(Launch({a}));
    ASSERT_EQ(HandOff({b}), 0);
    ASSERT_EQ(HandOff({c}), 0);
    app->Click(dlg, 8);

    // the progress dialog answers between pages; abort once it shows the second file
    bool aborted = false;
    // The dialog may be missing, or still name the first file, at any given look, so the loop
    // keeps asking, up to 500 times. Escape is sent only when the text is b's path; an earlier one
    // would cancel a and change both the queue and the count of delivered files.
    for (int tries = 0; tries < 500 && !aborted; tries++) {
        int progress = app->FindWindowByTitle("Print File in Progress");
        if (progress && app->Control(progress, 2000).get("text").as_string() == b) {
            ExpectPointerOn(progress, 3);
            aborted = app->Key("esc");
        }
    }
    ASSERT_TRUE(aborted);
    // the abort procedure stops the page end, so the system reports the abort as its result
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"User aborted printing " + b, "Cannot print " + b}));
    EXPECT_EQ(app->FindWindowByTitle("Print File in Progress"), 0);
    // The first file was done and has left the queue, while the aborted one stays at its head.
    EXPECT_EQ(Items(2000), (std::vector<std::string>{b, c}));
    EXPECT_EQ(Text(2000), b);
    EXPECT_EQ(Printed().size(), 1u);  // the cancelled document is not delivered
}

TEST_F(Ostrel, PlainTextPrinterGetsThePagesAsText)
{
    std::string file = WriteText("notes.txt", NumberedLines(70, "note"));
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    // Moves one entry down from the default PDF printer, without going to the top of the list
    // first. The check of 8047 stops the test if the selection landed elsewhere.
    app->Key("alt+n");
    app->Key("down");  // Text Printer
    app->WaitIdle();
    ASSERT_EQ(Text(8047), "Text Printer");
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto out = Printed();
    ASSERT_EQ(out.size(), 1u);
    std::ifstream in(out[0], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("notes.txt"), std::string::npos);
    EXPECT_NE(text.find("note 70"), std::string::npos);
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    EXPECT_NE(text.find('\f'), std::string::npos);  // pages end with form feeds
}

TEST_F(Ostrel, MissingFileIsReported)
{
    // Only the path is made and nothing is written there. The start still succeeds, and the file
    // is missed only when printing begins.
    std::string file = (dir / "nothere.txt").string();
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events),
              (std::vector<std::string>{"Can't open the file " + file, "Cannot print " + file}));
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(Enabled(1));  // the main dialog is back
}

// One row of the table: the script handed to the recording printer through the environment, and
// the message boxes expected in order. No messages means that the job must end without a box.
struct ErrorCase {
    const char* script;
    std::vector<std::string> messages;  // %s stands for the file
};

class PrinterErrors : public Ostrel, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PrinterErrors, EachIsReportedWithItsMessage)
{
    // The recorder is made the default device, so no printer has to be picked in the dialog. Its
    // entry goes in just before [PrinterPorts], which makes it the last line of [devices]; its
    // port REC: is already in the profile.
    std::string profile = Profile(Out(), "Recorder,RECORD,REC:");
    profile.insert(profile.find("[PrinterPorts]"), "Recorder=RECORD,REC:\n");
    WriteProfile(profile);
    std::string file = WriteText("job.txt", NumberedLines(120));
    ASSERT_NO_FATAL_FAILURE(Launch({file}, {{"OST_RECORD_SCRIPT", GetParam().script}, {"OST_RECORD_LOG", (dir / "record.log").string()}}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    std::vector<std::string> expected;
    // Each message is copied, as the parameter is const and the path is known only now. Just the
    // first %s is replaced, and a row's message holds no more than one.
    for (auto m : GetParam().messages) {
        size_t at = m.find("%s");
        if (at != std::string::npos)
            m.replace(at, 2, file);
        expected.push_back(m);
    }
    // The whole list is compared, so a box too many, one missing or two in the wrong order fails
    // as well as a wrong text.
    EXPECT_EQ(AnswerBoxes(events), expected);
    EXPECT_EQ(app->FindWindowByTitle("Print File in Progress"), 0);
    EXPECT_TRUE(Enabled(1));
}

// The codes -1 to -5 each have their own message, and -9 stands for a code without one. A failed
// start of the document has no cause to name, so the same general message comes twice.
INSTANTIATE_TEST_SUITE_P(
    Table, PrinterErrors,
    ::testing::Values(
        ErrorCase{"newframe=2:-1", {"General error printing %s", "Cannot print %s"}},
        ErrorCase{"newframe=1:-2", {"User aborted printing %s", "Cannot print %s"}},
        ErrorCase{"newframe=2:-3", {"User aborted printing %s through Print Manager", "Cannot print %s"}},
        ErrorCase{"newframe=1:-4", {"Not enough disk space for spooling %s", "Cannot print %s"}},
        ErrorCase{"newframe=1:-5", {"Not enough memory to spool %s", "Cannot print %s"}},
        ErrorCase{"newframe=1:-9", {"Unknown error printing %s", "Cannot print %s"}},
        ErrorCase{"startdoc=fail", {"Cannot print %s", "Cannot print %s"}},
        ErrorCase{"", {}}));

}  // namespace
}  // namespace e2e
