// The session layer's remote windows, consulted for handles that are not local windows.
#include "platform/user/remote.h"

#include "platform/user/wnd.h"

namespace user {
namespace {
RemoteWindows* remote = nullptr;
}

void SetRemoteWindows(RemoteWindows* r) { remote = r; }

RemoteWindows* Remote() { return remote; }

}  // namespace user
