// Files that cannot be printed as they are: each ends with its message, the dialog back, nothing
// half delivered; odd content prints whole.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

struct BadFile {
    const char* name;
    const char* message;                 // the first box; "Cannot print %s" follows it
    void (*make)(const fs::path& path);  // makes the file before the program starts
    void (*spoil)(const fs::path& path); // spoils it once it is queued, or null
};

void SomeText(const fs::path& p) { std::ofstream(p) << "some text\n"; }

class UnprintableFiles : public Ostrel, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnprintableFiles, EndWithTheirMessageAndPrintNothing)
{
    const BadFile& c = GetParam();
    if (std::string(c.name) == "unreadable" && geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    fs::path path = dir / c.name;
    c.make(path);
    fs::path spool = dir / "spool";
    ASSERT_NO_FATAL_FAILURE(Launch({path.string()}, {{"OST_SPOOL_DIR", spool.string()}}));
    if (c.spoil)
        c.spoil(path);
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    std::string first = c.message;
    first.replace(first.find("%s"), 2, path.string());
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{first, "Cannot print " + path.string()}));
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(app->FindWindowByTitle("Print File in Progress"), 0);
    EXPECT_TRUE(Enabled(1));
    EXPECT_EQ(Items(2000), (std::vector<std::string>{path.string()}));  // still queued for another try
    EXPECT_TRUE(!fs::exists(spool) || fs::is_empty(spool));

    // mended, the same entry prints: the failure left no job open on the printer
    fs::remove_all(path);
    SomeText(path);
    app->Click(dlg, 1);
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(PdfText(pdfs[0]).find("some text"), std::string::npos);
    EXPECT_EQ(SpoolLeft(spool), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnprintableFiles,
    ::testing::Values(
        BadFile{"folder", "Can't read the file %s", [](const fs::path& p) { fs::create_directory(p); }, nullptr},
        BadFile{"unreadable", "Can't open the file %s",
                [](const fs::path& p) { SomeText(p); chmod(p.c_str(), 0); }, nullptr},
        BadFile{"deleted", "Can't open the file %s", SomeText, [](const fs::path& p) { fs::remove(p); }},
        // a pipe nobody writes to would keep the reader waiting; a device may never end
        BadFile{"pipe", "Can't open the file %s", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, nullptr},
        BadFile{"device", "Can't open the file %s", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct OddContent {
    const char* name;
    std::string bytes;
    const char* visible;  // text the PDF must hold
};

class OddFiles : public Ostrel, public ::testing::WithParamInterface<OddContent> {};

TEST_P(OddFiles, PrintWholeWithoutComplaint)
{
    const OddContent& c = GetParam();
    std::string file = WriteText(c.name, c.bytes);
    ASSERT_NO_FATAL_FAILURE(Launch({file}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_GE(PdfPages(pdfs[0]), 1);
    std::string text = PdfText(pdfs[0]);
    EXPECT_NE(text.find(c.visible), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("last line"), std::string::npos);  // nothing after the odd bytes is lost
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    while (n-- > 0)
        out += s;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddFiles,
    ::testing::Values(
        OddContent{"nuls.bin", std::string("before\0\0\0after\n", 16) + Repeat(std::string("\0\1\2\x7f\xff\n", 6), 80) + "last line\n",
                   "before"},
        OddContent{"latin1.txt", "caf\xe9 na\xefve \xc3\n\xf0\x9f\n\xed\xa0\x80 half\n\xc3\xa9t\xc3\xa9\nlast line\n", "half"},
        OddContent{"noeol.txt", Repeat("x", 5000) + "\r\r\n\f\t\t\tlast line", "xxxx"}),
    [](const auto& info) {
        std::string n = info.param.name;
        return n.substr(0, n.find('.'));
    });

// The spool file stops growing mid-job (a file size limit the program inherits, as a full disk
// would): the job ends with the disk message, and neither a document nor spool files remain.
TEST_F(Ostrel, SpoolRunningOutOfSpaceMidJobIsReported)
{
    std::string lines;
    for (int i = 1; i <= 20000; i++)
        lines += "line " + std::to_string(i) + " with some words to fill the spool file\n";
    std::string file = WriteText("long.txt", lines);
    fs::path spool = dir / "spool";
    signal(SIGXFSZ, SIG_IGN);  // inherited: a write past the limit fails instead of killing
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lim = saved;
    lim.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    Launch({file}, {{"OST_SPOOL_DIR", spool.string()}});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    if (HasFatalFailure())
        return;
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    // the spooler's reason first, then the program's own messages
    std::vector<std::string> boxes = AnswerBoxes(events);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].rfind("Cannot spool page ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(" of " + file + ": the spooled data has reached the largest file allowed (File too large). "),
              std::string::npos) << boxes[0];
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + 1, boxes.end()),
              (std::vector<std::string>{"Not enough disk space for spooling " + file, "Cannot print " + file}));
    auto shown = EventsOf(events, "messagebox");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].get("title").as_string(), "Print Spooler");
    EXPECT_TRUE(Printed().empty());
    std::vector<std::string> left;
    if (fs::exists(spool))
        for (auto& e : fs::directory_iterator(spool))
            left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
    EXPECT_TRUE(Enabled(1));
}

// 50 MB without a line feed: printed as 511-character pieces, each cut at the page edge, to the end.
TEST_F(Ostrel, FiftyMegabyteLinePrintsToTheEnd)
{
    WriteProfile(Profile(Out(), "Text Printer,TTY,TXT:"));
    fs::path file = dir / "oneline.txt";
    {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 50; i++)
            out << block;
        out << "\nlast line\n";
    }
    ASSERT_NO_FATAL_FAILURE(Launch({file.string()}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    for (int tries = 0; tries < 600 && EventsOf(events, "printjob").empty(); tries++) {
        app->WaitIdle(60000);
        auto now = TakeEvents();
        events.insert(events.end(), now.begin(), now.end());
    }
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto jobs = EventsOf(events, "printjob");
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().get("status").as_string(), "delivered");
    EXPECT_GT(jobs.back().get("pages").as_int(), (50 << 20) / 511 / 80);
    auto out = Printed();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(e2e::Run("tail -c 2000 '" + out[0].string() + "'").find("last line"), std::string::npos);
}

}  // namespace
}  // namespace e2e
