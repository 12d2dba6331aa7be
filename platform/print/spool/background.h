// Slow work of the spooler (asking a CUPS server, writing into a folder) run on a thread of its
// own, so that the program's thread keeps calling the abort procedure while it waits.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

struct BesideState;

// Work started on a thread of its own (or run at once where no thread is to be had), waited for
// later: what the caller does in between runs beside it.
class Beside {
public:
    explicit Beside(std::function<void(CancelFlag&)> work);
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    // Work never waited for is cancelled and given a moment to stop.
    ~Beside();
    // Every kServiceInterval until the work ends, calls `keep_going`; when that returns false,
    // the work is cancelled and given a moment to stop. True when the work ran to its end
    // (cancelled or not); false when it was left to finish on its own: the work must then hold
    // everything it uses itself (it may outlive the call).
    bool Wait(const std::function<bool()>& keep_going);

private:
    std::shared_ptr<BesideState> state_;
    std::thread worker_;
    bool waited_ = false;
};

// Runs `work` beside and waits for it at once, as Beside::Wait does.
bool RunBeside(std::function<void(CancelFlag&)> work, const std::function<bool()>& keep_going);

}  // namespace print
