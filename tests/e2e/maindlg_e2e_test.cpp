// The main dialog end to end: queue, hand-offs from later starts, printers, About, closing.
#include "tests/e2e/ostrel.h"

namespace e2e {
namespace {

// Starts the program through the fixture, drives its main dialog by clicks and keys, and reads the
// controls, message boxes and events back. Launch sets app and dlg, which the later steps of a
// test work on. Input is followed by WaitIdle, or by waiting for a window, a box or the program's
// end, before its effect is read. Control 2000 holds the queue, 2079 its number of entries and
// 2078 the position of the current one, counted from 1 and 0 when the queue is empty.
TEST_F(Ostrel, StartsWithTheCommandLineFileAndTheDefaultPrinter)
{
    ASSERT_NO_FATAL_FAILURE(Launch({"letter.txt"}));
    EXPECT_EQ(Text(2000), "letter.txt");
    EXPECT_EQ(Text(2078), "1");
    EXPECT_EQ(Text(2079), "1");
    EXPECT_TRUE(Enabled(5));
    // Control 8 needs more than one entry: it is disabled here with one and enabled in the
    // hand-off test with four.
    EXPECT_FALSE(Enabled(8));

    EXPECT_EQ(Text(8047), "PDF Printer");
    EXPECT_EQ(Text(8002), "PDF");
    EXPECT_EQ(Text(8048), "PDF:");
    EXPECT_EQ(Text(8004), "Active");
    EXPECT_EQ(Text(8003), "3");
    EXPECT_TRUE(Enabled(8020));
    EXPECT_NE(Text(8006), "Unknown");
    EXPECT_FALSE(Text(8006).empty());

    EXPECT_EQ(Items(8005), (std::vector<std::string>{"Image Printer", "PDF Printer", "Text Printer"}));
    // The selection counts from 0, so 1 is "PDF Printer", the second of the three items.
    EXPECT_EQ(app->Control(dlg, 8005).get("cursel").as_int(), 1);

    // the dialog is centred on the screen with the pointer on Ok
    ExpectCentred(dlg);
    ExpectPointerOn(dlg, 1);

    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

TEST_F(Ostrel, EmptyQueueRefusesToPrint)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(Text(2000), "");
    EXPECT_EQ(Text(2078), "0");
    EXPECT_EQ(Text(2079), "0");
    EXPECT_FALSE(Enabled(5));
    EXPECT_FALSE(Enabled(8));

    app->Click(dlg, 1);
    std::vector<json::Value> events;
    auto texts = AnswerBoxes(events);
    EXPECT_EQ(texts, (std::vector<std::string>{"No file to print"}));
    auto boxes = EventsOf(events, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].get("title").as_string(), "Print File");
    // The mask keeps the icon bits of the style, and 0x30 is the exclamation icon; the buttons, in
    // the low four bits, are not compared.
    EXPECT_EQ(boxes[0].get("style").as_int() & 0xF0, 0x30);
    EXPECT_EQ(EventsOf(events, "beep").size(), 1u);
    EXPECT_TRUE(Printed().empty());

    app->Key("esc");
    EXPECT_EQ(app->Wait(), 0);
}

TEST_F(Ostrel, LaterStartsHandTheirCommandLineOver)
{
    ASSERT_NO_FATAL_FAILURE(Launch({"letter.txt"}));
    EXPECT_EQ(HandOff({"report.txt"}), 0);
    // Two arguments make one entry, joined by a space, since a whole command line is handed over;
    // the empty command line below still adds an entry of its own.
    EXPECT_EQ(HandOff({"a.txt", "b.txt"}), 0);
    EXPECT_EQ(HandOff({}), 0);
    EXPECT_EQ(Items(2000), (std::vector<std::string>{"letter.txt", "report.txt", "a.txt b.txt", ""}));
    EXPECT_EQ(Text(2079), "4");
    EXPECT_EQ(Text(2078), "1");
    EXPECT_EQ(Text(2000), "letter.txt");
    EXPECT_TRUE(Enabled(8));

    // only the first copy ever had a window
    int shown = 0;
    json::Value windows = app->Windows();
    for (auto& w : windows.items())
        shown += w.get("title").as_string() == "Print File" && w.get("visible").as_bool();
    EXPECT_EQ(shown, 1);

    // a name that would not fit is refused, not cut
    std::string longName(200, 'x');
    // The sender ends with 0 for a refused name too, and before the box is answered, so the
    // refusal shows only in the unchanged count and in the first copy's box.
    EXPECT_EQ(HandOff({longName}), 0);
    EXPECT_EQ(Text(2079), "4");
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"File name too long"}));

    // Ignore drops the current entry; the one that followed becomes current
    app->Click(dlg, 5);
    app->WaitIdle();
    // Position 1 stays current while the entries move up, so the count falls from 4 to 3 and the
    // position does not change.
    EXPECT_EQ(Text(2000), "report.txt");
    EXPECT_EQ(Text(2079), "3");
    EXPECT_EQ(Text(2078), "1");

    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

TEST_F(Ostrel, ACommandLineThatDoesNotFitIsRefused)
{
    // Started without Launch, because the box has to be answered before the dialog is waited for;
    // dlg is therefore set by hand below.
    app = Program::Start("win", {"ostrel", std::string(200, 'y')}, Env());
    ASSERT_TRUE(app->connected()) << app->error();
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"File name too long"}));
    EXPECT_EQ(EventsOf(events, "beep").size(), 1u);
    dlg = app->WaitWindow("Print File");
    ASSERT_NE(dlg, 0);
    app->WaitIdle();
    EXPECT_EQ(Text(2079), "0");
    EXPECT_EQ(Text(2000), "");
}

TEST_F(Ostrel, IgnoreOnTheOnlyEntryEmptiesTheQueue)
{
    ASSERT_NO_FATAL_FAILURE(Launch({"only.txt"}));
    app->Click(dlg, 5);
    app->WaitIdle();
    EXPECT_EQ(Text(2000), "");
    EXPECT_EQ(Text(2079), "0");
    EXPECT_EQ(Text(2078), "0");
    EXPECT_FALSE(Enabled(5));
    EXPECT_FALSE(Enabled(8));
}

TEST_F(Ostrel, PickingPrintersAndGoingBackToTheDefault)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Alt+N puts the keyboard in the printer list. From the default at index 1, one step down
    // reaches index 2, and two steps up from there reach index 0.
    app->Key("alt+n");
    app->Key("down");  // Text Printer
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "Text Printer");
    EXPECT_EQ(Text(8002), "TTY");
    EXPECT_EQ(Text(8003), "2");
    EXPECT_TRUE(Enabled(8020));

    app->Key("up");
    app->Key("up");  // Image Printer
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "Image Printer");
    EXPECT_EQ(Text(8003), "1");
    EXPECT_FALSE(Enabled(8020));

    app->Key("alt+d");
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "PDF Printer");
    EXPECT_EQ(Text(8003), "3");
    EXPECT_EQ(app->Control(dlg, 8005).get("cursel").as_int(), 1);
}

TEST_F(Ostrel, FirstPickOpensThePickedPrinterWhenTheDefaultIsNotListed)
{
    // The profile has to be written before the program starts. Its default printer is shown by
    // name although the list has no such item, hence the selection of -1.
    WriteProfile(Profile(Out(), "Hidden PDF,PDF,PDF:"));
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(Text(8047), "Hidden PDF");
    EXPECT_EQ(app->Control(dlg, 8005).get("cursel").as_int(), -1);
    app->Key("alt+n");
    // With nothing selected, the first step down lands on index 0, not on index 1.
    app->Key("down");
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "Image Printer");
}

TEST_F(Ostrel, AboutOpensCentredWithThePointerOnContinue)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Click(dlg, 5081);
    int about = app->WaitWindow("About Corvane's Print File");
    ASSERT_NE(about, 0);
    app->WaitIdle();
    ExpectPointerOn(about, 2);
    ExpectCentred(about);
    app->Key("enter");
    app->WaitIdle();
    EXPECT_EQ(app->FindWindowByTitle("About Corvane's Print File"), 0);
    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

TEST_F(Ostrel, ControlPanelIsStarted)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Click(dlg, 5011);
    app->WaitIdle();
    auto started = EventsOf(TakeEvents(), "exec");
    // Stops the test here if nothing was started, as the next line reads the first event.
    ASSERT_FALSE(started.empty());
    EXPECT_NE(started[0].dump().find("control.exe"), std::string::npos);
}

TEST_F(Ostrel, CloseFromTheSystemMenuEnds)
{
    ASSERT_NO_FATAL_FAILURE(Launch({"letter.txt"}));
    app->Key("alt+f4");
    EXPECT_EQ(app->Wait(), 0);
}

}  // namespace
}  // namespace e2e
