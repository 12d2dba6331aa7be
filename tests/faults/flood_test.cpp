// A flood of later starts: every handed-over file arrives in the first copy's queue exactly once,
// each sender's files in their order.
#include <map>
#include <thread>

#include "tests/e2e/ostrel.h"

namespace e2e {
namespace {

TEST_F(Ostrel, HandOffFloodDeliversEveryEntryOnceInOrderPerSender)
{
    // 30 senders at once, each starting the program ten times in a row: a start waits for the
    // sender's previous one to end, so that its order is the order its entries must arrive in
    constexpr int kSenders = 30, kFilesEach = 10;
    ASSERT_NO_FATAL_FAILURE(Launch());
    Program::Env env = Env();
    std::vector<int> ended(kSenders, 0);
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; s++)
        senders.emplace_back([&, s] {
            for (int f = 0; f < kFilesEach; f++) {
                std::string name = std::string("s").append(std::to_string(s)).append("-").append(std::to_string(f));
                std::string file = (dir / (name + ".txt")).string();
                ended[s] += Program::Start("win", {"ostrel", file}, env, 0)->Wait(60000) == 0;
            }
        });
    for (auto& t : senders)
        t.join();
    for (int s = 0; s < kSenders; s++)
        EXPECT_EQ(ended[s], kFilesEach) << "sender " << s;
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
