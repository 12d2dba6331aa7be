// A WIN.INI that is not a file (a FIFO, a link to a device): no program hangs on it, none falls
// back to the built-in profile, and each says why.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

struct NotAFile {
    const char* what;
    const char* kind;  // as the box says it
    void (*make)(const fs::path& path);
};

class WinIniNotAFile : public Ostrel, public ::testing::WithParamInterface<NotAFile> {
protected:
    fs::path Ini() const { return dir / "windows" / "WIN.INI"; }

    void ExpectTold(const std::vector<std::string>& boxes, const std::vector<json::Value>& events)
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(Ini().string()), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(GetParam().kind), std::string::npos) << boxes[0];
        auto shown = EventsOf(events, "messagebox");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].get("title").as_string(), "WIN.INI");
    }
};

TEST_P(WinIniNotAFile, EveryProgramSaysSoAndGoesOn)
{
    fs::remove(Ini());
    GetParam().make(Ini());

    app = Program::Start("win", {"ostrel"}, Env());
    ASSERT_TRUE(app->connected()) << app->error();
    ASSERT_NE(app->WaitWindow("Print File"), 0);
    std::vector<json::Value> events;
    auto boxes = AnswerBoxes(events);
    ASSERT_NO_FATAL_FAILURE(ExpectTold(boxes, events));
    dlg = app->WaitWindow("Print File");
    ASSERT_NE(dlg, 0);
    // no printer at all: not the built-in ones either
    EXPECT_EQ(Text(8047), "None");
    EXPECT_TRUE(Items(8005).empty());
    app->Click(dlg, 2);
    EXPECT_EQ(app->Wait(), 0);

    app = Program::Start("win", {"control.exe"}, Env());
    ASSERT_TRUE(app->connected()) << app->error();
    ASSERT_NE(app->WaitWindow("Control Panel"), 0);
    events.clear();
    boxes = AnswerBoxes(events);
    ASSERT_NO_FATAL_FAILURE(ExpectTold(boxes, events));
    app->Stop();

    // a command line has no box to show: it ends, and says why on stderr
    app = Program::Start("win", {"printman", "--list"}, Env(), 0);
    EXPECT_EQ(app->Wait(10000), 0);
    app.reset();

    struct stat st;
    EXPECT_EQ(lstat(Ini().c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "WIN.INI was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WinIniNotAFile,
    ::testing::Values(NotAFile{"fifo", "a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
                      NotAFile{"devzero", "a device",
                               [](const fs::path& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }}),
    [](const ::testing::TestParamInfo<NotAFile>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace e2e
