// The automation server: JSON lines on the Unix socket named by WIN_AUTOMATION, one request and one
// answer each, served from the task's own wait so that it answers inside any message loop.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "kernel/codepage.h"
#include "kernel/eventloop.h"
#include "user/automation.h"
#include "user/wnd.h"

namespace user {
namespace {

constexpr size_t kMaxRequest = 1 << 20;
// Answers a client has not read yet. One request, one answer: a client that reads keeps at most
// one here; one that only sends is dropped past this, so that it costs the program nothing.
constexpr size_t kMaxUnread = 4 << 20;

struct Client {
    int fd;
    int source;
    std::string in;
    std::deque<std::string> lines;
    bool busy = false;      // a request awaits its answer
    bool skipping = false;  // inside an oversized request, up to its newline
    std::string out;        // answers not yet taken by the socket
    bool watchingOut = false;
};

struct Server {
    int listenFd = -1;
    std::map<int, Client> clients;
    int nextId = 1;
    int pollSource = 0;
};
Server& S() {
    static auto* s = new Server;
    return *s;
}

void CloseClient(int id);
void Pump(int id);

void OnEvent(int id, short revents);

void Watch(int id, Client& c, bool out) {
    if (c.source && c.watchingOut == out) return;
    if (c.source) kernel::RemoveWaitSource(c.source);
    c.watchingOut = out;
    c.source = kernel::AddWaitSource(c.fd, static_cast<short>(POLLIN | (out ? POLLOUT : 0)),
                                     [id](int, short revents) { OnEvent(id, revents); });
}

// Hands what the socket takes now to it, never waiting; false when the client is gone.
bool Flush(int id) {
    auto it = S().clients.find(id);
    if (it == S().clients.end()) return false;
    Client& c = it->second;
    size_t off = 0;
    while (off < c.out.size()) {
        ssize_t n = send(c.fd, c.out.data() + off, c.out.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            off += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        CloseClient(id);
        return false;
    }
    c.out.erase(0, off);
    if (c.out.size() > kMaxUnread) {
        std::fprintf(stderr, "automation: a client that does not read its answers was dropped\n");
        CloseClient(id);
        return false;
    }
    Watch(id, c, !c.out.empty());
    return true;
}

// The strings of an answer are text of the code page; the protocol speaks UTF-8.
json::Value ToUtf8(const json::Value& v) {
    switch (v.type()) {
        case json::Value::Type::String: return kernel::AnsiToUtf8(v.as_string());
        case json::Value::Type::Array: {
            json::Value a = json::Value::array();
            for (const auto& item : v.items()) a.push_back(ToUtf8(item));
            return a;
        }
        case json::Value::Type::Object: {
            json::Value o = json::Value::object();
            for (const auto& [key, member] : v.members()) o[kernel::AnsiToUtf8(key)] = ToUtf8(member);
            return o;
        }
        default: return v;
    }
}

void UpdatePollSource() {
    Server& s = S();
    bool want = automation::HasWaits();
    if (want && !s.pollSource) s.pollSource = kernel::AddPollSource([] {
        automation::CheckWaits(false);
        return false;
    }, 10);
    if (!want && s.pollSource) {
        kernel::RemovePollSource(s.pollSource);
        s.pollSource = 0;
    }
}

void Answer(int id, json::Value v) {
    auto it = S().clients.find(id);
    if (it == S().clients.end()) return;
    it->second.busy = false;
    it->second.out += ToUtf8(v).dump() + "\n";
    if (!Flush(id)) return;
    Pump(id);
}

// Handles queued lines until one waits for its answer.
void Pump(int id) {
    for (;;) {
        auto it = S().clients.find(id);
        if (it == S().clients.end() || it->second.busy || it->second.lines.empty()) break;
        std::string line = std::move(it->second.lines.front());
        it->second.lines.pop_front();
        it->second.busy = true;
        if (line == "\x01oversized") {
            Answer(id, automation::Error("request too large"));
            continue;
        }
        std::string why;
        auto req = json::parse(line, &why, 32);
        if (!req || !req->is_object()) {
            Answer(id, automation::Error("malformed request: " + (why.empty() ? std::string("not an object") : why)));
            continue;
        }
        automation::Handle(*req, id, [id](json::Value v) { Answer(id, std::move(v)); });
    }
    UpdatePollSource();
}

void CloseClient(int id) {
    auto it = S().clients.find(id);
    if (it == S().clients.end()) return;
    kernel::RemoveWaitSource(it->second.source);
    close(it->second.fd);
    S().clients.erase(it);
    automation::DropClient(id);
    UpdatePollSource();
}

void OnReadable(int id) {
    auto it = S().clients.find(id);
    if (it == S().clients.end()) return;
    char buf[65536];
    ssize_t n = recv(it->second.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        CloseClient(id);
        return;
    }
    if (n < 0) return;
    Client& c = it->second;
    c.in.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = c.in.find('\n')) != std::string::npos;) {
        std::string line = c.in.substr(0, nl);
        c.in.erase(0, nl + 1);
        if (c.skipping) {
            // The end of an oversized request: it gets its one answer now.
            c.skipping = false;
            c.lines.push_back("\x01oversized");
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        c.lines.push_back(line.size() > kMaxRequest ? std::string("\x01oversized") : std::move(line));
    }
    if (c.in.size() > kMaxRequest) {
        c.in.clear();
        c.skipping = true;
    }
    Pump(id);
}

void OnEvent(int id, short revents) {
    if ((revents & POLLOUT) && !Flush(id)) return;
    if (revents & (POLLIN | POLLHUP | POLLERR)) OnReadable(id);
}

void OnAccept() {
    int fd = accept4(S().listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int id = S().nextId++;
    Client& c = S().clients[id] = Client{fd, 0, {}, {}, false, false, {}, false};
    Watch(id, c, false);
}

}  // namespace

void StartAutomation(const char* path) {
    Server& s = S();
    if (s.listenFd >= 0) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof addr.sun_path) {
        std::fprintf(stderr, "automation: socket path too long: %s\n", path);
        return;
    }
    std::strcpy(addr.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    unlink(path);
    mode_t old = umask(0177);  // the socket is the user's alone: mode 0600
    int r = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (r != 0 || listen(fd, 8) != 0) {
        std::fprintf(stderr, "automation: cannot listen on %s: %s\n", path, std::strerror(errno));
        close(fd);
        return;
    }
    chmod(path, 0600);
    s.listenFd = fd;
    kernel::AddWaitSource(fd, POLLIN, [](int, short) { OnAccept(); });
}

void AutomationIdle() {
    if (!automation::HasWaits()) return;
    automation::CheckWaits(!HasPendingWork());
    UpdatePollSource();
}

}  // namespace user
