// The main dialog end to end: queue, hand-offs from later starts, printers, About, closing.
#include <algorithm>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

TEST_F(Ostrel, StartsWithTheCommandLineFileAndTheDefaultPrinter)
{
    // A fatal assertion inside a helper returns only from that helper; the wrapper stops the test
    // too, so nothing below runs after a failed launch.
    ASSERT_NO_FATAL_FAILURE(Launch({"letter.txt"}));
    EXPECT_EQ(Text(2000), "letter.txt");
    // 2079 follows the number of queued names, while 2078 reads 1 in these tests when something is
    // queued and 0 when nothing is.
    EXPECT_EQ(Text(2078), "1");
    EXPECT_EQ(Text(2079), "1");
    EXPECT_TRUE(Enabled(5));
    EXPECT_FALSE(Enabled(8));

    EXPECT_EQ(Text(8047), "PDF Printer");
    EXPECT_EQ(Text(8002), "PDF");
    EXPECT_EQ(Text(8048), "PDF:");
    EXPECT_EQ(Text(8004), "Active");
    // This is not the place in the list: PDF Printer is at index 1 and shows 3, Image Printer is
    // at 0 and shows 1.
    EXPECT_EQ(Text(8003), "3");
    EXPECT_TRUE(Enabled(8020));
    // "Unknown" is what shows without a printer, so the check asks for some real face without
    // fixing which one.
    EXPECT_NE(Text(8006), "Unknown");
    EXPECT_FALSE(Text(8006).empty());

    // The order counts as well as the names: the tests that pick with the arrow keys rely on
    // Image, PDF, Text.
    EXPECT_EQ(Items(8005), (std::vector<std::string>{"Image Printer", "PDF Printer", "Text Printer"}));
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
    // AnswerBoxes returns the texts of the boxes and leaves the events in the vector, where the
    // title, style and beep checks find them.
    std::vector<json::Value> events;
    auto texts = AnswerBoxes(events);
    EXPECT_EQ(texts, (std::vector<std::string>{"No file to print"}));
    auto boxes = EventsOf(events, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].get("title").as_string(), "Print File");
    // 0xF0 masks the icon bits of a Win32 message box style and 0x30 is the exclamation icon; the
    // button bits are left unchecked.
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
    EXPECT_EQ(HandOff({"a.txt", "b.txt"}), 0);
    EXPECT_EQ(HandOff({}), 0);
    EXPECT_EQ(HandOff({"/abs/c.txt"}), 0);
    // the first copy's own name stays as given; handed-over ones come absolute, an empty one empty
    std::string cwd = fs::current_path().string();
    // One start makes one entry, even with two arguments: they are joined with a blank, and the
    // directory goes in front of the first only. The list keeps the order of arrival.
    EXPECT_EQ(Items(2000), (std::vector<std::string>{"letter.txt", cwd + "/report.txt", cwd + "/a.txt b.txt", "",
                                                     "/abs/c.txt"}));
    EXPECT_EQ(Text(2079), "5");
    EXPECT_EQ(Text(2078), "1");
    EXPECT_EQ(Text(2000), "letter.txt");
    EXPECT_TRUE(Enabled(8));

    // only the first copy ever had a window
    int shown = 0;
    json::Value windows = app->Windows();
    // The condition is a bool added to the count as 0 or 1, so a second visible window of that
    // title would make it 2.
    for (auto& w : windows.items())
        shown += w.get("title").as_string() == "Print File" && w.get("visible").as_bool();
    EXPECT_EQ(shown, 1);

    // a name that would not fit is refused, not cut
    std::string longName(200, 'x');
    // The refused start still returns 0; the refusal shows in the box and in the count, which
    // stays at 5.
    EXPECT_EQ(HandOff({longName}), 0);
    EXPECT_EQ(Text(2079), "5");
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"File name too long"}));

    // Ignore drops the current entry; the one that followed becomes current
    app->Click(dlg, 5);
    app->WaitIdle();
    EXPECT_EQ(Text(2000), cwd + "/report.txt");
    EXPECT_EQ(Text(2079), "4");
    // The position stays at 1 because the next entry moves up into the place of the dropped one.
    EXPECT_EQ(Text(2078), "1");

    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

// Runs in another current directory while it lives, as a start from another shell would.
class InDirectory {
public:
    // old_ is initialised before the body changes the directory, so it holds the one to go back
    // to. The current directory belongs to the whole process, and programs started meanwhile
    // inherit it.
    explicit InDirectory(const fs::path& d) : old_(fs::current_path()) { fs::current_path(d); }
    // This also runs when an ASSERT in the block returns early, so the tests that follow do not
    // start in the wrong directory.
    ~InDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST_F(Ostrel, AHandOffFromAnotherDirectoryPrintsTheFile)
{
    // The first copy has to start before the directory changes; otherwise both copies would share
    // one and the bare name would be found either way.
    ASSERT_NO_FATAL_FAILURE(Launch());
    fs::create_directory(dir / "elsewhere");
    WriteText("elsewhere/note.txt", "written elsewhere\n");
    WriteText("note.txt", "the first copy's own\n");  // what the bare name would open there
    {
        InDirectory in(dir / "elsewhere");
        ASSERT_EQ(HandOff({"note.txt"}), 0);
    }
    EXPECT_EQ(Items(2000), (std::vector<std::string>{(dir / "elsewhere/note.txt").string()}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(PdfText(pdfs[0]).find("written elsewhere"), std::string::npos);

    // a short name in a deep directory: too long once absolute, refused, and nothing queued
    fs::path deep = dir / std::string(60, 'd') / std::string(60, 'e');
    fs::create_directories(deep);
    // The two long folders and the file name add 61 + 61 + 9 = 131 characters to dir, so dir needs
    // at least 19 to get past 149. The assertion stops the test where that does not hold.
    ASSERT_GT((deep / "note.txt").string().size(), 149u);
    {
        InDirectory in(deep);
        ASSERT_EQ(HandOff({"note.txt"}), 0);
    }
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"File name too long"}));
    // The one entry is the file printed above, which stays queued after printing.
    EXPECT_EQ(Text(2079), "1");
}

TEST_F(Ostrel, ACommandLineThatDoesNotFitIsRefused)
{
    // Started without Launch because a box comes up first: it is answered, and then the main
    // dialog is awaited and dlg set by hand.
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
    // Unlike Ignore with entries left, there is nothing to move up, so the position drops to 0 and
    // both buttons go off.
    EXPECT_EQ(Text(2078), "0");
    EXPECT_FALSE(Enabled(5));
    EXPECT_FALSE(Enabled(8));
}

TEST_F(Ostrel, PickingPrintersAndGoingBackToTheDefault)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Key("alt+n");
    app->Key("down");  // Text Printer
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "Text Printer");
    EXPECT_EQ(Text(8002), "TTY");
    EXPECT_EQ(Text(8003), "2");
    EXPECT_TRUE(Enabled(8020));

    // The list goes from index 2 over PDF Printer to 0; the checks wait until both keys are
    // handled.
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
    // The second argument is the default device as name, driver and port. This name is missing
    // from the list, yet the printer is opened, with -1 for no highlight.
    WriteProfile(Profile(Out(), "Hidden PDF,PDF,PDF:"));
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(Text(8047), "Hidden PDF");
    EXPECT_EQ(app->Control(dlg, 8005).get("cursel").as_int(), -1);
    app->Key("alt+n");
    // With nothing highlighted, Down lands on the first entry rather than the second.
    app->Key("down");
    app->WaitIdle();
    EXPECT_EQ(Text(8047), "Image Printer");
}

TEST_F(Ostrel, WithoutADefaultPrinterNothingIsHighlighted)
{
    // Neither value can be split at commas into a name, a driver and a port.
    for (const char* device : {"", "No commas here"}) {
        SCOPED_TRACE(device);
        WriteProfile(Profile(Out(), device));
        ASSERT_NO_FATAL_FAILURE(Launch());
        EXPECT_EQ(app->Control(dlg, 8005).get("cursel").as_int(), -1);
        app->Click(dlg, 8021);  // Default finds none either
        app->WaitIdle();
        EXPECT_EQ(app->Control(dlg, 8005).get("cursel").as_int(), -1);
        // so the first entry is there to be picked, and the pick opens it
        app->Key("alt+n");
        app->Key("home");
        app->WaitIdle();
        EXPECT_EQ(Text(8047), "Image Printer");
        EXPECT_EQ(Text(8002), "PNGPRN");
        app->Click(dlg, 2);
        EXPECT_EQ(app->Wait(), 0);
        // Each round needs its own first copy: one still running would take the next start as a
        // hand-off and keep the old profile.
        app.reset();
    }
}

TEST_F(Ostrel, OnlyPrinterNamesThatFitWholeAreListed)
{
    // The names of [devices] are read into 4096 bytes: 31-character names take 32 bytes each.
    auto name = [](int i, size_t length) {
        // The number starts at 1000 to keep four digits, so the prefix has 13 characters and a
        // length of 31 adds 18. A length below 13 would wrap around, as the subtraction is
        // unsigned.
        std::string n = "Printer " + std::to_string(1000 + i) + " ";
        return n + std::string(length - n.size(), 'n');
    };
    // The list of names closes with one more zero byte. The first 127 names take 127 * 32 = 4064
    // bytes and leave 32. A name of 31 with its zero fills those and leaves no byte for the
    // closing one, so it is cut; a name of 29 ends at 4094 and fits.
    struct Case {
        const char* what;
        int names;
        size_t lastLength;  // of the 128th name
        size_t listed;
    } cases[] = {
        {"the 128th name is cut", 130, 31, 127},
        {"the 128th name ends where the room ends", 130, 29, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string profile = "[windows]\ndevice=Printer 1000 nnnnnnnnnnnnnnnnnnnnnn,PDF,PDF:\n[devices]\n";
        std::vector<std::string> names;
        for (int i = 0; i < c.names; i++) {
            // The index counts from 0, so 127 is the 128th name.
            names.push_back(name(i, i == 127 ? c.lastLength : 31));
            profile += names.back() + "=PDF,PDF:\n";
        }
        WriteProfile(profile + "[ports]\nPDF:=dir:" + Out() + "\n");
        ASSERT_NO_FATAL_FAILURE(Launch());
        std::vector<std::string> listed = Items(8005);
        EXPECT_EQ(listed.size(), c.listed);
        // The count alone would not show a clipped name; comparing with the full names does.
        for (auto& l : listed)
            EXPECT_NE(std::find(names.begin(), names.end(), l), names.end()) << "not a printer: " << l;
        // the last one listed is a printer like the others
        app->Key("alt+n");
        app->Key("end");
        app->WaitIdle();
        EXPECT_EQ(Text(8047), names[c.listed - 1]);
        EXPECT_EQ(Text(8002), "PDF");
        app->Click(dlg, 2);
        EXPECT_EQ(app->Wait(), 0);
        app.reset();
    }
}

TEST_F(Ostrel, ADriverNameTooLongToLoadCannotBeSetUp)
{
    // A driver of that name exists in the system folder, so only the program's own limit refuses it.
    fs::path system = dir / "system";
    fs::create_directory(system);
    // Building a std::string from a null pointer is undefined, so a missing variable has to stop
    // the test here.
    ASSERT_NE(getenv("OST_BIN_DIR"), nullptr);
    std::string bin = getenv("OST_BIN_DIR");
    // With ".DRV" added the names come to 31 and 32 characters, one on each side of the limit.
    struct Case {
        std::string driver;
        bool loaded;
    } cases[] = {
        {std::string(27, 'P'), true},
        {std::string(28, 'P'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver.size());
        fs::copy_file(bin + "/PDF.DRV", system / (c.driver + ".DRV"), fs::copy_options::overwrite_existing);
        WriteProfile(Profile(Out(), "Long Printer," + c.driver + ",PDF:"));
        app = Program::Start("win", {"ostrel"}, Env({{"WIN_SYSTEM_DIR", system.string()}}));
        ASSERT_TRUE(app->connected()) << app->error();
        std::vector<json::Value> events;
        auto boxes = AnswerBoxes(events);  // the box comes while the main dialog is made
        dlg = app->WaitWindow("Print File");
        ASSERT_NE(dlg, 0);
        app->WaitIdle();
        // The name is shown in both cases, even when the driver is refused.
        EXPECT_EQ(Text(8047), "Long Printer");
        if (c.loaded) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Text(8003), "3");
            EXPECT_TRUE(Enabled(8020));
        } else {
            // told as for a missing driver, and Setup is off
            EXPECT_EQ(boxes, (std::vector<std::string>{"Unable to create device context for " + c.driver}));
            EXPECT_FALSE(Enabled(8020));
        }
        app->Click(dlg, 2);
        EXPECT_EQ(app->Wait(), 0);
        app.reset();
    }
}

TEST_F(Ostrel, AltSpaceOpensNoMenuOnTheAboutBox)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Counts visible windows of class #32768, the one Windows uses for menus.
    auto menus = [&]() {
        int n = 0;
        json::Value windows = app->Windows();
        for (auto& w : windows.items())
            n += w.get("class").as_string() == "#32768" && w.get("visible").as_bool();
        return n;
    };
    // the main dialog has a system menu: Alt+Space opens it
    app->Key("alt+space");
    app->WaitIdle();
    // This shows that the count does notice an open menu, which gives the zero on the About box
    // its meaning.
    EXPECT_EQ(menus(), 1);
    app->Key("esc");
    app->WaitIdle();
    ASSERT_EQ(menus(), 0);

    app->Click(dlg, 5081);
    int about = app->WaitWindow("About Corvane's Print File");
    ASSERT_NE(about, 0);
    app->WaitIdle();
    app->Key("alt+space");
    app->WaitIdle();
    EXPECT_EQ(menus(), 0);
    // and the box still answers as before
    app->Key("enter");
    app->WaitIdle();
    EXPECT_EQ(app->FindWindowByTitle("About Corvane's Print File"), 0);
}

TEST_F(Ostrel, ATypedNameTooLongIsRefusedNotCut)
{
    // a file whose whole name is the first 149 characters of what is typed
    std::string prefix = (dir / "").string();
    // Pads the folder path with f to exactly 149 characters, so the folder itself has to be
    // shorter than that.
    std::string cut = prefix + std::string(149 - prefix.size(), 'f');
    WriteText(fs::path(cut).filename().string(), "must not print\n");
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Key("alt+t");
    app->Type(cut + "g");
    app->WaitIdle();
    // The field must hold all 150 characters; if it had cut the text itself, the check at printing
    // would go untested.
    ASSERT_EQ(Text(2000), cut + "g");
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"File name too long"}));
    EXPECT_TRUE(Printed().empty());
    // A job that was begun but left no PDF would show up here.
    EXPECT_TRUE(EventsOf(events, "printjob").empty());

    // exactly 149 characters still print
    app->Key("alt+t");
    // End puts the caret behind the last character, so Backspace takes just the g, whatever alt+t
    // selected.
    app->Key("end");
    app->Key("backspace");
    app->WaitIdle();
    app->Click(dlg, 1);
    EXPECT_TRUE(AnswerBoxes(events).empty());
    EXPECT_EQ(Printed().size(), 1u);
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
    // The main dialog must take clicks again once the box is gone.
    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

TEST_F(Ostrel, ControlPanelIsStarted)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    app->Click(dlg, 5011);
    app->WaitIdle();
    auto started = EventsOf(TakeEvents(), "exec");
    ASSERT_FALSE(started.empty());
    // The whole event is searched as text, so a folder in front of the program name does not
    // matter.
    EXPECT_NE(started[0].dump().find("control.exe"), std::string::npos);
}

TEST_F(Ostrel, CloseFromTheSystemMenuEnds)
{
    ASSERT_NO_FATAL_FAILURE(Launch({"letter.txt"}));
    // The queue still holds an unprinted file; closing ends the program with 0 all the same.
    app->Key("alt+f4");
    EXPECT_EQ(app->Wait(), 0);
}

}  // namespace
}  // namespace e2e
