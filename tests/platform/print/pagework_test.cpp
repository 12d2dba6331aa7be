// The page work's ring: works run in the order posted, no more than its depth are in hand, the
// first failure is kept with its tag and the works after it are dropped, and a wait that is told
// to stop stops the works.
#include "platform/print/driver/pagework.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "win/print.h"

namespace {

TEST(PageWork, RunsInOrderAndKeepsTheFirstFailure) {
    struct Case {
        unsigned depth;
        int fail_at;  // 0: none
    } cases[] = {{1, 0}, {4, 0}, {16, 0}, {1, 3}, {4, 3}, {16, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ", failing " + std::to_string(c.fail_at));
        std::mutex lock;
        std::vector<int> ran;
        print::PageWork work(c.depth);
        for (int tag = 1; tag <= 40; ++tag) {
            bool stopped = true;
            work.WaitRoom([] { return true; }, &stopped);
            ASSERT_FALSE(stopped);
            work.Post(
                [&, tag](const print::CancelFlag&) {
                    std::lock_guard<std::mutex> hold(lock);
                    ran.push_back(tag);
                    return tag == c.fail_at ? SP_OUTOFDISK : 0;
                },
                tag);
        }
        bool stopped = true;
        int code = work.Collect([] { return true; }, &stopped);
        EXPECT_FALSE(stopped);
        int tag = -1;
        EXPECT_EQ(work.Failure(&tag), code);
        std::vector<int> expected;
        for (int t = 1; t <= (c.fail_at ? c.fail_at : 40); ++t) expected.push_back(t);
        EXPECT_EQ(ran, expected);
        EXPECT_EQ(code, c.fail_at ? SP_OUTOFDISK : 0);
        EXPECT_EQ(tag, c.fail_at);
        EXPECT_FALSE(work.pending());
    }
}

TEST(PageWork, FullRingWaitsAndAStopEndsTheWorksInHand) {
    for (unsigned depth : {1u, 3u}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        print::PageWork work(depth);
        std::atomic<int> started{0}, cancelled{0};
        for (unsigned i = 0; i < depth; ++i) {
            bool stopped = true;
            work.WaitRoom([] { return true; }, &stopped);
            ASSERT_FALSE(stopped) << "room for " << i + 1 << " of " << depth;
            // Each work holds its place until told to stop, as a slow printer's page would.
            work.Post([&](const print::CancelFlag& cancel) {
                ++started;
                while (!cancel.cancelled()) {
                }
                ++cancelled;
                return 0;
            });
        }
        while (started.load() == 0) {
        }
        int asked = 0;
        bool stopped = false;
        work.WaitRoom([&] { return ++asked < 3; }, &stopped);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(asked, 3);
        EXPECT_FALSE(work.pending());
        EXPECT_EQ(started.load(), 1) << "the works behind the one in hand are dropped";
        EXPECT_EQ(cancelled.load(), 1);
    }
}

}  // namespace
