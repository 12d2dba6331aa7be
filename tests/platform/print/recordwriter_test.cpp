// The record writer: the newest record waiting replaces an older one, an older record is never
// written after a newer one, the first failure stops it and is kept, and a wait for it can be
// given up.
#include "platform/print/spool/recordwriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// A write that can be held at its start, recording the page counts written.
struct Disk {
    std::mutex lock;
    std::condition_variable moved;
    bool hold = false, held = false;
    int fail_at = -1;  // the page count whose write fails
    std::vector<int> written;

    int Write(const print::JobRecord& job) {
        std::unique_lock<std::mutex> l(lock);
        held = true;
        moved.notify_all();
        moved.wait(l, [&] { return !hold; });
        held = false;
        if (job.pages == fail_at) return EIO;
        written.push_back(job.pages);
        return 0;
    }
    void Hold() {
        std::lock_guard<std::mutex> l(lock);
        hold = true;
    }
    void WaitHeld() {
        std::unique_lock<std::mutex> l(lock);
        moved.wait(l, [&] { return held; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> l(lock);
            hold = false;
        }
        moved.notify_all();
    }
};

print::JobRecord Pages(int n) {
    print::JobRecord j;
    j.id = 1;
    j.pages = n;
    return j;
}

TEST(RecordWriter, NewestWaitingRecordReplacesOlderOnesInOrder) {
    Disk disk;
    print::RecordWriter w([&](const print::JobRecord& j) { return disk.Write(j); });
    disk.Hold();
    w.Submit(Pages(1));
    disk.WaitHeld();  // 1 is being written
    for (int n = 2; n <= 5; ++n) w.Submit(Pages(n));
    disk.Release();
    EXPECT_TRUE(w.Drain());
    w.Submit(Pages(6));
    print::WaitForRecordsInWriting();  // what this process reads comes after its writes
    EXPECT_EQ(disk.written, (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(w.Failure(nullptr), 0);
}

TEST(RecordWriter, FirstFailureIsKeptAndNothingIsWrittenAfterIt) {
    Disk disk;
    disk.fail_at = 2;
    print::RecordWriter w([&](const print::JobRecord& j) { return disk.Write(j); });
    for (int n = 1; n <= 4; ++n) {
        w.Submit(Pages(n));
        EXPECT_TRUE(w.Drain());
    }
    int pages = 0;
    EXPECT_EQ(w.Failure(&pages), EIO);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(disk.written, (std::vector<int>{1}));
}

TEST(RecordWriter, WaitIsGivenUpWhenAskedAndTheWriteStillEnds) {
    Disk disk;
    print::RecordWriter w([&](const print::JobRecord& j) { return disk.Write(j); });
    disk.Hold();
    w.Submit(Pages(7));
    disk.WaitHeld();
    int asked = 0;
    EXPECT_FALSE(w.Drain([&] { return ++asked < 2; }));
    EXPECT_EQ(asked, 2);
    disk.Release();
    EXPECT_TRUE(w.Drain([] { return false; }));
    EXPECT_EQ(disk.written, (std::vector<int>{7}));
}

}  // namespace
