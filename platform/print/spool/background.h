// Slow work of the spooler (asking a CUPS server, writing into a folder) run on a thread of its
// own, so that the program's thread keeps calling the abort procedure while it waits.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace print {

// Set when the waiting side gives up; the work looks at it between its steps and inside each of
// its own waits, and stops soon after.
class CancelFlag {
public:
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    void Cancel();
    // For libcups's connect, which polls a plain int.
    int* raw() { return &raw_; }

private:
    std::atomic<bool> cancelled_{false};
    int raw_ = 0;
};

// How often the waiting thread looks up while the work runs.
constexpr std::chrono::milliseconds kServiceInterval{50};

// Runs `work` on a thread of its own. Every kServiceInterval until it ends, the calling thread
// calls `keep_going`; when that returns false, the work is cancelled and given a moment to stop.
// True when the work ran to its end (cancelled or not); false when it was left to finish on its
// own: `work` must then hold everything it uses itself (it may outlive the call).
bool RunBeside(std::function<void(CancelFlag&)> work, const std::function<bool()>& keep_going);

}  // namespace print
