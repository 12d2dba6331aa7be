// A flood of later starts: every handed-over file arrives in the first copy's queue exactly once,
// each sender's files in their order.
#include <map>

#include "tests/e2e/ostrel.h"

namespace e2e {
namespace {

TEST_F(Ostrel, HandOffFloodDeliversEveryEntryOnceInOrderPerSender)
{
    // 25 senders start four times each; each round of starts runs all at once
    constexpr int kSenders = 25, kFilesEach = 4;
    ASSERT_NO_FATAL_FAILURE(Launch());
    int ended = 0;
    for (int f = 0; f < kFilesEach; f++) {
        std::vector<std::unique_ptr<Program>> round;
        for (int s = 0; s < kSenders; s++) {
            std::string file = (dir / ("s" + std::to_string(s) + "-" + std::to_string(f) + ".txt")).string();
            round.push_back(Program::Start("win", {"ostrel", file}, Env(), 0));
        }
        for (auto& p : round)
            ended += p->Wait(30000) == 0;
    }
    EXPECT_EQ(ended, kSenders * kFilesEach);
    app->WaitIdle();

    std::vector<std::string> items = Items(2000);
    std::map<std::string, int> seen;
    std::map<int, int> next;  // sender -> the file number expected next
    for (auto& item : items) {
        seen[item]++;
        std::string name = fs::path(item).filename().string();
        int s = std::atoi(name.c_str() + 1), f = std::atoi(name.c_str() + name.find('-') + 1);
        EXPECT_EQ(f, next[s]) << "out of order: " << item;
        next[s] = f + 1;
    }
    EXPECT_EQ(items.size(), size_t(kSenders * kFilesEach));
    for (auto& [item, n] : seen)
        EXPECT_EQ(n, 1) << item;
    EXPECT_EQ(Text(2079), std::to_string(kSenders * kFilesEach));
}

}  // namespace
}  // namespace e2e
