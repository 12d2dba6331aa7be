// Hooks between USER and the session layer: windows of other processes of the session, and
// messages that other processes deliver to this one.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

namespace user {

// The session layer's view of top-level windows that live in other processes. Their handles are
// HandleKind::RemoteWindow proxies; USER asks this object whenever a handle is not a local window.
class RemoteWindows {
public:
    virtual ~RemoteWindows() = default;
    // A top-level window of another process matching class and/or title (null: any), or 0.
    virtual HWND Find(const char* cls, const char* title) = 0;
    // True when `hwnd` is a proxy this object knows (and its process is alive).
    virtual bool Owns(HWND hwnd) = 0;
    // Delivers synchronously; *delivered is false when the other process could not be reached.
    virtual LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* delivered) = 0;
    virtual BOOL Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL Show(HWND hwnd, int cmd) = 0;
    virtual HWND Activate(HWND hwnd) = 0;
};

// Installs the session layer's object (null removes it). USER does not own it.
void SetRemoteWindows(RemoteWindows* remote);

struct TopLevelInfo {
    HWND hwnd;
    std::string cls;
    std::string title;
    bool visible;
};

// This process's top-level windows, in creation order.
std::vector<TopLevelInfo> LocalTopLevelWindows();

// Runs a message that another process delivered: a send calls the window procedure now and
// returns its result; a post queues the message (result 1 when queued). 0 for a dead window.
LRESULT DeliverIncoming(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool send);

}  // namespace user
