// The first copy killed in the middle of a job: the next start becomes the first copy, and the
// killed job's spool files are never delivered.
#include "tests/e2e/ostrel.h"

namespace e2e {
namespace {

TEST_F(Ostrel, KilledFirstCopyLeavesNoJobThatIsDeliveredLater)
{
    // long enough that the kill comes mid-job however fast printing is (it never runs to its end)
    std::string lines;
    for (int i = 1; i <= 1000000; i++)
        lines += "line " + std::to_string(i) + "\n";
    std::string big = WriteText("big.txt", lines);
    std::string small = WriteText("small.txt", "just this\n");
    Program::Env spool = {{"OST_SPOOL_DIR", (dir / "spool").string()}};
    ASSERT_NO_FATAL_FAILURE(Launch({big}, spool));
    app->Click(dlg, 1);
    int progress = 0;
    for (int tries = 0; tries < 500 && !progress; tries++)
        progress = app->FindWindowByTitle("Print File in Progress");
    ASSERT_NE(progress, 0);
    app->Kill();
    app.reset();
    ASSERT_TRUE(Printed().empty());

    // a start now finds no first copy to hand over to, so it shows its own dialog
    ASSERT_NO_FATAL_FAILURE(Launch({small}, spool));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(PdfText(pdfs[0]).find("just this"), std::string::npos);
    for (auto& j : EventsOf(events, "printjob"))
        EXPECT_EQ(j.get("document").as_string(), small);

    // nor does the killed job come out once this copy ends
    app->Stop();
    app.reset();
    EXPECT_EQ(Printed().size(), 1u);
}

}  // namespace
}  // namespace e2e
