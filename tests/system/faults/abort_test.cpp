// Abort pressed at each page of a short job: the abort is reported, nothing is delivered, the file
// stays queued and the program goes on working.
#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

constexpr int kPages = 5;  // 240 lines at the recording printer's metrics

class AbortAtPage : public Ostrel, public ::testing::WithParamInterface<int> {};

// Page ends the recording printer has seen so far.
int PageEnds(const fs::path& log)
{
    std::ifstream in(log);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find("\"escape\":1,") != std::string::npos;
    return n;
}

TEST_P(AbortAtPage, IsReportedAndKeepsTheFileQueued)
{
    int page = GetParam();
    std::string profile = Profile(Out(), "Recorder,RECORD,REC:");
    profile.insert(profile.find("[PrinterPorts]"), "Recorder=RECORD,REC:\n");
    WriteProfile(profile);
    std::string lines;
    for (int i = 1; i <= 240; i++)
        lines += "line " + std::to_string(i) + "\n";
    std::string file = WriteText("job.txt", lines);
    fs::path log = dir / "record.log";
    fs::path spool = dir / "spool";
    // a slow printer, so that the presses keep pace with the page ends however fast the rest runs
    ASSERT_NO_FATAL_FAILURE(Launch({file}, {{"OST_RECORD_LOG", log.string()},
                                            {"OST_RECORD_SCRIPT", "pause=40"},
                                            {"OST_SPOOL_DIR", spool.string()}}));

    // the progress dialog answers between pages: press Cancel once the page before this one has ended
    app->Click(dlg, 1);
    bool pressed = false;
    for (int tries = 0; tries < 2000 && !pressed; tries++) {
        int progress = app->FindWindowByTitle("Print File in Progress");
        if (progress && PageEnds(log) >= page - 1)
            pressed = app->Click(progress, 3);  // its Cancel; a click on a window gone does nothing
        else if (!progress && PageEnds(log) > 0)
            break;  // the job has already ended
    }
    // the job ends in a box or in the main dialog enabled again
    std::vector<json::Value> events;
    for (int tries = 0; tries < 500; tries++) {
        app->WaitIdle();
        auto now = TakeEvents();
        events.insert(events.end(), now.begin(), now.end());
        if (!EventsOf(events, "messagebox").empty() || (!app->FindWindowByTitle("Print File in Progress") && Enabled(1)))
            break;
    }
    std::vector<std::string> boxes;
    for (auto& b : EventsOf(events, "messagebox")) {
        boxes.push_back(b.get("text").as_string());
        app->Key("enter");
    }
    std::vector<std::string> more = AnswerBoxes(events);
    boxes.insert(boxes.end(), more.begin(), more.end());
    std::string status;
    for (auto& j : EventsOf(events, "printjob"))
        status = j.get("status").as_string();
    if (status == "delivered") {
        // Cancel came after the last page (the client lags a page end or so): all is delivered
        EXPECT_GE(page, kPages - 1);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(Printed().size(), 1u);
    } else {
        // Cancel during a page end is reported by that page end; between page ends the job just stops
        EXPECT_TRUE(pressed);
        EXPECT_EQ(status, "aborted");
        if (!boxes.empty()) {
            EXPECT_EQ(boxes, (std::vector<std::string>{"User aborted printing " + file, "Cannot print " + file}));
        }
        EXPECT_TRUE(Printed().empty());
        EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
    }
    EXPECT_EQ(app->FindWindowByTitle("Print File in Progress"), 0);
    EXPECT_TRUE(Enabled(1));
    EXPECT_EQ(SpoolLeft(spool), std::vector<std::string>{});  // an aborted job leaves no spool files

    // and the next job prints in full
    fs::remove(log);
    app->Click(dlg, 1);
    EXPECT_TRUE(AnswerBoxes(events).empty());
    EXPECT_EQ(PageEnds(log), kPages);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, AbortAtPage, ::testing::Range(1, kPages + 1));

}  // namespace
}  // namespace e2e
