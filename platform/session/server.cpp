// The session server: credentials, framing and size checks before a request reaches its handler.
#include "platform/session/server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/eventloop.h"

namespace session {
namespace {

using Clock = std::chrono::steady_clock;
// Serves the session socket from callbacks of the event loop. OnAccept checks the peer and stores
// a Conn; OnReadable gathers header and body over as many calls as it takes; Finish decodes the
// request, runs the handler and writes the answer. conns_ holds only connections still being read,
// as a whole request is moved out before its handler runs. The handler may nest event loops, so
// the server can be re-entered or even destroyed during that call.
constexpr size_t kMaxConnections = 512;
constexpr auto kIncompleteLimit = std::chrono::seconds(30);  // a client that never finishes its request
// Limits each wait for room in the socket, not the whole reply: the time starts anew after every
// partial send.
constexpr int kReplyWriteMs = 2000;

bool write_all(int fd, const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, kReplyWriteMs) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

struct Server::Conn {
    int fd = -1;
    int wait_id = 0;
    PeerCredentials peer;
    std::vector<uint8_t> buf;
    wire::Header header;
    bool have_header = false;
    Clock::time_point since = Clock::now();
    // The wait source goes before the descriptor is closed, so the loop does not watch a number
    // that may soon belong to another file.
    ~Conn() {
        if (wait_id) kernel::RemoveWaitSource(wait_id);
        if (fd >= 0) close(fd);
    }
};

void LogRefusal(const std::string& why, pid_t peer) {
    json::Value e = json::Value::object();
    e["type"] = "session-refused";
    e["reason"] = why;
    e["peer"] = static_cast<long long>(peer);
    kernel::LogEvent(std::move(e));
    std::fprintf(stderr, "win: refused a session request from process %d: %s\n", static_cast<int>(peer), why.c_str());
}

Server::Server(int listen_fd, Handler handler)
    : listen_fd_(listen_fd), handler_(std::move(handler)), alive_(std::make_shared<bool>(true)) {
    wait_id_ = kernel::AddWaitSource(listen_fd_, POLLIN, [this](int, short) { OnAccept(); });
}

// Clears the flag first, for a Finish that may still be on the stack. Dropping the connections
// also removes their callbacks, which hold this pointer.
Server::~Server() {
    *alive_ = false;
    kernel::RemoveWaitSource(wait_id_);
    conns_.clear();
    if (listen_fd_ >= 0) close(listen_fd_);
}

// Age counts from accept and is not renewed by arriving data, so a slow trickle runs out too. It
// is called from OnAccept, before the connection count is tested, so expired ones take no place.
void Server::DropStale() {
    auto now = Clock::now();
    for (auto it = conns_.begin(); it != conns_.end();) {
        if (now - it->second->since > kIncompleteLimit) it = conns_.erase(it);
        else ++it;
    }
}

void Server::OnAccept() {
    for (;;) {
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;  // EAGAIN: nothing more waiting
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        std::string why;
        if (!CheckPeer(fd, &c->peer, &why)) {
            Refuse(*c, why, wire::Refusal::Malformed, false);
            continue;
        }
        DropStale();
        if (conns_.size() >= kMaxConnections) {
            Refuse(*c, "too many open requests", wire::Refusal::Busy, true);
            continue;
        }
        c->wait_id = kernel::AddWaitSource(fd, POLLIN, [this](int fd, short) { OnReadable(fd); });
        conns_[fd] = std::move(c);
    }
}

// Counts, logs and perhaps answers, but leaves the connection open; the caller closes it by
// dropping the Conn.
void Server::Refuse(Conn& c, const std::string& why, wire::Refusal r, bool answer) {
    ++refused_;
    LogRefusal(why, c.peer.pid);
    if (answer) {
        wire::Packet p;
        p.kind = wire::Kind::Refused;
        p.value = static_cast<int64_t>(r);
        write_all(c.fd, wire::Encode(p));
    }
}

void Server::OnReadable(int fd) {
    auto it = conns_.find(fd);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    uint8_t chunk[16384];
    for (;;) {
        // Never asks for more than the current part, so the header ends exactly at kHeaderSize. A
        // body of 20000 bytes is then read as at most 16384 and the rest; a length of 0 ends the
        // loop at once.
        size_t want = c.have_header ? wire::kHeaderSize + c.header.length - c.buf.size() : wire::kHeaderSize - c.buf.size();
        if (want == 0) break;
        ssize_t n = recv(fd, chunk, std::min(want, sizeof chunk), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest comes later
        if (n <= 0) {
            // a closed connection before a whole request: a liveness probe or a client that gave up
            if (!c.buf.empty()) Refuse(c, "request cut short", wire::Refusal::Malformed, false);
            conns_.erase(it);
            return;
        }
        c.buf.insert(c.buf.end(), chunk, chunk + n);
        if (!c.have_header && c.buf.size() == wire::kHeaderSize) {
            std::string why;
            wire::Refusal r = wire::Refusal::Malformed;
            if (!wire::ParseHeader(c.buf.data(), &c.header, &why, &r)) {
                // Has to come before the erase, which destroys the Conn that c refers to.
                Refuse(c, why, r, true);
                conns_.erase(it);
                return;
            }
            c.have_header = true;
        }
    }
    // a whole request: stop watching this connection before the handler can nest loops
    std::unique_ptr<Conn> owned = std::move(it->second);
    conns_.erase(it);
    kernel::RemoveWaitSource(owned->wait_id);
    // Zero keeps the destructor from removing the source a second time.
    owned->wait_id = 0;
    Finish(std::move(owned));
}

// Owns the connection, so each return closes it, even when the server is gone by then.
void Server::Finish(std::unique_ptr<Conn> c) {
    std::string why;
    auto request = wire::DecodeBody(c->header.kind, c->buf.data() + wire::kHeaderSize, c->header.length, &why);
    if (!request || c->header.kind == wire::Kind::Answer || c->header.kind == wire::Kind::Refused) {
        Refuse(*c, request ? "an answer where a request belongs" : why, wire::Refusal::Malformed, true);
        return;
    }
    wire::Packet answer;
    // Answered without the handler: a reply shows that this process has reached its event loop.
    if (request->kind == wire::Kind::Ping) {
        answer.kind = wire::Kind::Answer;
        answer.flags = wire::kDelivered;
    } else {
        // The local copy keeps the flag alive after the server's own is gone; once it reads false,
        // no member may be touched.
        auto alive = alive_;
        answer = handler_(*request, c->peer);
        if (!*alive) return;  // the server went away inside the handler
    }
    ++answered_;
    write_all(c->fd, wire::Encode(answer));
}

}  // namespace session
