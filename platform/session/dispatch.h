// The receiving side of session requests: what this process's windows do with them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/session/wire.h"
#include "win/types.h"

namespace session {

// This process's top-level windows and the calls that act on them (USER provides them).
class LocalWindows {
public:
    struct Window {
        HWND hwnd = 0;
        std::string cls;
        std::string title;
        bool visible = false;
    };
    virtual ~LocalWindows() = default;
    virtual std::vector<Window> TopLevel() = 0;
    // Runs the message now (send) or queues it (post); the window procedure's result.
    virtual LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool send) = 0;
    virtual BOOL Show(HWND hwnd, int cmd) = 0;
    virtual HWND Activate(HWND hwnd) = 0;
};

// Whether a top-level window matches FindWindow's class (case ignored) and title (exact); either may be absent.
bool WindowMatches(const LocalWindows::Window& w, const wire::Packet& find);

// Messages whose lParam is a pointer: they are refused without a memory block to point into,
// since a pointer of another process would point at random memory here.
bool TakesPointer(UINT msg);

// Answers one request from another process. Without a block, an lParam wider than 32 bits can
// only be the sender's pointer and is refused. A memory block that came with a Send is copied
// here; the window procedure's lParam points at the same offset in the copy, which lives until
// it returns; changes it made travel back in the answer.
wire::Packet Answer(const wire::Packet& request, LocalWindows& local, pid_t peer = 0);

}  // namespace session
