// Proxies for other processes' top-level windows: FindWindow, SendMessage (with the memory block
// lParam points into), PostMessage, ShowWindow and SetActiveWindow across processes.
#include "platform/session/remote.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/kernel/handles.h"
#include "platform/kernel/memory.h"
#include "platform/session/client.h"
#include "platform/session/registry.h"
#include "platform/session/server.h"
#include "platform/session/session.h"

namespace session {
namespace {

// Lets this process use windows of other processes through local handles. Find asks all peers at
// once and wraps the winning window in a Proxy, which records the owning process, its socket and
// the window's handle over there. The other calls look the proxy up by its local handle, build a
// packet with Request and wait in Ask for the answer. A failed lookup or exchange comes back as an
// ordinary failed call.
struct Proxy {
    pid_t pid;
    uint64_t start;
    std::string socket;
    HWND remote;
};

class SessionRemote final : public user::RemoteWindows {
public:
    HWND Find(const char* cls, const char* title) override {
        if (!CurrentRegistry()) return 0;
        wire::Packet rq;
        rq.kind = wire::Kind::Find;
        if (cls && IS_INTRESOURCE(cls)) {
            rq.flags |= wire::kClassAtom;
            rq.value = static_cast<int64_t>(reinterpret_cast<uintptr_t>(cls));
        } else if (cls) {
            rq.flags |= wire::kHasClass;
            rq.cls = cls;
        }
        // The flag, not the text, says that a title was asked for, so an empty title differs from
        // a null one, which sets no flag.
        if (title) {
            rq.flags |= wire::kHasTitle;
            rq.title = title;
        }
        if (rq.cls.size() > wire::kMaxName || rq.title.size() > wire::kMaxName) return 0;  // no window has such a name

        std::vector<Entry> others = Peers();
        std::vector<session::Call> calls(others.size());
        for (size_t i = 0; i < others.size(); ++i) {
            calls[i].socket = others[i].socket;
            calls[i].request = rq;
        }
        // The predicate ends the wait as soon as the winner is settled, without waiting for
        // younger processes. calls and others share their indexes.
        Exchange(calls, RequestTimeoutMs(), [&] { return OldestMatch(calls) >= 0; });
        int i = OldestMatch(calls);
        if (i < 0) return 0;
        return ProxyFor(others[i].pid, others[i].start, others[i].socket, calls[i].answer->hwnd);
    }

    // Compares the start time too, so a proxy is not taken for a window of a process that reused
    // the pid.
    bool Owns(HWND hwnd) override {
        Proxy* p = Get(hwnd);
        return p && ProcessAlive(p->pid, p->start);
    }

    LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* delivered) override {
        *delivered = false;
        Proxy* p = Get(hwnd);
        if (!p) return 0;
        wire::Packet rq = Request(wire::Kind::Send, *p, msg, wp, lp);
        std::optional<kernel::GlobalSpan> span;
        // lParam may point into the middle of a block: the whole block travels, and offset tells
        // where in it the pointer stood.
        if (lp) span = kernel::FindGlobalBlock(reinterpret_cast<const void*>(lp));
        if (span) {
            if (span->size > wire::kMaxBlock) {
                LogRefusal("memory block too large to send", getpid());
                return 0;
            }
            rq.flags |= wire::kHasBlock;
            rq.offset = static_cast<uint32_t>(span->offset);
            rq.block.assign(span->base, span->base + span->size);
        }
        auto a = Ask(*p, rq);
        // *delivered stays false here, which lets the caller tell this 0 from a 0 that the
        // receiver's window returned.
        if (!a || !(a->flags & wire::kDelivered)) return 0;
        if (span && (a->flags & wire::kHasBlock) && a->block.size() == span->size) {
            // the receiver wrote into its copy: write it back, if the block is still there
            auto now = kernel::FindGlobalBlock(reinterpret_cast<const void*>(lp));
            // The block is looked up afresh after the wait and must have the same handle and size;
            // otherwise the receiver's changes are dropped, though the call still counts as
            // delivered.
            if (now && now->handle == span->handle && now->size == span->size)
                std::memcpy(now->base, a->block.data(), a->block.size());
        }
        *delivered = true;
        return static_cast<LRESULT>(a->value);
    }

    // lParam goes across as a bare number; unlike Send, no memory block travels with it.
    BOOL Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        Proxy* p = Get(hwnd);
        if (!p) return FALSE;
        auto a = Ask(*p, Request(wire::Kind::Post, *p, msg, wp, lp));
        return a && (a->flags & wire::kDelivered) && a->value ? TRUE : FALSE;
    }

    BOOL Show(HWND hwnd, int cmd) override {
        Proxy* p = Get(hwnd);
        if (!p) return FALSE;
        wire::Packet rq = Request(wire::Kind::Show, *p, 0, 0, 0);
        rq.value = cmd;
        auto a = Ask(*p, rq);
        return a && (a->flags & wire::kDelivered) ? static_cast<BOOL>(a->value) : FALSE;
    }

    HWND Activate(HWND hwnd) override {
        Proxy* p = Get(hwnd);
        if (!p) return 0;
        Proxy copy = *p;
        auto a = Ask(copy, Request(wire::Kind::Activate, copy, 0, 0, 0));
        // A value outside 1 to 0xFFFF is taken as no window. Otherwise it is a handle of the other
        // process, useless here until ProxyFor wraps it.
        if (!a || !(a->flags & wire::kDelivered) || a->value <= 0 || a->value > 0xFFFF) return 0;
        return ProxyFor(copy.pid, copy.start, copy.socket, static_cast<HWND>(a->value));
    }

private:
    Proxy* Get(HWND hwnd) { return kernel::Lookup<Proxy>(kernel::HandleKind::RemoteWindow, hwnd); }

    // Gives the same local handle for the same remote window, so handles can be compared. If pid
    // 300 ends and a new process gets that pid, the start times differ: the old handle is freed
    // and a new proxy made.
    HWND ProxyFor(pid_t pid, uint64_t start, const std::string& socket, HWND remote) {
        auto key = std::make_pair(pid, remote);
        auto it = proxies_.find(key);
        if (it != proxies_.end()) {
            Proxy* p = Get(it->second);
            if (p && p->start == start) return it->second;
            if (p) kernel::FreeHandle(it->second);
            proxies_.erase(it);
        }
        auto proxy = std::make_unique<Proxy>(Proxy{pid, start, socket, remote});
        // The proxy is recorded only after a handle was obtained; on failure the unique_ptr frees
        // it and the map is unchanged.
        HWND h = kernel::AllocHandle(kernel::HandleKind::RemoteWindow, proxy.get());
        if (!h) return 0;
        proxies_[key] = h;
        owned_.push_back(std::move(proxy));
        return h;
    }

    static wire::Packet Request(wire::Kind kind, const Proxy& p, UINT msg, WPARAM wp, LPARAM lp) {
        wire::Packet rq;
        rq.kind = kind;
        rq.hwnd = p.remote;
        rq.msg = msg;
        rq.wparam = wp;
        rq.lparam = lp;
        return rq;
    }

    static std::optional<wire::Packet> Ask(const Proxy& p, const wire::Packet& rq) {
        // a hung or vanished receiver ends as "no window": the caller sees a failed call
        auto a = CallOne(p.socket, rq, RequestTimeoutMs());
        // A Refused packet is an answer on the wire but a failed call to the caller.
        if (a && a->kind != wire::Kind::Answer) return std::nullopt;
        return a;
    }

    std::map<std::pair<pid_t, HWND>, HWND> proxies_;
    std::vector<std::unique_ptr<Proxy>> owned_;
};

}  // namespace

// Walks from the oldest and stops at the first undecided call. With a miss, a pending call and a
// match it gives -1, since the pending one could still win; once that one fails or answers without
// a window, it gives 2.
int OldestMatch(const std::vector<Call>& calls) {
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& a = calls[i].answer;
        if (a && a->kind == wire::Kind::Answer && (a->flags & wire::kDelivered) && a->hwnd) return static_cast<int>(i);
        if (!a && calls[i].error.empty()) return -1;  // an older one has not answered yet
    }
    return -1;
}

user::RemoteWindows& SessionRemoteWindows() {
    // Allocated once and not deleted, so the reference stays valid while static objects are
    // destroyed at exit.
    static SessionRemote* remote = new SessionRemote;
    return *remote;
}

}  // namespace session
