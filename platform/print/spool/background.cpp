// Work beside the program's thread.
#include "platform/print/spool/background.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace print {
namespace {

// How long cancelled work may take to stop before the wait ends without it: the user who
// pressed Abort sees the job end at once, whatever the work is stuck in.
constexpr std::chrono::milliseconds kStopGrace{600};

}  // namespace

struct BesideState {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    CancelFlag flag;
};

void CancelFlag::Cancel() {
    cancelled_.store(true, std::memory_order_release);
    std::atomic_ref<int>(raw_).store(1);
}

Beside::Beside(std::function<void(CancelFlag&)> work) : state_(std::make_shared<BesideState>()) {
    auto run = [state = state_, work = std::move(work)] {
        work(state->flag);
        std::lock_guard<std::mutex> hold(state->lock);
        state->done = true;
        state->ended.notify_all();
    };
    try {
        worker_ = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to be had: the work runs here, as it did before there were threads
    }
}

Beside::~Beside() {
    if (waited_) return;
    state_->flag.Cancel();
    Wait([] { return false; });
}

bool Beside::Wait(const std::function<bool()>& keep_going) {
    waited_ = true;
    std::unique_lock<std::mutex> hold(state_->lock);
    while (!state_->ended.wait_for(hold, kServiceInterval, [&] { return state_->done; })) {
        hold.unlock();
        bool go_on = keep_going();
        hold.lock();
        if (!go_on) {
            state_->flag.Cancel();
            if (!state_->ended.wait_for(hold, kStopGrace, [&] { return state_->done; })) {
                hold.unlock();
                worker_.detach();
                return false;
            }
        }
    }
    hold.unlock();
    if (worker_.joinable()) worker_.join();
    return true;
}

bool RunBeside(std::function<void(CancelFlag&)> work, const std::function<bool()>& keep_going) {
    return Beside(std::move(work)).Wait(keep_going);
}

}  // namespace print
