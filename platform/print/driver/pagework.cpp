// The page ends of a job beside the program's thread.
#include "platform/print/driver/pagework.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <new>
#include <system_error>

#include "win/print.h"

namespace print {
namespace {

// How long the posting side spins for the thread before it sleeps: longer than a page of plain
// text takes to draw or to compress, so that a full ring frees a place without a sleep.
constexpr std::chrono::microseconds kSpin{100};
// How long works may wait for a thread that sleeps before it looks for them itself: the posting
// side wakes it only when the ring is half full, so that fast pages cost no wake-up each.
constexpr std::chrono::microseconds kLookForWork{1000};

using Clock = std::chrono::steady_clock;

// How often a wait serves the waiting thread: half the interval, so that one wait ending and
// the next beginning still keep to it.
constexpr auto kServiceSlice = kServiceInterval / 2;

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

PageWork::PageWork(unsigned depth) : depth_(std::max(1u, depth)), wake_at_(std::max(1u, depth_ / 2)), slots_(depth_) {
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

void PageWork::Ran(int result, int tag) {
    if (result >= 0 || failure_.load(std::memory_order_relaxed)) return;
    failure_tag_ = tag;
    failure_.store(result, std::memory_order_release);
}

void PageWork::Post(Work work, int tag) {
    if (!thread_.joinable()) {
        if (!failure_.load() && !dropping_.load()) Ran(RunWork(work, cancel_), tag);
        return;
    }
    // The slot's work ended before done_ moved past it, and the thread reads the slot only once
    // it sees posted_ move.
    unsigned n = posted_.load(std::memory_order_relaxed);
    slots_[n % depth_] = Slot{std::move(work), tag};
    posted_.store(n + 1);
    if (worker_sleeps_.load() && n + 1 - done_.load() >= wake_at_) WakeWorker();
}

void PageWork::WakeWorker() {
    std::lock_guard<std::mutex> hold(lock_);
    wake_worker_.notify_one();
}

void PageWork::Run() {
    unsigned seen = 0;
    for (;;) {
        auto ready = [&] { return posted_.load() != seen || quit_.load(); };
        if (!ready()) {
            std::unique_lock<std::mutex> hold(lock_);
            worker_sleeps_.store(true);
            while (!wake_worker_.wait_for(hold, kLookForWork, ready)) {
            }
            worker_sleeps_.store(false);
        }
        if (posted_.load(std::memory_order_acquire) == seen) return;  // told to quit, nothing left
        Slot& slot = slots_[seen % depth_];
        Work work = std::move(slot.work);
        slot.work = nullptr;
        if (!failure_.load(std::memory_order_relaxed) && !dropping_.load(std::memory_order_acquire))
            Ran(RunWork(work, cancel_), slot.tag);
        work = nullptr;  // what the work held goes before the program's thread hears it is done
        done_.store(++seen);
        if (poster_sleeps_.load()) {
            std::lock_guard<std::mutex> hold(lock_);
            wake_poster_.notify_one();
        }
    }
}

template <class Ready>
bool PageWork::WaitUntil(Ready ready, const std::function<bool()>& keep_going) {
    if (!thread_.joinable() || ready()) return true;
    if (worker_sleeps_.load()) WakeWorker();  // the works waited for may not have woken it
    if (SpinFor(ready)) return true;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            poster_sleeps_.store(true);
            bool ok = keep_going ? wake_poster_.wait_for(hold, kServiceSlice, ready) : (wake_poster_.wait(hold, ready), true);
            poster_sleeps_.store(false);
            if (ok) return true;
        }
        if (!keep_going()) return false;
    }
}

void PageWork::WaitRoom(const std::function<bool()>& keep_going, bool* stopped) {
    unsigned posted = posted_.load(std::memory_order_relaxed);
    *stopped = !WaitUntil([&] { return posted - done_.load() < depth_; }, keep_going);
    if (*stopped) Stop();
}

int PageWork::Collect(const std::function<bool()>& keep_going, bool* stopped) {
    unsigned posted = posted_.load(std::memory_order_relaxed);
    *stopped = !WaitUntil([&] { return done_.load() == posted; }, keep_going);
    if (*stopped) {
        Stop();
        return 0;
    }
    return Failure(nullptr);
}

int PageWork::Failure(int* tag) const {
    int f = failure_.load(std::memory_order_acquire);
    if (tag) *tag = f ? failure_tag_ : 0;
    return f;
}

void PageWork::Stop() {
    if (!pending()) return;
    dropping_.store(true);
    cancel_.Cancel();
    unsigned posted = posted_.load(std::memory_order_relaxed);
    WaitUntil([&] { return done_.load() == posted; }, {});
}

}  // namespace print
