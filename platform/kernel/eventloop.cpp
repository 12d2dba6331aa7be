// The task's wait: poll(2) over registered descriptors, polled sources and idle hooks.
#include "platform/kernel/eventloop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <vector>

namespace kernel {
namespace {

// Lets a task sleep until something happens and runs the callbacks of whatever did. Sources and
// hooks are registered in one shared Loop under ids from a single counter, and WaitForEvents goes
// round them: polled sources first, then idle hooks if it is about to block, then poll(2) and the
// callbacks of ready descriptors. The maps have no lock, so registering and waiting belong to one
// thread; WakeEventLoop touches only the atomic flag and the pipe.
struct FdSource {
    int fd;
    short events;
    FdCallback callback;
};
struct PollSource {
    std::function<bool()> poll;
    int interval_ms;
};

struct Loop {
    int next_id = 1;
    std::map<int, FdSource> fds;
    std::map<int, PollSource> polls;
    std::map<int, std::function<void()>> idle;
    // Stays at -1 when no pipe could be made; the wait and the wake then leave it out.
    int wake[2] = {-1, -1};
    // A look without waiting goes to the sources at most every kLookInterval, unless another
    // thread or a signal woke the loop meanwhile: a loop of PeekMessage (an abort procedure at
    // every page) then costs no system call on most rounds.
    std::atomic<bool> woken{false};
    std::chrono::steady_clock::time_point looked{};

    Loop() {
        if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    }
};

Loop& loop() {
    static Loop* l = new Loop;
    return *l;
}

// Works on copies, because a source may add or remove sources while it runs. One removed during
// the round is still called in that round.
bool run_polls() {
    bool any = false;
    std::vector<std::function<bool()>> polls;
    for (auto& [id, p] : loop().polls) polls.push_back(p.poll);
    // The call stands left of the ||, so an earlier true does not skip the later sources.
    for (auto& p : polls) any = p() || any;
    return any;
}

constexpr std::chrono::microseconds kLookInterval{1000};

}  // namespace

int AddWaitSource(int fd, short events, FdCallback callback) {
    Loop& l = loop();
    int id = l.next_id++;
    l.fds[id] = {fd, events, std::move(callback)};
    return id;
}

void RemoveWaitSource(int id) { loop().fds.erase(id); }

int AddPollSource(std::function<bool()> poll, int interval_ms) {
    Loop& l = loop();
    int id = l.next_id++;
    l.polls[id] = {std::move(poll), std::max(1, interval_ms)};
    return id;
}

void RemovePollSource(int id) { loop().polls.erase(id); }

int AddIdleHook(std::function<void()> hook) {
    Loop& l = loop();
    int id = l.next_id++;
    l.idle[id] = std::move(hook);
    return id;
}

void RemoveIdleHook(int id) { loop().idle.erase(id); }

void WakeEventLoop() {
    // The flag lets the next look through the rate limit, the byte ends a poll that is already
    // blocking.
    loop().woken.store(true, std::memory_order_release);
    int fd = loop().wake[1];
    if (fd >= 0) {
        char c = 1;
        // The pipe does not block. If it is full the write fails harmlessly, as the unread bytes
        // already wake the loop.
        ssize_t r = write(fd, &c, 1);
        (void)r;
    }
}

bool WaitForEvents(int timeout_ms, const std::function<bool()>& has_work) {
    using clock = std::chrono::steady_clock;
    Loop& l = loop();
    if (timeout_ms == 0) {
        auto now = clock::now();
        // After a look at 0 ms, one at 0.4 ms returns false here without asking any source; one at
        // 1 ms goes ahead.
        if (!l.woken.load(std::memory_order_acquire) && now - l.looked < kLookInterval) return false;
        l.looked = now;
    }
    // Cleared before the sources are asked, so a wake that arrives during this round still counts
    // for the next look.
    l.woken.store(false, std::memory_order_relaxed);
    const auto deadline = timeout_ms > 0 ? clock::now() + std::chrono::milliseconds(timeout_ms) : clock::time_point{};
    bool fired = false;
    auto done = [&] { return has_work && has_work(); };

    for (;;) {
        if (run_polls()) fired = true;
        if (fired && done()) return true;

        int slice = timeout_ms;
        if (timeout_ms > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            slice = static_cast<int>(std::max<long long>(0, left));
        }
        // With a timeout of 5000 and a source at 10 ms, each sleep lasts at most 10 ms and the
        // loop then asks the source again. Without a limit (-1) the interval alone decides.
        if (!l.polls.empty() && slice != 0) {
            int interval = 1000;
            for (auto& [id, p] : l.polls) interval = std::min(interval, p.interval_ms);
            slice = slice < 0 ? interval : std::min(slice, interval);
        }
        // Hooks run before every sleep, so again after each slice. They may produce work
        // themselves; the wait then ends with false, as no source has fired.
        if (slice != 0 && !fired) {
            std::vector<std::function<void()>> hooks;
            for (auto& [id, h] : l.idle) hooks.push_back(h);
            for (auto& h : hooks) h();
            if (done()) return fired;
        }

        std::vector<pollfd> pfds;
        std::vector<int> ids;
        pfds.reserve(l.fds.size() + 1);
        ids.reserve(l.fds.size() + 1);
        if (l.wake[0] >= 0) {
            pfds.push_back({l.wake[0], POLLIN, 0});
            // Source ids start at 1, which leaves 0 free to mark the pipe.
            ids.push_back(0);
        }
        for (auto& [id, s] : l.fds) {
            pfds.push_back({s.fd, s.events, 0});
            ids.push_back(id);
        }
        // Once a polled source has fired, the descriptors are only looked at, without sleeping. An
        // interrupted poll goes round again with the time left.
        int n = poll(pfds.data(), pfds.size(), fired ? 0 : slice);
        if (n < 0 && errno != EINTR) return fired;
        for (size_t i = 0; n > 0 && i < pfds.size(); ++i) {
            if (!pfds[i].revents) continue;
            fired = true;
            if (ids[i] == 0) {
                char buf[64];
                while (read(l.wake[0], buf, sizeof buf) > 0) {
                }
                continue;
            }
            auto it = l.fds.find(ids[i]);
            if (it == l.fds.end()) continue;  // removed by an earlier callback
            // The copy keeps the callback alive while it runs, even if it removes its own source.
            FdCallback cb = it->second.callback;
            cb(pfds[i].fd, pfds[i].revents);
            // Descriptors not yet served stay ready, so the next wait reports them again.
            if (done()) return true;
        }
        if (fired || timeout_ms == 0) return fired;
        if (timeout_ms > 0 && clock::now() >= deadline) return false;
    }
}

}  // namespace kernel
