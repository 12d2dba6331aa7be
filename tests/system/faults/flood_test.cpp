// A flood of later starts: every handed-over file arrives in the first copy's queue exactly once,
// each sender's files in their order, whether the first copy is idle or busy printing.
#include <map>
#include <thread>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

class Flood : public Ostrel {
protected:
    // All senders at once, each starting the program `each` times in a row: a start waits for the
    // sender's previous one to end, so that its order is the order its entries must arrive in.
    // Returns how many starts ended well.
    int Send(int senders, int each)
    {
        Program::Env env = Env();
        std::vector<int> ended(senders, 0);
        std::vector<std::thread> threads;
        for (int s = 0; s < senders; s++)
            threads.emplace_back([&, s] {
                for (int f = 0; f < each; f++)
                    ended[s] += Program::Start("win", {"ostrel", Entry(s, f)}, env, 0)->Wait(60000) == 0;
            });
        for (auto& t : threads)
            t.join();
        int total = 0;
        for (int n : ended)
            total += n;
        return total;
    }

    std::string Entry(int sender, int n) const
    {
        std::string name = std::string("s").append(std::to_string(sender)).append("-").append(std::to_string(n));
        return (dir / (name + ".txt")).string();
    }

    // The queue holds `before`, then every sender's entries once, each sender's in order.
    void ExpectEveryEntryOnceInOrder(const std::vector<std::string>& before, int senders, int each)
    {
        std::vector<std::string> items = Items(2000);
        ASSERT_GE(items.size(), before.size());
        EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + before.size()), before);
        std::map<std::string, int> seen;
        std::map<int, int> next;  // sender -> the entry expected next
        for (size_t i = before.size(); i < items.size(); i++) {
            seen[items[i]]++;
            std::string name = fs::path(items[i]).filename().string();
            int s = std::atoi(name.c_str() + 1), f = std::atoi(name.c_str() + name.find('-') + 1);
            EXPECT_EQ(items[i], Entry(s, next[s])) << "out of order";
            next[s] = f + 1;
        }
        EXPECT_EQ(items.size(), before.size() + senders * each);
        for (auto& [item, n] : seen)
            EXPECT_EQ(n, 1) << item;
        EXPECT_EQ(Text(2079), std::to_string(items.size()));
    }
};

TEST_F(Flood, IdleFirstCopyTakesEveryEntryOnceInOrderPerSender)
{
    constexpr int kSenders = 30, kEach = 10;
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(Send(kSenders, kEach), kSenders * kEach);
    app->WaitIdle();
    ExpectEveryEntryOnceInOrder({}, kSenders, kEach);
}

// A first copy that is printing answers only between pages (a slow printer here): the senders
// wait their turn, none gives up or becomes a first copy itself.
TEST_F(Flood, PrintingFirstCopyTakesEveryEntryOnceInOrderPerSender)
{
    constexpr int kSenders = 20, kEach = 5;
    std::string profile = Profile(Out(), "Recorder,RECORD,REC:");
    profile.insert(profile.find("[PrinterPorts]"), "Recorder=RECORD,REC:\n");
    WriteProfile(profile);
    std::string lines;
    for (int i = 1; i <= 48 * 300; i++)
        lines += "line " + std::to_string(i) + "\n";
    std::string job = WriteText("job.txt", lines);
    ASSERT_NO_FATAL_FAILURE(Launch({job}, {{"OST_RECORD_SCRIPT", "pause=30"}, {"OST_RECORD_LOG", (dir / "rec.log").string()}}));
    app->Click(dlg, 1);
    int progress = 0;
    for (int tries = 0; tries < 500 && !progress; tries++)
        progress = app->FindWindowByTitle("Print File in Progress");
    ASSERT_NE(progress, 0);

    EXPECT_EQ(Send(kSenders, kEach), kSenders * kEach);
    ASSERT_EQ(app->FindWindowByTitle("Print File in Progress"), progress);  // the flood came while printing
    app->Click(progress, 3);  // no need to wait for the rest of the job
    for (int tries = 0; tries < 100 && app->FindWindowByTitle("Print File in Progress"); tries++)
        app->WaitIdle(5000);
    std::vector<json::Value> events;
    std::vector<std::string> boxes = AnswerBoxes(events);
    if (!boxes.empty()) {  // the abort told by the page end it came in
        EXPECT_EQ(boxes, (std::vector<std::string>{"User aborted printing " + job, "Cannot print " + job}));
    }
    ExpectEveryEntryOnceInOrder({job}, kSenders, kEach);
}

}  // namespace
}  // namespace e2e
