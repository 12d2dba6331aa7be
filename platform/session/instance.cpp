// This process's instance: registration, its session socket, and the wait for earlier instances.
#include "platform/session/session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/session/client.h"
#include "platform/session/server.h"

namespace session {
namespace {

struct Silent {
    pid_t pid;
    uint64_t start;
};

struct Current {
    std::optional<Registry> registry;
    std::vector<Silent> silent;  // earlier instances that did not answer at start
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

int StartInstance(const std::string& program, const std::string& display, LocalWindows* local, std::string* why) {
    Current& c = current();
    if (c.server) StopInstance();
    c.silent.clear();
    auto reg = Registry::OpenForThisProcess(display, why);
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

    if (r->others.empty()) return 0;
    // All earlier instances are asked at once, and the wait ends as soon as the oldest one that
    // answers is known. One that is hung or stopped costs a single timeout, once: it is left out
    // of the count and of the window search, and with no other this one runs as a first copy.
    std::vector<Call> calls(r->others.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        calls[i].socket = r->others[i].socket;
        calls[i].request.kind = wire::Kind::Ping;
    }
    auto answered = [&calls](size_t i) { return calls[i].answer && calls[i].answer->kind == wire::Kind::Answer; };
    auto oldest_answering = [&]() -> int {
        for (size_t i = 0; i < calls.size(); ++i) {
            if (answered(i)) return static_cast<int>(i);
            if (calls[i].error.empty()) return -1;  // still waiting for an older one
        }
        return -1;
    };
    Exchange(calls, RequestTimeoutMs(), [&] { return oldest_answering() >= 0; });
    int oldest = oldest_answering();
    int count = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (static_cast<int>(i) < oldest || (oldest < 0 && !answered(i)))
            c.silent.push_back({r->others[i].pid, r->others[i].start});
        else
            ++count;
    }
    if (oldest < 0)
        std::fprintf(stderr, "win: the running %s (process %d) does not answer; starting as a first copy\n",
                     program.c_str(), static_cast<int>(r->others.front().pid));
    return count;
}

std::vector<Entry> Peers() {
    Current& c = current();
    std::vector<Entry> out;
    if (!c.registry) return out;
    for (const Entry& e : c.registry->Live()) {
        if (e.pid == getpid()) continue;
        bool silent = false;
        for (const Silent& s : c.silent) silent = silent || (s.pid == e.pid && s.start == e.start);
        if (!silent) out.push_back(e);
    }
    return out;
}

void StopInstance() {
    Current& c = current();
    // a forked child that never exec'd must not remove its parent's entry
    if (!c.server || c.pid != getpid()) return;
    c.server.reset();
    if (c.registry) c.registry->Unregister();
    c.registry.reset();
    c.silent.clear();
    c.local = nullptr;
}

const Registry* CurrentRegistry() {
    Current& c = current();
    return c.registry ? &*c.registry : nullptr;
}

}  // namespace session
