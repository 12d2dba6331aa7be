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
#include <set>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/eventloop.h"
#include "platform/user/automation.h"
#include "platform/user/wnd.h"

namespace user {
namespace {

constexpr size_t kMaxRequest = 1 << 20;
// A client costs the program little whatever it does: a few of its requests are handled per pass
// of the task's wait, few are read ahead, and its answers never wait for it to read them. One
// request, one answer: a client that reads has at most one answer unread; one that only sends is
// dropped once its unread answers pass kMaxUnread.
constexpr size_t kPerPass = 8;
constexpr size_t kMaxQueued = 64;
constexpr size_t kMaxUnread = 4 << 20;
constexpr int kBacklogIntervalMs = 10;

struct Client {
    int fd = -1;
    int source = 0;
    short events = 0;        // what `source` watches
    std::string in;
    std::deque<std::string> lines;
    bool busy = false;       // a request awaits its answer
    bool pumping = false;    // inside Pump: an answer given at once does not pump again
    bool skipping = false;   // inside an oversized request, up to its newline
    bool ended = false;      // the client sends no more; it goes once all is answered
    std::string out;         // answers not yet taken by the socket
};

struct Server {
    int listenFd = -1;
    std::map<int, Client> clients;
    int nextId = 1;
    int pollSource = 0;
    std::set<int> backlog;   // clients with requests left over from their last pass
    int backlogSource = 0;
};
Server& AutomationServer() {
    static auto* s = new Server;
    return *s;
}

Client* Find(int id) {
    auto it = AutomationServer().clients.find(id);
    return it == AutomationServer().clients.end() ? nullptr : &it->second;
}

void CloseClient(int id);
void Pump(int id);
void OnEvent(int id, short revents);

// Watches the socket for requests while few wait, and for room while answers wait. A client that
// needs neither is not watched at all, so that a hung-up one does not wake the wait for ever.
void Watch(int id) {
    Client* c = Find(id);
    if (!c) return;
    short want = static_cast<short>((!c->ended && c->lines.size() < kMaxQueued ? POLLIN : 0) | (c->out.empty() ? 0 : POLLOUT));
    if (c->source && c->events == want) return;
    if (c->source) kernel::RemoveWaitSource(c->source);
    c->source = want ? kernel::AddWaitSource(c->fd, want, [id](int, short revents) { OnEvent(id, revents); }) : 0;
    c->events = want;
}

// Closes a client that has ended once nothing of it is left to do; true when it went.
bool CloseIfDone(int id) {
    Client* c = Find(id);
    if (!c || !c->ended || c->busy || !c->lines.empty() || !c->out.empty()) return false;
    CloseClient(id);
    return true;
}

// Hands the socket what it takes now, never waiting; false when the client is gone.
bool Flush(int id) {
    Client* c = Find(id);
    if (!c) return false;
    size_t off = 0;
    while (off < c->out.size()) {
        ssize_t n = send(c->fd, c->out.data() + off, c->out.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            off += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        CloseClient(id);
        return false;
    }
    c->out.erase(0, off);
    if (c->out.size() > kMaxUnread) {
        std::fprintf(stderr, "automation: a client that does not read its answers was dropped\n");
        CloseClient(id);
        return false;
    }
    if (CloseIfDone(id)) return false;
    Watch(id);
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
    Server& s = AutomationServer();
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

// Requests left over go on at the next pass; doing them counts as no work for the wait, so the
// task still blocks, presents and answers "wait idle" between passes.
void Backlog(int id) {
    Server& s = AutomationServer();
    s.backlog.insert(id);
    if (s.backlogSource) return;
    s.backlogSource = kernel::AddPollSource([] {
        std::set<int> ids;
        ids.swap(AutomationServer().backlog);
        for (int id : ids) Pump(id);
        if (AutomationServer().backlog.empty() && AutomationServer().backlogSource) {
            kernel::RemovePollSource(AutomationServer().backlogSource);
            AutomationServer().backlogSource = 0;
        }
        return false;
    }, kBacklogIntervalMs);
}

void Answer(int id, json::Value v) {
    Client* c = Find(id);
    if (!c) return;
    c->busy = false;
    c->out += ToUtf8(v).dump() + "\n";
    bool later = !c->pumping;  // a wait's answer: the requests behind it go on now
    if (Flush(id) && later) Pump(id);
}

void Serve(int id, const std::string& line) {
    if (line == "\x01oversized") {
        Answer(id, automation::Error("request too large"));
        return;
    }
    std::string why;
    auto req = json::parse(line, &why, 32);
    if (!req || !req->is_object()) {
        Answer(id, automation::Error("malformed request: " + (why.empty() ? std::string("not an object") : why)));
        return;
    }
    automation::Handle(*req, id, [id](json::Value v) { Answer(id, std::move(v)); });
}

// Handles queued lines, a few per pass, until one waits for its answer.
void Pump(int id) {
    for (size_t handled = 0;; ++handled) {
        Client* c = Find(id);
        if (!c) return;
        if (c->busy || c->lines.empty()) break;
        if (handled == kPerPass) {
            Backlog(id);
            break;
        }
        std::string line = std::move(c->lines.front());
        c->lines.pop_front();
        c->busy = true;
        c->pumping = true;
        Serve(id, line);
        if (Client* after = Find(id)) after->pumping = false;
    }
    if (!CloseIfDone(id)) Watch(id);
    UpdatePollSource();
}

void CloseClient(int id) {
    Client* c = Find(id);
    if (!c) return;
    if (c->source) kernel::RemoveWaitSource(c->source);
    close(c->fd);
    AutomationServer().clients.erase(id);
    AutomationServer().backlog.erase(id);
    automation::DropClient(id);
    UpdatePollSource();
}

void OnReadable(int id) {
    Client* c = Find(id);
    if (!c) return;
    char buf[65536];
    ssize_t n = recv(c->fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n < 0) {
        CloseClient(id);
        return;
    }
    if (n == 0) {
        // It sends no more, but may still read what it asked for.
        c->ended = true;
        Pump(id);
        return;
    }
    c->in.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = c->in.find('\n')) != std::string::npos;) {
        std::string line = c->in.substr(0, nl);
        c->in.erase(0, nl + 1);
        if (c->skipping) {
            // The end of an oversized request: it gets its one answer now.
            c->skipping = false;
            c->lines.push_back("\x01oversized");
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        c->lines.push_back(line.size() > kMaxRequest ? std::string("\x01oversized") : std::move(line));
    }
    if (c->in.size() > kMaxRequest) {
        c->in.clear();
        c->skipping = true;
    }
    Pump(id);
}

void OnEvent(int id, short revents) {
    if ((revents & POLLOUT) && !Flush(id)) return;
    if (revents & (POLLIN | POLLHUP | POLLERR)) OnReadable(id);
}

void OnAccept() {
    int fd = accept4(AutomationServer().listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int id = AutomationServer().nextId++;
    AutomationServer().clients[id].fd = fd;
    Watch(id);
}

}  // namespace

void StartAutomation(const char* path) {
    Server& s = AutomationServer();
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
