// The first copy killed in the middle of a job: the next start becomes the first copy, and the
// killed job's spool files are never delivered. A first copy that hangs loses no hand-off either.
#include <signal.h>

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

// A first copy that does not answer: the next start, once it has waited its time, opens its own
// dialog with its file rather than dropping it.
TEST_F(Ostrel, HungFirstCopyLosesNoHandOff)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    std::string file = WriteText("late.txt", "not lost\n");
    ASSERT_EQ(kill(app->pid(), SIGSTOP), 0);
    auto second = Program::Start("win", {"ostrel", file}, Env({{"WIN_SEND_TIMEOUT_MS", "300"}}));
    int own = second->WaitWindow("Print File");
    kill(app->pid(), SIGCONT);
    ASSERT_NE(own, 0) << second->error();
    json::Value queue = second->Control(own, 2000);
    ASSERT_EQ(queue.get("items").items().size(), 1u);
    EXPECT_EQ(queue.get("items").items()[0].as_string(), file);
    app->WaitIdle();
    EXPECT_TRUE(Items(2000).empty());
    second->Stop();
}

// Two starts at once, before either shows its dialog: one becomes the first copy and gets both
// files, the other hands over and ends.
TEST_F(Ostrel, TwoStartsAtOnceMakeOneFirstCopyWithBothFiles)
{
    std::string a = WriteText("a.txt", "a\n"), b = WriteText("b.txt", "b\n");
    auto one = Program::Start("win", {"ostrel", a}, Env(), 0);
    auto two = Program::Start("win", {"ostrel", b}, Env(), 0);
    // the one that handed over ends by itself; the other keeps its dialog
    int ended = -1;
    for (int tries = 0; tries < 200 && ended < 0; tries++) {
        if (one->Wait(25) == 0)
            ended = 1;
        else if (two->Wait(25) == 0)
            ended = 2;
    }
    ASSERT_GT(ended, 0) << "neither start handed over";
    app = ended == 1 ? std::move(two) : std::move(one);
    ASSERT_TRUE(app->ConnectNow()) << app->error();
    dlg = app->WaitWindow("Print File");
    ASSERT_NE(dlg, 0);
    app->WaitIdle();
    std::vector<std::string> items = Items(2000);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{a, b}));
}

}  // namespace
}  // namespace e2e
