// "Add CUPS" against a private CUPS daemon that the test starts on a Unix socket and stops.
#include "tests/platform/programs/control/cupsd.h"
#include "tests/platform/programs/control/panel.h"

namespace paneltest {
namespace {

// Drives the Control Panel's printers window through its add-CUPS button, then checks the settings
// written and the message box shown. The fixture has a private daemon with two queues running
// before a test launches the panel, which is handed the daemon's socket as CUPS_SERVER. The
// unreachable-server test uses the plain Panel fixture, so it needs no cupsd on the machine.
class CupsPanel : public Panel {
protected:
    PrivateCups cups;

    void SetUp() override {
        Panel::SetUp();
        if (!PrivateCups::Installed()) GTEST_SKIP() << "no cupsd installed";
        std::string why;
        ASSERT_TRUE(cups.Start(dir / "cups", &why)) << why;
        for (const char* q : {"lab", "office"}) ASSERT_TRUE(cups.AddQueue(q));
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped or failed, so the panel may never have been
        // launched. It is ended before the daemon it talks to.
        if (app) app->Kill();
        app.reset();
        cups.Stop();
        Panel::TearDown();
    }
};

TEST_F(CupsPanel, EveryQueueBecomesAPrinterOnItsOwnPort) {
    ASSERT_NO_FATAL_FAILURE(Launch({{"CUPS_SERVER", cups.socket()}}));
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    app->Click(printers, IDC_ADDCUPS);
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("lab"), std::string::npos) << boxes[0];

    EXPECT_EQ(Value("ports", "lab:"), "cups:lab");
    EXPECT_EQ(Value("ports", "office:"), "cups:office");
    EXPECT_EQ(Value("devices", "lab"), "PSCRIPT,lab:");
    EXPECT_EQ(Value("PrinterPorts", "office"), "PSCRIPT,office:,15,45");
    auto items = Items(printers, IDC_PRINTERLIST);
    EXPECT_NE(std::find(items.begin(), items.end(), "lab on lab:"), items.end());

    // Asked again, nothing new is added.
    std::string before = Ini();
    // The whole settings text is compared, so a duplicate entry or a rewritten value would show as
    // well as a new printer.
    app->Click(printers, IDC_ADDCUPS);
    boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("already installed"), std::string::npos) << boxes[0];
    EXPECT_EQ(Ini(), before);
}

TEST_F(Panel, AnUnreachableCupsServerIsReported) {
    // Nothing creates this socket, so the failure does not depend on a daemon.
    ASSERT_NO_FATAL_FAILURE(Launch({{"CUPS_SERVER", (dir / "nothing.sock").string()}}));
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    std::string before = Ini();
    app->Click(printers, IDC_ADDCUPS);
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CUPS"), std::string::npos) << boxes[0];
    EXPECT_EQ(Ini(), before);
}

}  // namespace
}  // namespace paneltest
