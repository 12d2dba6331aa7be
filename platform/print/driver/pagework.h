// The page ends of one print job on a thread of their own: a page's output (compressing it,
// writing it into the spool file) runs beside the drawing of the next page, one page at a time,
// while the program's thread keeps calling the abort procedure whenever it has to wait for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/print/spool/background.h"

namespace print {

class PageWork {
public:
    // 0 or an SP_ code. The work looks at the flag where it may wait long (a slow printer).
    using Work = std::function<int(const CancelFlag&)>;

    PageWork();
    // Waits for the work in hand (told to stop), then ends the thread.
    ~PageWork();
    PageWork(const PageWork&) = delete;
    PageWork& operator=(const PageWork&) = delete;

    // Hands work over; the work before it must have been collected. Without a thread of its
    // own (none could be made), the work runs here.
    void Post(Work work);
    bool pending() const { return pending_; }
    // Waits for the posted work and returns its result. While it runs, `keep_going` is called
    // every kServiceInterval; when it answers false the work is told to stop, waited for, and
    // *stopped set.
    int Collect(const std::function<bool()>& keep_going, bool* stopped);
    // Tells the work in hand to stop and waits for it.
    void Stop();

private:
    void Run();
    bool WaitDone(std::chrono::milliseconds timeout);

    std::thread thread_;
    bool pending_ = false;  // posted, not yet collected (the program's thread only)
    int result_ = 0;

    // posted_ and done_ count the works; the thread runs while done_ < posted_. A short spin on
    // either side saves the sleep and wake-up of every page when pages come fast.
    std::atomic<unsigned> posted_{0}, done_{0};
    std::atomic<bool> worker_sleeps_{false}, poster_sleeps_{false}, quit_{false};
    std::mutex lock_;
    std::condition_variable wake_worker_, wake_poster_;
    Work work_;
    CancelFlag cancel_;
};

}  // namespace print
