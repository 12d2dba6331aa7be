// The page ends of one print job on a thread of their own: a page's output (drawing it, writing it
// into the spool file) runs beside the recording of the next pages. A few pages may wait in a
// ring; the program's thread waits only when the ring is full, and keeps calling the abort
// procedure meanwhile.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/print/spool/background.h"

namespace print {

class PageWork {
public:
    // 0 or an SP_ code. The work looks at the flag where it may wait long (a slow printer).
    using Work = std::function<int(const CancelFlag&)>;

    // At most `depth` works in hand at once.
    explicit PageWork(unsigned depth = 1);
    // Stops the works in hand, then ends the thread.
    ~PageWork();
    PageWork(const PageWork&) = delete;
    PageWork& operator=(const PageWork&) = delete;

    // Hands work over; there must be room (WaitRoom). `tag` names it in Failure (a page number).
    // Works run in the order posted; once one failed, the later ones are dropped unrun. Without
    // a thread of its own (none could be made), the work runs here.
    void Post(Work work, int tag = 0);
    // Works posted and not yet ended.
    bool pending() const { return posted_.load(std::memory_order_relaxed) != done_.load(std::memory_order_acquire); }
    // Waits until another work can be posted. While it waits, `keep_going` is called at least
    // every kServiceInterval, one wait after another; when it answers false the works are
    // stopped and *stopped set.
    void WaitRoom(const std::function<bool()>& keep_going, bool* stopped);
    // Waits for every work posted, as WaitRoom does; returns the first failure's code, or 0.
    int Collect(const std::function<bool()>& keep_going, bool* stopped);
    // The first failure so far with its work's tag, or 0; it does not wait.
    int Failure(int* tag) const;
    // Tells the work in hand to stop, drops the ones waiting and waits.
    void Stop();

private:
    struct Slot {
        Work work;
        int tag = 0;
    };
    void Run();
    void Ran(int result, int tag);
    void WakeWorker();
    // Waits until `ready` (spinning a little first), serving `keep_going`; false when stopped.
    template <class Ready>
    bool WaitUntil(Ready ready, const std::function<bool()>& keep_going);

    const unsigned depth_;
    const unsigned wake_at_;  // works waiting that wake a sleeping thread
    std::vector<Slot> slots_;  // work n in slots_[n % depth_]
    std::thread thread_;

    // posted_ and done_ count the works; the thread runs while done_ < posted_. A thread that has
    // run out of work looks again every millisecond, and is woken at once only when half the
    // ring waits or the poster waits for it: fast pages cost no sleep and wake-up each.
    std::atomic<unsigned> posted_{0}, done_{0};
    std::atomic<bool> worker_sleeps_{false}, poster_sleeps_{false}, quit_{false}, dropping_{false};
    std::atomic<int> failure_{0};
    int failure_tag_ = 0;  // set before failure_
    std::mutex lock_;
    std::condition_variable wake_worker_, wake_poster_;
    CancelFlag cancel_;
};

}  // namespace print
