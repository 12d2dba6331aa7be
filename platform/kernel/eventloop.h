// The one place where a task waits: file descriptors (sockets of automation and of other processes),
// a polled source (the desktop's event queue) and hooks that run just before the task blocks.
#pragma once

#include <functional>

namespace kernel {

using FdCallback = std::function<void(int fd, short revents)>;

// Watches fd for the poll(2) events given; the callback runs inside WaitForEvents. Returns an id.
int AddWaitSource(int fd, short events, FdCallback callback);
void RemoveWaitSource(int id);

// A source without a descriptor (SDL's event queue): called on every wait; returns true when it
// produced work. While any is registered, a blocking wait sleeps at most interval_ms at a time.
int AddPollSource(std::function<bool()> poll, int interval_ms);
void RemovePollSource(int id);

// Runs just before the task blocks (presenting dirty framebuffers, answering "wait for idle").
int AddIdleHook(std::function<void()> hook);
void RemoveIdleHook(int id);

// Waits until a source fires or timeout_ms passes (-1: no limit, 0: only look) and runs the
// callbacks of what fired. `has_work` is asked again after every callback and before blocking:
// once it returns true the wait ends. Returns true when something fired. A look (0) within a
// millisecond of the last one returns at once unless WakeEventLoop was called meanwhile.
bool WaitForEvents(int timeout_ms, const std::function<bool()>& has_work = {});

// Ends a blocking WaitForEvents from another thread or a signal handler.
void WakeEventLoop();

}  // namespace kernel
