// This process's instance: registration, its session socket, and the wait for earlier instances.
#include "session/session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "session/client.h"
#include "session/server.h"

namespace session {
namespace {

struct Current {
    std::optional<Registry> registry;
    std::unique_ptr<Server> server;
    LocalWindows* local = nullptr;
    pid_t pid = 0;
};

Current& current() {
    static Current* c = new Current;
    return *c;
}

void stop_at_exit() { StopInstance(); }

}  // namespace

int StartInstance(const std::string& program, LocalWindows* local, std::string* why) {
    Current& c = current();
    if (c.server) StopInstance();
    auto reg = Registry::Open(why);
    if (!reg) return -1;
    auto r = reg->Register(program, why);
    if (!r) return -1;
    c.registry = reg;
    c.local = local;
    c.pid = getpid();
    c.server = std::make_unique<Server>(r->listen_fd, [](const wire::Packet& rq, const PeerCredentials& peer) {
        LocalWindows* lw = current().local;
        if (!lw) {
            wire::Packet p;
            p.kind = wire::Kind::Answer;
            return p;
        }
        return Answer(rq, *lw, peer.pid);
    });
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(stop_at_exit);
    }

    if (!r->others.empty()) {
        // the oldest is the first instance, the one whose windows a second one looks for
        wire::Packet ping;
        ping.kind = wire::Kind::Ping;
        CallOne(r->others.front().socket, ping, RequestTimeoutMs());
    }
    return static_cast<int>(r->others.size());
}

void StopInstance() {
    Current& c = current();
    // a forked child that never exec'd must not remove its parent's entry
    if (!c.server || c.pid != getpid()) return;
    c.server.reset();
    if (c.registry) c.registry->Unregister();
    c.registry.reset();
    c.local = nullptr;
}

const Registry* CurrentRegistry() {
    Current& c = current();
    return c.registry ? &*c.registry : nullptr;
}

}  // namespace session
