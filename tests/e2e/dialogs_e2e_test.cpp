// The main dialog's Options, Setup and Fonts, driven as a user would, with their effect on the PDF.
#include "tests/e2e/ostrel.h"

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
    EXPECT_NE(app->Control(opt, 8036).get("text").as_string(), "0");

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

    app->Key("alt+l");
    app->Type("1");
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
    app->Key("esc");
    app->WaitIdle();
    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);
}

}  // namespace
}  // namespace e2e
