// The sending side of session requests: non-blocking connect, write, read, all inside the event loop.
#include "platform/session/client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/kernel/eventloop.h"
#include "platform/session/peer.h"

namespace session {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRetryMs = 2;  // a full listen backlog: try the connect again shortly

enum class Phase { Connect, Write, Read, Done };

// Progress of one call, driven by Connect and then by Step each time the event loop reports the
// descriptor ready. It borrows the Call and writes the outcome into it. Wait callbacks hold a raw
// pointer to this object, so it must keep its address and outlive its wait source.
struct State {
    Call* call = nullptr;
    Phase phase = Phase::Connect;
    int fd = -1;
    int wait_id = 0;
    std::vector<uint8_t> out;
    size_t sent = 0;
    std::vector<uint8_t> in;
    wire::Header header;
    bool have_header = false;

    // The wait source goes before the descriptor is closed, since the loop must not go on polling
    // a number that the system may hand out again. Both fields are reset, so a second call does
    // nothing.
    void Stop() {
        if (wait_id) kernel::RemoveWaitSource(wait_id);
        wait_id = 0;
        if (fd >= 0) close(fd);
        fd = -1;
    }
    void Fail(std::string why) {
        Stop();
        call->error = std::move(why);
        phase = Phase::Done;
    }
    // Replaces the previous source, so a call has at most one registered at a time.
    void Watch(short events) {
        if (wait_id) kernel::RemoveWaitSource(wait_id);
        wait_id = kernel::AddWaitSource(fd, events, [this](int, short) { Step(); });
    }

    // false: the listener's backlog is full, try again later
    bool Connect() {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path needs room for its terminating zero, which the copy below includes: with the
        // 108 bytes of Linux, 107 characters fit and 108 fail.
        if (call->socket.size() >= sizeof addr.sun_path) {
            Fail("socket path too long");
            return true;
        }
        std::memcpy(addr.sun_path, call->socket.c_str(), call->socket.size() + 1);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            Fail(std::strerror(errno));
            return true;
        }
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            int err = errno;
            close(fd);
            fd = -1;
            // The phase stays Connect and the descriptor is already closed, so the next round in
            // Exchange starts over with a fresh socket.
            if (err == EAGAIN || err == EINTR) return false;
            Fail(std::strerror(err));
            return true;
        }
        std::string why;
        if (!CheckPeer(fd, nullptr, &why)) {  // a socket of another user is never spoken to
            Fail(why);
            return true;
        }
        out = wire::Encode(call->request);
        phase = Phase::Write;
        Step();
        return true;
    }

    void Step() {
        if (phase == Phase::Write) {
            while (sent < out.size()) {
                // MSG_NOSIGNAL turns a receiver that has gone away into an EPIPE error here;
                // without it SIGPIPE could end the whole process.
                ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent += n;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    // Registered only when the socket buffer first fills up. Later partial writes
                    // keep the same source until the switch to reading replaces it.
                    if (!wait_id) Watch(POLLOUT);
                    return;
                }
                Fail(n < 0 ? std::strerror(errno) : "connection closed");
                return;
            }
            phase = Phase::Read;
            Watch(POLLIN);
        }
        if (phase != Phase::Read) return;
        uint8_t chunk[16384];
        for (;;) {
            // Until the header is parsed only its own bytes are wanted, then header plus body, so
            // a read never goes past the answer. A body of 20000 bytes takes at least two reads,
            // 16384 and 3616; a length of 0 ends the loop right after the header.
            size_t total = have_header ? wire::kHeaderSize + header.length : wire::kHeaderSize;
            if (in.size() == total) break;
            ssize_t n = recv(fd, chunk, std::min(total - in.size(), sizeof chunk), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                Fail("the receiver closed the connection");
                return;
            }
            in.insert(in.end(), chunk, chunk + n);
            if (!have_header && in.size() == wire::kHeaderSize) {
                std::string why;
                if (!wire::ParseHeader(in.data(), &header, &why)) {
                    Fail("bad answer: " + why);
                    return;
                }
                have_header = true;
            }
        }
        std::string why;
        auto answer = wire::DecodeBody(header.kind, in.data() + wire::kHeaderSize, header.length, &why);
        // A Refused packet counts as a completed call too: it lands in answer with error left
        // empty, so callers must look at its kind.
        if (!answer || (answer->kind != wire::Kind::Answer && answer->kind != wire::Kind::Refused)) {
            Fail(answer ? "bad answer: not an answer" : "bad answer: " + why);
            return;
        }
        call->answer = std::move(*answer);
        Stop();
        phase = Phase::Done;
    }
};

}  // namespace

// The whole text must be a number from 1 to 86399999, just under a day in milliseconds. "250"
// gives 250, while "250ms", "0" and "86400000" fall back to 5000.
int RequestTimeoutMs() {
    if (const char* s = std::getenv("WIN_SEND_TIMEOUT_MS")) {
        char* end = nullptr;
        long v = std::strtol(s, &end, 10);
        if (end != s && *end == 0 && v > 0 && v < 24L * 3600 * 1000) return static_cast<int>(v);
    }
    return 5000;
}

void Exchange(std::vector<Call>& calls, int timeout_ms, const std::function<bool()>& enough) {
    // Held by pointer because the wait callbacks capture each State's address. The calls vector
    // must likewise not be resized during the exchange, as each State points into it.
    std::vector<std::unique_ptr<State>> states;
    for (Call& c : calls) {
        c.answer.reset();
        c.error.clear();
        auto s = std::make_unique<State>();
        s->call = &c;
        states.push_back(std::move(s));
    }
    auto all_done = [&] {
        return (enough && enough()) ||
               std::all_of(states.begin(), states.end(), [](auto& s) { return s->phase == Phase::Done; });
    };
    // A negative timeout counts as zero. Even then each call gets one connect attempt, and a write
    // if that succeeds, because the loop looks at the clock only afterwards.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
    for (;;) {
        bool retrying = false;
        for (auto& s : states)
            if (s->phase == Phase::Connect && !s->Connect()) retrying = true;
        if (all_done()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        // A refused connect has no descriptor to wait on, so the wait is cut short to try again:
        // with 5000 ms left it lasts 2 ms, with 1 ms left it lasts 1. Otherwise the full remainder
        // can be used.
        int slice = static_cast<int>(retrying ? std::min<long long>(left, kRetryMs) : left);
        kernel::WaitForEvents(slice, all_done);
    }
    // Failing the open calls also removes their wait sources and closes their sockets, which must
    // happen before the states are destroyed on return.
    for (auto& s : states)
        if (s->phase != Phase::Done) s->Fail(enough && enough() ? "not needed any more" : "no answer in time");
}

std::optional<wire::Packet> CallOne(const std::string& socket, const wire::Packet& request, int timeout_ms,
                                    std::string* error) {
    std::vector<Call> calls(1);
    calls[0].socket = socket;
    calls[0].request = request;
    Exchange(calls, timeout_ms);
    // Overwritten on success too, with an empty string.
    if (error) *error = calls[0].error;
    return calls[0].answer;
}

}  // namespace session
