// The automation client of the end-to-end tests: process start and stop, socket, JSON lines.
#include "tests/support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

// Runs a program as a child process and talks to it over a Unix socket. Start makes a temp
// directory, builds the environment, forks, and lets Connect poll until the socket accepts. After
// that all traffic goes through Request, which sends one JSON line and waits for one line back;
// the shorthands build the object and pick a member of the answer. Answers are matched to requests
// by order alone, so only one request may be under way. status_ stays -1 until the child is
// reaped, which Connect, Wait or Kill may do, and guards against waiting for it twice.
extern char** environ;

namespace ost::test {
namespace {

using Clock = std::chrono::steady_clock;

// Has the same shape as a refusal by the program, so callers test "ok" without telling the two
// apart.
json::Value Failure(const std::string& why) {
    json::Value v = json::Value::object();
    v["ok"] = false;
    v["error"] = why;
    return v;
}

std::string BinDir() {
    const char* d = std::getenv("OST_BIN_DIR");
    return d ? d : ".";
}

}  // namespace

// The directory must exist already, as opening a file does not create one.
bool WriteWinIni(const std::string& dir, const std::string& text) {
    std::ofstream f(dir + "/WIN.INI", std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

// Never returns null: a failure leaves the object unconnected with the reason in error().
std::unique_ptr<Program> Program::Start(const std::string& name, const std::vector<std::string>& args,
                                        const Env& env, int connect_timeout_ms) {
    std::unique_ptr<Program> p(new Program);
    std::string base = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string templ = base + "/ost-XXXXXX";
    // mkdtemp writes the final name into its argument, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        p->error_ = "mkdtemp failed";
        return p;
    }
    p->tmp_ = buf.data();
    p->windir_ = p->tmp_ + "/windows";
    p->socket_ = p->tmp_ + "/automation.sock";
    mkdir(p->windir_.c_str(), 0700);

    Env full = {{"WIN_DISPLAY", "headless"}, {"WIN_AUTOMATION", p->socket_}, {"WINDIR", p->windir_}};
    // A caller's entry replaces the default of the same name or is added. If the caller repeats a
    // name, the last value wins.
    for (auto& kv : env) {
        bool replaced = false;
        for (auto& f : full)
            if (f.first == kv.first) f.second = kv.second, replaced = true;
        if (!replaced) full.push_back(kv);
    }
    // What the program really gets, also when the caller chose its own WINDIR.
    for (auto& f : full)
        if (f.first == "WINDIR") p->windir_ = f.second;
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        std::string key = s.substr(0, s.find('='));
        bool overridden = false;
        // Inherited variables that are set above are dropped, so the program does not get two
        // values for one name.
        for (auto& f : full) overridden = overridden || f.first == key;
        if (!overridden) envs.push_back(s);
    }
    for (auto& f : full) envs.push_back(f.first + "=" + f.second);

    // A name with a slash is used as a path as it stands; "demo" alone becomes <bin dir>/demo.
    std::string path = name.find('/') == std::string::npos ? BinDir() + "/" + name : name;
    std::vector<std::string> argv_s = {path};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // These arrays point into the strings of argv_s and envs, which must not change until execve
    // has used them.
    std::vector<char*> argv, envp;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    // All strings and arrays are ready before the fork, because the child of a threaded process
    // may make only a few kinds of call before execve, and allocating memory is not among them.
    pid_t pid = fork();
    if (pid < 0) {
        p->error_ = "fork failed";
        return p;
    }
    if (pid == 0) {
        // A group of its own, so that what the program starts (WinExec) ends with it.
        setpgid(0, 0);
        execve(path.c_str(), argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and buffered output copied
        // from the test process; 127 is the shell's status for a command not found.
        _exit(127);
    }
    p->pid_ = pid;
    // The result is dropped on purpose, since callers look at connected(). With a timeout of 0
    // this gives up at once and ConnectNow can try later.
    p->Connect(connect_timeout_ms);
    return p;
}

Program::~Program() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // The child is ended and reaped first, then the rest of its group, and only then is the
    // directory removed, so that they do not go on writing into it.
    if (pid_ > 0 && status_ < 0) Kill();
    // Programs it started would otherwise outlive the test and hold its output open.
    if (pid_ > 0) kill(-pid_, SIGKILL);
    if (!tmp_.empty()) {
        std::error_code ec;
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(tmp_, ec);
    }
}

bool Program::Connect(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path is a small fixed array. Using >= keeps room for the terminator that strcpy adds,
    // and a long TMPDIR can reach this limit.
    if (socket_.size() >= sizeof addr.sun_path) {
        error_ = "socket path too long";
        return false;
    }
    std::strcpy(addr.sun_path, socket_.c_str());
    while (Clock::now() < deadline) {
        int st;
        // Looks at the child on each round, so that a program which dies while starting is
        // reported at once instead of after the whole timeout.
        if (status_ < 0 && waitpid(pid_, &st, WNOHANG) == pid_) {
            // An exit code is kept as it is and a signal becomes 128 plus its number: SIGKILL, 9,
            // gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            error_ = "program ended with status " + std::to_string(status_) + " before it could be reached";
            return false;
        }
        // Each attempt uses a new socket, as one whose connect failed cannot be relied on for
        // another try. SOCK_CLOEXEC keeps it out of programs started later.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            fd_ = fd;
            return true;
        }
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "no automation socket at " + socket_;
    return false;
}

bool Program::SendLine(const std::string& line) {
    std::string data = line + "\n";
    size_t off = 0;
    while (off < data.size()) {
        // send may take only part of the data, so off moves on by what was taken. MSG_NOSIGNAL
        // turns a vanished peer into an error instead of a SIGPIPE that would end the test.
        ssize_t n = send(fd_, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Bytes after the newline stay in pending_ for the next call, and so does a partial line when the
// time runs out.
bool Program::ReadLine(std::string* line, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            *line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd pfd{fd_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline decides.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        char buf[65536];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

// The line must not contain a newline, because SendLine adds the one that ends the request.
json::Value Program::Request(const std::string& line, int timeout_ms) {
    if (fd_ < 0) return Failure("not connected: " + error_);
    if (!SendLine(line)) return Failure("send failed");
    std::string answer;
    if (!ReadLine(&answer, timeout_ms)) return Failure("no answer within " + std::to_string(timeout_ms) + " ms");
    std::string why;
    auto v = json::parse(answer, &why);
    if (!v || !v->is_object()) return Failure("malformed answer: " + why);
    return *v;
}

json::Value Program::Request(const json::Value& request, int timeout_ms) {
    return Request(request.dump(), timeout_ms);
}

namespace {
json::Value Op(const char* op) {
    json::Value v = json::Value::object();
    v["op"] = op;
    return v;
}
}  // namespace

json::Value Program::Windows() { return Request(Op("windows")).get("windows"); }

json::Value Program::Controls(int hwnd) {
    json::Value r = Op("controls");
    r["hwnd"] = hwnd;
    return Request(r).get("controls");
}

// Fetches the whole list on each call, so the entry shows the present state. The default of -99999
// keeps entries without an id from matching ordinary ids.
json::Value Program::Control(int hwnd, int id) {
    json::Value all = Controls(hwnd);
    for (auto& c : all.items())
        if (c.get("id").as_int(-99999) == id) return c;
    return {};
}

// The title must match exactly, and the first visible window wins.
int Program::FindWindowByTitle(const std::string& title) {
    json::Value all = Windows();
    for (auto& w : all.items())
        if (w.get("title").as_string() == title && w.get("visible").as_bool()) return static_cast<int>(w.get("hwnd").as_int());
    return 0;
}

bool Program::Click(int hwnd, int id, bool dbl) {
    json::Value r = Op("click");
    r["hwnd"] = hwnd;
    r["id"] = id;
    if (dbl) r["double"] = true;
    return Request(r).get("ok").as_bool();
}

bool Program::ClickAt(int x, int y, bool dbl) {
    json::Value r = Op("click");
    r["x"] = x;
    r["y"] = y;
    if (dbl) r["double"] = true;
    return Request(r).get("ok").as_bool();
}

bool Program::Drag(int x, int y, int to_x, int to_y) {
    json::Value r = Op("drag");
    r["x"] = x;
    r["y"] = y;
    r["to_x"] = to_x;
    r["to_y"] = to_y;
    return Request(r).get("ok").as_bool();
}

bool Program::Key(const std::string& keys) {
    json::Value r = Op("key");
    r["keys"] = keys;
    return Request(r).get("ok").as_bool();
}

bool Program::Type(const std::string& text) {
    json::Value r = Op("type");
    r["text"] = text;
    return Request(r).get("ok").as_bool();
}

bool Program::WaitIdle(int timeout_ms) {
    json::Value r = Op("wait");
    r["for"] = "idle";
    r["timeout_ms"] = timeout_ms;
    // The client waits five seconds longer than the program was told to, so 10000 becomes 15000.
    // The program's own timeout answer thus arrives in time and is not left over to be taken for
    // the answer to the next request.
    return Request(r, timeout_ms + 5000).get("ok").as_bool();
}

int Program::WaitWindow(const std::string& title, int timeout_ms) {
    json::Value r = Op("wait");
    r["for"] = "window";
    r["title"] = title;
    r["timeout_ms"] = timeout_ms;
    json::Value a = Request(r, timeout_ms + 5000);
    // A window that did not appear gives 0, which tells it from a valid handle.
    return a.get("ok").as_bool() ? static_cast<int>(a.get("hwnd").as_int()) : 0;
}

json::Value Program::Events() { return Request(Op("events")).get("events"); }

bool Program::Capture(int hwnd, const std::string& png_path) {
    json::Value r = Op("capture");
    r["hwnd"] = hwnd;
    r["path"] = png_path;
    return Request(r).get("ok").as_bool();
}

// Returns the stored status if the child is already reaped. The deadline is checked after waitpid,
// so a timeout of 0 still looks once; -1 also covers a failing waitpid.
int Program::Wait(int timeout_ms) {
    if (status_ >= 0) return status_;
    if (pid_ <= 0) return -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int st;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        if (r < 0 || Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The socket is closed before the signal, so later requests fail as not connected. A program that
// outlasts the timeout is killed, giving 137.
int Program::Stop(int timeout_ms) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (status_ >= 0 || pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int s = Wait(timeout_ms);
    if (s >= 0) return s;
    Kill();
    return status_;
}

void Program::Kill() {
    if (pid_ <= 0 || status_ >= 0) return;
    kill(pid_, SIGKILL);
    int st;
    // This wait may block because SIGKILL cannot be caught. If the program had ended just before,
    // its real status is collected here.
    if (waitpid(pid_, &st, 0) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace ost::test
