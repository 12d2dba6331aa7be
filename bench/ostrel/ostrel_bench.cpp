// Ostrel as a whole process, as a user runs it: `win ostrel FILE` headless, timed from just before
// its start to its exit, driven through the automation socket (main dialog, Ok, document
// delivered, Cancel) with a client that adds as little as it can: it waits in poll(2), learns of
// the delivered job from the event log through inotify, and sends four requests in all.
//
//   ostrelbench print DRIVER FILE OUTDIR
//     -> wall=S startup=S ok_delivered=S exit=S cpu=S peak_kb=K pages=N output=PATH
//        (exit: from the click on Cancel to the program's end)
//   ostrelbench handoff FILE
//     -> startup=S handoff=S   (a second copy on FILE from its start to its exit, its entry then
//                               found in the first copy's queue)
// Exit status 1 and a reason on standard error when a run fails.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "bench/harness/process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 1, kCancel = 2, kQueueCount = 2079;

int Fail(const std::string& why) {
    std::fprintf(stderr, "ostrelbench: %s\n", why.c_str());
    return 1;
}

// The string value of "key" in one JSON line (the layer writes no escapes in the values read here
// but for \" and \\), or nothing.
std::optional<std::string> StringField(const std::string& json, const std::string& key, size_t from = 0) {
    size_t at = json.find("\"" + key + "\":\"", from);
    if (at == std::string::npos) return std::nullopt;
    std::string v;
    for (size_t i = at + key.size() + 4; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) ++i;
        v += json[i];
    }
    return v;
}

long IntField(const std::string& json, const std::string& key) {
    size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atol(json.c_str() + at + key.size() + 3);
}

// One connection to the program's automation socket: one request line, one answer line.
class Client {
public:
    ~Client() {
        if (fd_ >= 0) close(fd_);
    }

    // Connects as soon as the program listens; false when it ended first or the time ran out.
    bool Connect(const std::string& path, const bench::Process& p, double timeout_s) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path) return false;
        std::strcpy(addr.sun_path, path.c_str());
        double deadline = bench::Now() + timeout_s;
        while (bench::Now() < deadline) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                fd_ = fd;
                return true;
            }
            if (fd >= 0) close(fd);
            pollfd ended{p.pidfd(), POLLIN, 0};
            if (poll(&ended, 1, 0) > 0) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // The answer line, or nothing when none came within timeout_s.
    std::optional<std::string> Request(const std::string& line, double timeout_s) {
        std::string data = line + "\n";
        for (size_t off = 0; off < data.size();) {
            ssize_t n = send(fd_, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return std::nullopt;
            off += static_cast<size_t>(n);
        }
        double deadline = bench::Now() + timeout_s;
        for (;;) {
            size_t nl = pending_.find('\n');
            if (nl != std::string::npos) {
                std::string answer = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return answer;
            }
            int ms = static_cast<int>((deadline - bench::Now()) * 1000);
            if (ms <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) continue;
            char buf[65536];
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return std::nullopt;
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    bool Click(int hwnd, int id) {
        auto a = Request("{\"op\":\"click\",\"hwnd\":" + std::to_string(hwnd) + ",\"id\":" + std::to_string(id) + "}", 10);
        return a && a->find("\"ok\":true") != std::string::npos;
    }

private:
    int fd_ = -1;
    std::string pending_;
};

// A private session: profile, runtime directory (the instance registry), spool, socket, event log.
struct Session {
    fs::path dir;
    bench::Env env;
    std::string socket, eventlog;

    Session(const std::string& driver, const std::string& outdir) {
        char tmpl[] = "/tmp/ostrelbench-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir / "windows");
        fs::create_directories(dir / "run");
        fs::create_directories(dir / "spool");
        chmod((dir / "run").c_str(), 0700);
        std::ofstream(dir / "windows" / "WIN.INI") << "[windows]\ndevice=Bench," << driver << ",OUT:\n[devices]\nBench="
                                                    << driver << ",OUT:\n[ports]\nOUT:=dir:" << outdir << "\n";
        socket = (dir / "automation.sock").string();
        eventlog = (dir / "events.log").string();
        env = {{"WIN_DISPLAY", "headless"},
               {"WIN_AUTOMATION", socket},
               {"WIN_EVENTLOG", eventlog},
               {"WINDIR", (dir / "windows").string()},
               {"XDG_RUNTIME_DIR", (dir / "run").string()},
               {"OST_SPOOL_DIR", (dir / "spool").string()},
               {"SDL_AUDIODRIVER", "dummy"}};
    }
    ~Session() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::string BinDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "." : self.parent_path().string();
}

// Starts a copy of Ostrel on `file` and waits for its main dialog; its hwnd, or 0.
int StartToDialog(const Session& s, const std::string& file, std::optional<bench::Process>& app, Client& client,
                  double& startup) {
    app.emplace(bench::Process::Start({BinDir() + "/win", "ostrel", file}, s.env));
    if (!app->started()) return 0;
    if (!client.Connect(s.socket, *app, 20)) return 0;
    auto a = client.Request("{\"op\":\"wait\",\"for\":\"window\",\"title\":\"Print File\",\"timeout_ms\":20000}", 25);
    if (!a || a->find("\"ok\":true") == std::string::npos) return 0;
    startup = bench::Now() - app->started_at();
    return static_cast<int>(IntField(*a, "hwnd"));
}

// What the job's end logs: its status, pages and delivered file, or the text of a message box.
struct JobEnd {
    std::string status, output, message;
    long pages = 0;
    double at = 0;
};

// Follows the event log until the print job ends or a message box shows, at most timeout_s.
JobEnd WaitForJobEnd(const Session& s, int inotify_fd, const bench::Process& app, double timeout_s) {
    JobEnd end;
    double deadline = bench::Now() + timeout_s;
    size_t read_to = 0;
    std::string partial;
    while (end.status.empty()) {
        int ms = static_cast<int>((deadline - bench::Now()) * 1000);
        if (ms <= 0) {
            end.status = "timed out";
            break;
        }
        pollfd p[2] = {{inotify_fd, POLLIN, 0}, {app.pidfd(), POLLIN, 0}};
        if (poll(p, 2, ms) <= 0) continue;
        double seen = bench::Now();
        if (p[0].revents & POLLIN) {
            char buf[4096];
            while (read(inotify_fd, buf, sizeof buf) > 0) {
            }
        }
        std::ifstream log(s.eventlog, std::ios::binary);
        log.seekg(static_cast<std::streamoff>(read_to));
        std::string chunk((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        read_to += chunk.size();
        partial += chunk;
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            std::string line = partial.substr(0, nl);
            partial.erase(0, nl + 1);
            auto type = StringField(line, "type");
            if (type == "messagebox") {
                end.status = "message box";
                end.message = StringField(line, "text").value_or("");
            } else if (type == "printjob" && StringField(line, "status") != "spooling") {
                end.status = StringField(line, "status").value_or("?");
                end.output = StringField(line, "delivered").value_or("");
                end.pages = IntField(line, "pages");
                end.at = seen;
            }
            if (!end.status.empty()) break;
        }
        if (end.status.empty() && (p[1].revents & POLLIN)) end.status = "program ended";
    }
    return end;
}

// Closes the main dialog the way a user does once the job is done, and reaps the program; `exit`
// is the time from the click to the program's end.
bool CloseAndWait(Client& client, int dlg, bench::Process& app, bench::Usage& u, double* exit = nullptr) {
    bool idle = client.Request("{\"op\":\"wait\",\"for\":\"idle\",\"timeout_ms\":20000}", 25).has_value();
    double click = bench::Now();
    bool closed = idle && client.Click(dlg, kCancel);
    u = app.Wait(closed ? 20 : 0);
    if (exit) *exit = bench::Now() - click;
    return closed && u.status == 0;
}

int Print(const std::string& driver, const std::string& file, const std::string& outdir) {
    Session s(driver, outdir);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, s.dir.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0)
        return Fail("no inotify");
    std::optional<bench::Process> app;
    Client client;
    double startup = 0;
    int dlg = StartToDialog(s, file, app, client, startup);
    if (!dlg) return Fail("no main dialog");
    double ok = bench::Now();
    if (!client.Click(dlg, kOk)) return Fail("Ok was not pressed");
    JobEnd end = WaitForJobEnd(s, watch, *app, 1800);
    // Closing an inotify descriptor waits for the kernel's grace period, often 10 ms and more: done
    // while the program waits for its Cancel, that wait would count in the program's whole time.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{watch};
    if (end.status != "delivered")
        return Fail("the job ended " + end.status + (end.message.empty() ? "" : ": " + end.message));
    bench::Usage u;
    double exit = 0;
    if (!CloseAndWait(client, dlg, *app, u, &exit)) return Fail("the program did not end cleanly after Cancel");
    std::printf("wall=%.4f startup=%.4f ok_delivered=%.4f exit=%.4f cpu=%.4f peak_kb=%ld pages=%ld output=%s\n", u.wall,
                startup, end.at - ok, exit, u.cpu, u.peak_kb, end.pages, end.output.c_str());
    return 0;
}

int Handoff(const std::string& file) {
    Session s("PDF", "/dev/null");
    std::optional<bench::Process> first;
    Client client;
    double startup = 0;
    int dlg = StartToDialog(s, file, first, client, startup);
    if (!dlg || !client.Request("{\"op\":\"wait\",\"for\":\"idle\",\"timeout_ms\":20000}", 25)) return Fail("no main dialog");
    auto second = bench::Process::Start({BinDir() + "/win", "ostrel", file}, s.env);
    bench::Usage handed = second.Wait(20);
    if (handed.status != 0) return Fail("the second copy ended with status " + std::to_string(handed.status));
    auto controls = client.Request("{\"op\":\"controls\",\"hwnd\":" + std::to_string(dlg) + "}", 10);
    size_t at = controls ? controls->find("\"id\":" + std::to_string(kQueueCount) + ",") : std::string::npos;
    if (at == std::string::npos || StringField(*controls, "text", at) != "2")
        return Fail("the handed-off entry is not in the first copy's queue");
    bench::Usage u;
    if (!CloseAndWait(client, dlg, *first, u)) return Fail("the first copy did not end cleanly after Cancel");
    std::printf("startup=%.4f handoff=%.4f\n", startup, handed.wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "print" && argc == 5) return Print(argv[2], argv[3], argv[4]);
    if (mode == "handoff" && argc == 3) return Handoff(argv[2]);
    return Fail("usage: ostrelbench print DRIVER FILE OUTDIR | handoff FILE");
}
