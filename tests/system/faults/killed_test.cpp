// The first copy killed in the middle of a job: the next start becomes the first copy, and the
// killed job's spool files are never delivered. A first copy that hangs loses no hand-off either.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>

#include "tests/system/e2e/ostrel.h"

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

struct KilledDelivery {
    const char* name;
    const char* port;  // OUT stands for the output folder
    const char* final_name;
};

class KilledDuringDelivery : public Ostrel, public ::testing::WithParamInterface<KilledDelivery> {};

// Killed while its document goes from a spool folder on one file system (tmpfs) to a folder on
// another: that folder holds no file under the document's name, or the whole document.
TEST_P(KilledDuringDelivery, LeavesNoPieceUnderTheFinalName)
{
    const KilledDelivery& c = GetParam();
    // text that deflate cannot shrink much, for a document big enough to take a while to copy
    std::string lines;
    uint32_t seed = 12345;
    for (int i = 0; i < 150000; i++) {
        for (int k = 0; k < 72; k++) {
            seed = seed * 1103515245 + 12345;
            lines += static_cast<char>('!' + (seed >> 16) % 94);
        }
        lines += '\n';
    }
    std::string big = WriteText("big.txt", lines);
    char tmpl[] = "/dev/shm/ostrel-spool-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path spool = tmpl;
    struct stat a {}, b {};
    stat(spool.c_str(), &a);
    stat(Out().c_str(), &b);
    SCOPED_TRACE(a.st_dev == b.st_dev ? "spool and output share a file system here" : "across file systems");
    std::string port = c.port;
    port.replace(port.find("OUT"), 3, Out());
    std::string profile = Profile(Out());
    profile.replace(profile.find("PDF:=dir:" + Out()), 9 + Out().size(), "PDF:=" + port);
    WriteProfile(profile);
    ASSERT_NO_FATAL_FAILURE(Launch({big}, {{"OST_SPOOL_DIR", spool.string()}}));
    app->Click(dlg, 1);
    // the kill comes as soon as the delivery has begun writing into the output folder
    bool delivering = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !delivering && std::chrono::steady_clock::now() < until;)
        for (auto& e : fs::directory_iterator(dir / "out"))
            delivering = delivering || e.path().filename().string().rfind(".ostrel-", 0) == 0;
    ASSERT_TRUE(delivering) << "no delivery seen";
    app->Kill();
    app.reset();
    for (auto& e : fs::directory_iterator(dir / "out")) {
        std::string name = e.path().filename().string();
        if (name[0] == '.')
            continue;  // the unfinished copy, under a name of its own
        EXPECT_EQ(name, c.final_name);
        EXPECT_EQ(std::system(("pdfinfo '" + e.path().string() + "' >/dev/null 2>&1").c_str()), 0)
            << name << " is not a whole document";
        EXPECT_NE(e2e::Run("tail -c 32 '" + e.path().string() + "'").find("%%EOF"), std::string::npos);
    }
    fs::remove_all(spool);
}

INSTANTIATE_TEST_SUITE_P(Table, KilledDuringDelivery,
                         ::testing::Values(KilledDelivery{"folder", "dir:OUT", "big.pdf"},
                                           KilledDelivery{"file", "file:OUT/printed.pdf", "printed.pdf"}),
                         [](const auto& info) { return std::string(info.param.name); });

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
