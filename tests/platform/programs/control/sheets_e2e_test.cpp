// The page drivers' Setup from the Control Panel: pages per sheet, the frame and two-sided kept in
// WIN.INI for the printer and shown again by the next Setup; two-sided offered by the PDF driver
// only where the printer's port is a CUPS queue.
#include "platform/print/driver/dialogs.h"
#include "tests/platform/programs/control/panel.h"

namespace paneltest {
namespace {

TEST_F(Panel, PagesPerSheetAndTwoSidedRoundTripThroughSetup) {
    ost::test::WriteWinIni((dir / "windows").string(),
                           "[windows]\ndevice=Office,PSCRIPT,PSF:\n[devices]\nOffice=PSCRIPT,PSF:\nQueue=PDF,LPT1:\n"
                           "Folder=PDF,PDF:\n[ports]\nPSF:=dir:" + Out() + "\nPDF:=dir:" + Out() + "\nLPT1:=cups\n");
    ASSERT_NO_FATAL_FAILURE(Launch());
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    auto select = [&](const std::string& start) {
        std::vector<std::string> items = Items(printers, IDC_PRINTERLIST);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].rfind(start, 0) == 0) {
                app->Key("alt+i home");
                for (size_t k = 0; k < i; ++k) app->Key("down");
                app->WaitIdle();
                return app->Control(printers, IDC_PRINTERLIST).get("cursel").as_int() == static_cast<int>(i);
            }
        return false;
    };
    auto checked = [&](int dlg, int id) { return app->Control(dlg, id).get("checked").as_bool(); };
    auto enabled = [&](int dlg, int id) { return app->Control(dlg, id).get("enabled").as_bool(); };

    ASSERT_TRUE(select("Office"));
    int setup = Open(printers, IDC_SETUP, "Printer Setup");
    ASSERT_NE(setup, 0);
    EXPECT_TRUE(checked(setup, IDC_NUP1));
    EXPECT_FALSE(checked(setup, IDC_NUPFRAME));
    EXPECT_TRUE(checked(setup, IDC_SIMPLEX));
    EXPECT_TRUE(enabled(setup, IDC_LONGEDGE));
    app->Click(setup, IDC_NUP4);
    app->Key("alt+f");  // the frame, by its mnemonic
    app->Click(setup, IDC_SHORTEDGE);
    app->Click(setup, IDOK);
    app->WaitIdle();
    EXPECT_TRUE(AnswerBoxes().empty());
    EXPECT_FALSE(Visible(setup));
    EXPECT_EQ(Value("Office", "PagesPerSheet"), "4");
    EXPECT_EQ(Value("Office", "PageFrame"), "1");
    EXPECT_EQ(Value("Office", "Duplex"), std::to_string(DMDUP_HORIZONTAL));

    // The next Setup shows what was kept, and a cancelled one keeps it.
    setup = Open(printers, IDC_SETUP, "Printer Setup");
    ASSERT_NE(setup, 0);
    EXPECT_TRUE(checked(setup, IDC_NUP4));
    EXPECT_FALSE(checked(setup, IDC_NUP1));
    EXPECT_TRUE(checked(setup, IDC_NUPFRAME));
    EXPECT_TRUE(checked(setup, IDC_SHORTEDGE));
    app->Click(setup, IDC_NUP2);
    app->Key("esc");
    app->WaitIdle();
    EXPECT_EQ(Value("Office", "PagesPerSheet"), "4");

    // The PDF driver: two-sided where the port is a CUPS queue, shown but not offered elsewhere.
    struct Case {
        const char* printer;
        bool two_sided;
    } cases[] = {{"Queue", true}, {"Folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        ASSERT_TRUE(select(c.printer));
        setup = Open(printers, IDC_SETUP, "Printer Setup");
        ASSERT_NE(setup, 0);
        for (int id : {IDC_SIMPLEX, IDC_LONGEDGE, IDC_SHORTEDGE}) EXPECT_EQ(enabled(setup, id), c.two_sided);
        EXPECT_TRUE(enabled(setup, IDC_NUP2));
        app->Click(setup, IDC_NUP2);
        if (c.two_sided) app->Click(setup, IDC_LONGEDGE);
        app->Click(setup, IDOK);
        app->WaitIdle();
        EXPECT_FALSE(Visible(setup));
        EXPECT_EQ(Value(c.printer, "PagesPerSheet"), "2");
        EXPECT_EQ(Value(c.printer, "Duplex"), std::to_string(c.two_sided ? DMDUP_VERTICAL : DMDUP_SIMPLEX));
    }
}

}  // namespace
}  // namespace paneltest
