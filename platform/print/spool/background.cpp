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

struct Shared {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    CancelFlag flag;
};

}  // namespace

void CancelFlag::Cancel() {
    cancelled_.store(true, std::memory_order_release);
    std::atomic_ref<int>(raw_).store(1);
}

bool RunBeside(std::function<void(CancelFlag&)> work, const std::function<bool()>& keep_going) {
    auto shared = std::make_shared<Shared>();
    auto run = [shared, work = std::move(work)] {
        work(shared->flag);
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->done = true;
        shared->ended.notify_all();
    };
    std::thread worker;
    try {
        worker = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to be had: the work runs here, as it did before there were threads
        return true;
    }
    std::unique_lock<std::mutex> hold(shared->lock);
    while (!shared->ended.wait_for(hold, kServiceInterval, [&] { return shared->done; })) {
        hold.unlock();
        bool go_on = keep_going();
        hold.lock();
        if (!go_on) {
            shared->flag.Cancel();
            if (!shared->ended.wait_for(hold, kStopGrace, [&] { return shared->done; })) {
                hold.unlock();
                worker.detach();
                return false;
            }
        }
    }
    hold.unlock();
    worker.join();
    return true;
}

}  // namespace print
