// WM_SYSCOLORCHANGE for the other programs of the session, which read the new colours from
// WIN.INI; SetSysColors already told this program's own windows.
#include <unistd.h>

#include "platform/programs/control/dialogs.h"
#include "platform/session/client.h"
#include "platform/session/registry.h"
#include "platform/session/session.h"
#include "platform/session/wire.h"

namespace control {

void BroadcastSysColorChange() {
    const session::Registry* registry = session::CurrentRegistry();
    if (!registry) return;
    int timeout = session::RequestTimeoutMs();
    for (const auto& e : registry->Live()) {
        if (e.pid == ::getpid()) continue;
        // Any one window of a program stands for all of them: its USER tells the others.
        session::wire::Packet find;
        find.kind = session::wire::Kind::Find;
        auto found = session::CallOne(e.socket, find, timeout);
        if (!found || found->kind != session::wire::Kind::Answer || !(found->flags & session::wire::kDelivered)) continue;
        session::wire::Packet post;
        post.kind = session::wire::Kind::Post;
        post.hwnd = found->hwnd;
        post.msg = WM_SYSCOLORCHANGE;
        session::CallOne(e.socket, post, timeout);
    }
}

}  // namespace control
