// USER's side of the session: its top-level windows answer other processes' requests.
#include "platform/session/remote.h"
#include "win/user.h"

namespace session {
namespace {

// Lets the session reach this process's windows: each request that comes in through the
// LocalWindows interface is passed on to USER. ConnectUser joins both directions, giving USER the
// object for other processes' windows and returning this one to the caller.
class UserWindows final : public LocalWindows {
public:
    std::vector<Window> TopLevel() override {
        std::vector<Window> out;
        for (const auto& w : user::LocalTopLevelWindows()) out.push_back({w.hwnd, w.cls, w.title, w.visible});
        return out;
    }
    LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool send) override {
        return user::DeliverIncoming(hwnd, msg, wp, lp, send);
    }
    BOOL Show(HWND hwnd, int cmd) override { return ShowWindow(hwnd, cmd); }
    HWND Activate(HWND hwnd) override { return SetActiveWindow(hwnd); }
};

}  // namespace

LocalWindows* ConnectUser() {
    // Made on the first call and never deleted, so the pointer stays valid until the process ends;
    // later calls return the same object.
    static UserWindows* local = new UserWindows;
    user::SetRemoteWindows(&SessionRemoteWindows());
    return local;
}

}  // namespace session
