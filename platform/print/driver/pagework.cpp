// The page ends of a job beside the program's thread.
#include "platform/print/driver/pagework.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <new>
#include <system_error>

#include "win/print.h"

namespace print {
namespace {

// How long either side spins for the other before it sleeps: longer than a page of plain text
// takes to draw or to compress, so that fast pages pass without a sleep and a wake-up each.
constexpr std::chrono::microseconds kSpin{100};

using Clock = std::chrono::steady_clock;

inline void Relax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Spins until `ready` or kSpin has passed; true when ready. The clock is read only every few
// rounds: reading it each round costs more than the pause itself.
template <class Ready>
bool SpinFor(Ready ready) {
    Clock::time_point until = Clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            Relax();
        }
        if (Clock::now() >= until) return ready();
    }
}

int RunWork(const PageWork::Work& work, const CancelFlag& cancel) {
    try {
        return work(cancel);
    } catch (const std::bad_alloc&) {
        return SP_OUTOFMEMORY;
    }
}

}  // namespace

PageWork::PageWork() {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // no thread to be had: each page's work runs when it is posted
    }
}

PageWork::~PageWork() {
    Stop();
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_.store(true);
    }
    wake_worker_.notify_one();
    thread_.join();
}

void PageWork::Post(Work work) {
    pending_ = true;
    if (!thread_.joinable()) {
        result_ = RunWork(work, cancel_);
        return;
    }
    // The thread is idle (the work before was collected) and reads work_ only once it sees the
    // count move.
    work_ = std::move(work);
    posted_.fetch_add(1);
    if (worker_sleeps_.load()) {
        std::lock_guard<std::mutex> hold(lock_);
        wake_worker_.notify_one();
    }
}

void PageWork::Run() {
    unsigned seen = 0;
    for (;;) {
        auto ready = [&] { return posted_.load(std::memory_order_acquire) != seen || quit_.load(std::memory_order_acquire); };
        if (!SpinFor(ready)) {
            std::unique_lock<std::mutex> hold(lock_);
            worker_sleeps_.store(true);
            wake_worker_.wait(hold, [&] { return posted_.load() != seen || quit_.load(); });
            worker_sleeps_.store(false);
        }
        if (posted_.load(std::memory_order_acquire) == seen) return;  // told to quit, nothing left
        Work work = std::move(work_);
        int r = RunWork(work, cancel_);
        work = nullptr;  // what the work held goes before the program's thread hears it is done
        result_ = r;
        done_.store(++seen);
        if (poster_sleeps_.load()) {
            std::lock_guard<std::mutex> hold(lock_);
            wake_poster_.notify_one();
        }
    }
}

bool PageWork::WaitDone(std::chrono::milliseconds timeout) {
    auto done = [&] { return done_.load() == posted_.load(); };
    std::unique_lock<std::mutex> hold(lock_);
    poster_sleeps_.store(true);
    bool ok = timeout.count() < 0 ? (wake_poster_.wait(hold, done), true) : wake_poster_.wait_for(hold, timeout, done);
    poster_sleeps_.store(false);
    return ok;
}

int PageWork::Collect(const std::function<bool()>& keep_going, bool* stopped) {
    *stopped = false;
    if (!pending_) return 0;
    if (thread_.joinable()) {
        unsigned want = posted_.load(std::memory_order_relaxed);
        SpinFor([&] { return done_.load(std::memory_order_acquire) == want; });
        while (done_.load(std::memory_order_acquire) != want) {
            if (WaitDone(kServiceInterval)) break;
            if (!keep_going()) {
                Stop();
                *stopped = true;
                return 0;
            }
        }
    }
    pending_ = false;
    return result_;
}

void PageWork::Stop() {
    if (!pending_) return;
    cancel_.Cancel();
    if (thread_.joinable()) WaitDone(std::chrono::milliseconds(-1));
    pending_ = false;
}

}  // namespace print
