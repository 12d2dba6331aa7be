// control.exe end to end: printers added and made the default, bad names refused with a message,
// the decimal separator, and colours applied and kept.
#include "tests/platform/programs/control/panel.h"

namespace paneltest {
namespace {

// Drives the running program with clicks and keys, then compares what its dialogs show with what
// it wrote to WIN.INI. Each test launches the program, opens a dialog from the main window and
// works on from there, waiting for idle before it reads the file or a control. Refusals are
// checked through AnswerBoxes, which also closes the message so that the dialog can be used again,
// and then by finding the stored value or the whole file unchanged.
TEST_F(Panel, AddedPrinterIsConsistentAndCanBecomeTheDefault) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    EXPECT_EQ(Items(printers, IDC_PRINTERLIST), (std::vector<std::string>{"Draft on TXT:"}));
    EXPECT_EQ(Text(printers, IDC_DEFAULTNAME), "Draft");

    int add = Open(printers, IDC_ADD, "Add Printer");
    ASSERT_NE(add, 0);
    json::Value drivers = app->Control(add, IDC_NEWDRIVER);
    bool hasPdf = false;
    for (auto& d : drivers.get("items").items()) hasPdf = hasPdf || d.as_string() == "PDF";
    ASSERT_TRUE(hasPdf);
    // Only the drivers users have: the test drivers lie in the test tree, which is the system
    // directory here, not beside control.exe.
    for (auto& d : drivers.get("items").items())
        for (const char* test_driver : {"RECORD", "TESTPRN", "CTLSETUP", "CTLOLD"}) EXPECT_NE(d.as_string(), test_driver);
    // The test leaves driver and port as the dialog proposes them, so the PDF,PDF: entries below
    // come from these defaults.
    EXPECT_EQ(Items(add, IDC_NEWDRIVER)[static_cast<size_t>(drivers.get("cursel").as_int())], "PDF");
    EXPECT_EQ(Items(add, IDC_NEWPORT), (std::vector<std::string>{"PDF:", "TXT:"}));

    app->Click(add, IDC_NEWNAME);
    app->Type("Lab Laser");
    app->Click(add, IDOK);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    EXPECT_FALSE(Visible(add));

    // Adding writes both sections, [PrinterPorts] with the two numbers 15,45 after the port, and
    // leaves the default printer alone.
    EXPECT_EQ(Value("devices", "Lab Laser"), "PDF,PDF:");
    EXPECT_EQ(Value("PrinterPorts", "Lab Laser"), "PDF,PDF:,15,45");
    EXPECT_EQ(Value("windows", "device"), "Draft,TTY,TXT:");
    EXPECT_EQ(Items(printers, IDC_PRINTERLIST), (std::vector<std::string>{"Draft on TXT:", "Lab Laser on PDF:"}));
    // The new printer is left selected, which is why Set Default below needs no selection first.
    EXPECT_EQ(app->Control(printers, IDC_PRINTERLIST).get("cursel").as_int(), 1);

    app->Click(printers, IDC_SETDEFAULT);
    app->WaitIdle();
    EXPECT_EQ(Value("windows", "device"), "Lab Laser,PDF,PDF:");
    EXPECT_EQ(Text(printers, IDC_DEFAULTNAME), "Lab Laser");
    // A match of rfind at position 0 means the file still begins with its comment, after two
    // edits.
    EXPECT_EQ(Ini().rfind("; kept\n", 0), 0u);

    app->Key("esc");
    app->WaitIdle();
    app->Click(main, IDCANCEL);
    EXPECT_EQ(app->Wait(), 0);
}

TEST_F(Panel, BadPrinterNamesAreRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    std::string before = Ini();
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {{"Office, 2nd floor", "\",\""}, {"A=B", "\"=\""}, {"", "empty"}, {"draft", "already installed"}};
    // Each name breaks a different rule; "draft" differs from the installed "Draft" only in case
    // and still counts as taken.
    for (const Case& c : cases) {
        int add = Open(printers, IDC_ADD, "Add Printer");
        ASSERT_NE(add, 0);
        app->Click(add, IDC_NEWNAME);
        // For the empty name nothing is typed, so OK meets the field as it opened.
        if (*c.name) app->Type(c.name);
        app->Click(add, IDOK);
        auto boxes = AnswerBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
        EXPECT_TRUE(Visible(add)) << "the dialog stays open for a correction";
        // Cancelling gives the next case a new dialog, free of the refused name.
        app->Click(add, IDCANCEL);
        app->WaitIdle();
    }
    EXPECT_EQ(Ini(), before);
}

TEST_F(Panel, CommaBecomesTheDecimalSeparator) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int intl = Open(main, IDC_INTL, "International");
    ASSERT_NE(intl, 0);
    EXPECT_EQ(Text(intl, IDC_DECIMAL), ".");

    app->Type("5");  // the field starts selected, so typing replaces it
    app->Click(intl, IDOK);
    // A digit is refused with one message, and the stored separator stays a point.
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Value("intl", "sDecimal"), ".");

    // The mnemonic returns to the field. The example then shows 0,75, so the comma replaced the
    // refused 5 and the example follows the typing before OK.
    app->Key("alt+d");
    app->Type(",");
    app->WaitIdle();
    EXPECT_EQ(Text(intl, IDC_EXAMPLE), "Example: 0,75");
    app->Click(intl, IDOK);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    EXPECT_FALSE(Visible(intl));
    EXPECT_EQ(Value("intl", "sDecimal"), ",");
    // Storing the separator must leave the other sections as they were.
    EXPECT_EQ(Value("devices", "Draft"), "TTY,TXT:");
}

TEST_F(Panel, AppliedColoursAreUsedAndKept) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int colors = Open(main, IDC_COLORS, "Colours");
    ASSERT_NE(colors, 0);
    EXPECT_EQ(Text(colors, IDC_RED), "192");  // Button Face of the standard scheme

    // The scheme list has the focus: three down from the standard scheme, then a button face of our own.
    for (int i = 0; i < 3; ++i) app->Key("down");
    app->WaitIdle();
    json::Value scheme = app->Control(colors, IDC_SCHEME);
    // The standard scheme is entry 0, so three steps down end at 3; red going from 192 to 176
    // shows that the fields follow the scheme.
    ASSERT_EQ(scheme.get("cursel").as_int(), 3);
    EXPECT_EQ(Text(colors, IDC_RED), "176");

    app->Key("alt+r");
    app->Type("10");
    app->Key("alt+g");
    app->Type("20");
    app->Key("alt+b");
    app->Type("30");
    app->Click(colors, IDC_APPLY);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    // Only the button face was typed over. The other colours, such as ActiveTitle, come from the
    // scheme chosen above, and as the mix matches no scheme the list gains a "(custom)" entry.
    EXPECT_EQ(Value("colors", "ButtonFace"), "10 20 30");
    EXPECT_EQ(Value("colors", "ActiveTitle"), "0 64 128");
    EXPECT_EQ(Items(colors, IDC_SCHEME).back(), "(custom)");

    app->Key("alt+r");
    // 300 lies above the limit of 255, so OK stores nothing and the 10 applied before remains.
    app->Type("300");
    app->Click(colors, IDOK);
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("0 to 255"), std::string::npos);
    EXPECT_EQ(Value("colors", "ButtonFace"), "10 20 30");
    app->Click(colors, IDCANCEL);
    app->WaitIdle();

    // A fresh start of any program takes the kept colours.
    app->Click(main, IDCANCEL);
    // The first process must have ended before Launch replaces app, so that the colours can only
    // come from the file.
    ASSERT_EQ(app->Wait(), 0);
    ASSERT_NO_FATAL_FAILURE(Launch());
    colors = Open(main, IDC_COLORS, "Colours");
    EXPECT_EQ(Text(colors, IDC_RED), "10");
    EXPECT_EQ(Text(colors, IDC_BLUE), "30");
}

}  // namespace
}  // namespace paneltest

namespace paneltest {
namespace {

TEST_F(Panel, SetupRunsTheDriversOwnDialog) {
    // Replaces the profile from SetUp before the program starts, to have a second printer that
    // uses the PDF driver.
    ost::test::WriteWinIni((dir / "windows").string(),
                           "[windows]\ndevice=Draft,TTY,TXT:\n[devices]\nDraft=TTY,TXT:\nOffice=PDF,PDF:\n"
                           "[ports]\nPDF:=dir:" + Out() + "\nTXT:=dir:" + Out() + "\n");
    ASSERT_NO_FATAL_FAILURE(Launch());
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);

    // The text-only driver's DEVICEMODE keeps what its dialog confirmed.
    int tty = Open(printers, IDC_SETUP, "Generic / Text Only");
    ASSERT_NE(tty, 0);
    // The choice made here is kept as 12 in a section named after the printer, not after its
    // driver.
    app->Key("alt+2");
    app->Click(tty, IDOK);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    EXPECT_FALSE(Visible(tty));
    EXPECT_EQ(Value("Draft", "CharsPerInch"), "12");

    // The PDF driver's ExtDeviceMode; cancelling it is no error.
    app->Key("alt+i");
    app->Key("down");
    app->WaitIdle();
    EXPECT_EQ(app->Control(printers, IDC_PRINTERLIST).get("cursel").as_int(), 1);
    int pdf = Open(printers, IDC_SETUP, "Printer Setup");
    ASSERT_NE(pdf, 0);
    app->Key("esc");
    app->WaitIdle();
    EXPECT_FALSE(Visible(pdf));
    EXPECT_TRUE(AnswerBoxes().empty());
}

}  // namespace
}  // namespace paneltest

namespace paneltest {
namespace {

TEST_F(Panel, ConnectingAndRemovingAPrinter) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);

    int connect = Open(printers, IDC_CONNECT, "Connect");
    ASSERT_NE(connect, 0);
    EXPECT_EQ(Text(connect, IDC_CONNECTNAME), "Draft");
    EXPECT_EQ(app->Control(connect, IDC_CONNECTPORTS).get("cursel").as_int(), 1);  // TXT:, where it is now
    EXPECT_TRUE(app->Control(connect, IDC_ACTIVE).get("checked").as_bool());
    // One step up goes from TXT: at 1 to PDF: at 0; the next key clears the Active box, which was
    // checked.
    app->Key("up");  // the port list has the focus
    app->Key("alt+n");
    app->Click(connect, IDOK);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    // An inactive printer has None as its port in [devices] and in the default's entry.
    // [PrinterPorts] keeps the real port, which is how the list can still show PDF: for it.
    EXPECT_EQ(Value("devices", "Draft"), "TTY,None");
    EXPECT_EQ(Value("PrinterPorts", "Draft"), "TTY,PDF:,15,45");
    EXPECT_EQ(Value("windows", "device"), "Draft,TTY,None");
    EXPECT_EQ(Items(printers, IDC_PRINTERLIST), (std::vector<std::string>{"Draft on PDF: (inactive)"}));

    app->Click(printers, IDC_REMOVE);
    auto boxes = AnswerBoxes();  // Enter answers the question with its default, Yes
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Draft"), std::string::npos);
    EXPECT_EQ(Value("devices", "Draft"), "<missing>");
    EXPECT_EQ(Value("PrinterPorts", "Draft"), "<missing>");
    // No printer is left to take over as default, so the device key itself goes, and Remove has
    // nothing to act on and is disabled.
    EXPECT_EQ(Value("windows", "device"), "<missing>");
    EXPECT_TRUE(Items(printers, IDC_PRINTERLIST).empty());
    EXPECT_FALSE(app->Control(printers, IDC_REMOVE).get("enabled").as_bool());
}

TEST_F(Panel, PortsAreEditedAndCheckedBeforeTheyAreKept) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    int ports = Open(main, IDC_PORTS, "Ports");
    ASSERT_NE(ports, 0);
    EXPECT_EQ(Text(ports, IDC_PORTNAME), "PDF:");
    EXPECT_EQ(Text(ports, IDC_PORTMEANS), "folder " + Out());

    std::string before = Ini();
    app->Key("alt+n");
    app->Type("LAB:");
    app->Key("alt+d");
    // A folder must be given by its full path. The explanation beside the field already judges the
    // text while it is typed; Set then refuses it with a message.
    app->Type("dir:relative");
    app->WaitIdle();
    EXPECT_EQ(Text(ports, IDC_PORTMEANS), "cannot work");
    app->Click(ports, IDC_PORTSET);
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("full path"), std::string::npos) << boxes[0];
    EXPECT_EQ(Ini(), before);

    app->Key("alt+d");
    app->Type("cups:lab");
    app->Click(ports, IDC_PORTSET);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    EXPECT_EQ(Value("ports", "LAB:"), "cups:lab");
    EXPECT_EQ(Text(ports, IDC_PORTMEANS), "CUPS queue lab");
    // A new port goes to the end of the list, shown as its name, two blanks and its value.
    EXPECT_EQ(Items(ports, IDC_PORTLIST).back(), "LAB:  cups:lab");

    // The port a printer uses stays.
    app->Key("alt+n");
    // Remove acts on the name in the field, so typing TXT: is enough to choose the port that Draft
    // prints to.
    app->Type("TXT:");
    app->Click(ports, IDC_PORTREMOVE);
    boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Draft"), std::string::npos) << boxes[0];
    EXPECT_NE(Value("ports", "TXT:"), "<missing>");
}

}  // namespace
}  // namespace paneltest
