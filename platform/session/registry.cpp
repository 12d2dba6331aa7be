// The instance registry: directory checks, the lock, entries, liveness of registered processes.
#include "platform/session/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/kernel/json.h"
#include "win/kernel.h"

namespace session {
namespace {

// Keeps a directory in which a registered process has a PID.entry file and a PID.sock socket, and
// works out which of those processes still run. Open picks the directory through OpenAt, which
// checks it; Register and Live then go through Scan, which reads the entries and leaves out those
// whose process is gone. Processes share the directory, so Register cleans up, collects earlier
// instances, binds and writes its entry under one lock.
constexpr const char* kEntrySuffix = ".entry";
constexpr const char* kSocketSuffix = ".sock";
constexpr int kFallbackNames = 16;  // winsession-UID, then .1 to .15

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

uint64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + ts.tv_nsec;
}

// "pid (comm) S ppid ..." -> the state letter and field 22 (start time).
bool read_stat(pid_t pid, char* state, uint64_t* start) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!f || !std::getline(f, text)) return false;
    // The command name may itself hold blanks and parentheses, so the search runs from the end: in
    // "42 (a) b) S 1" the last ')' closes the name, and the state stands two characters later.
    size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return false;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    rest >> *state;
    // fields 4..21 are skipped; field 22 is the start time
    for (int i = 4; i <= 21 && rest >> field; ++i) {
    }
    unsigned long long st = 0;
    if (!(rest >> st)) return false;
    *start = st;
    return true;
}

// Exclusive advisory lock for the lifetime of the object. flock belongs to the open file, so a
// second Lock on the same path blocks even within one process: do not nest them.
class Lock {
public:
    explicit Lock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~Lock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Gives nullopt unless the file holds version 1, a positive pid and a program name. The socket
// field stays empty; Scan fills it in.
std::optional<Entry> read_entry(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    auto v = json::parse(ss.str());
    if (!v || !v->is_object() || v->get("v").as_int() != 1) return std::nullopt;
    Entry e;
    e.pid = static_cast<pid_t>(v->get("pid").as_int());
    e.program = v->get("program").as_string();
    e.start = static_cast<uint64_t>(v->get("start").as_number());
    e.seq = static_cast<uint64_t>(v->get("seq").as_number());
    // A pid of 0 or below would make kill in ProcessAlive address a process group instead of one
    // process.
    if (e.pid <= 0 || e.program.empty()) return std::nullopt;
    return e;
}

bool write_entry(const std::string& path, const Entry& e) {
    json::Value v = json::Value::object();
    v["v"] = 1;
    v["pid"] = static_cast<long long>(e.pid);
    v["program"] = e.program;
    v["start"] = static_cast<double>(e.start);
    v["seq"] = static_cast<double>(e.seq);
    std::string text = v.dump() + "\n";
    // Scan passes over names ending in ".tmp", so a half-written file is not taken for an entry.
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // the rename makes the entry appear whole or not at all
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// C:\GAMES\X.EXE is cut to X.EXE, lowered to x.exe and ends as x. Lowering must come before the
// suffix test, which heeds case.
std::string ProgramName(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    std::string name = lower(cut == std::string::npos ? path : path.substr(cut + 1));
    if (ends_with(name, ".exe")) name.resize(name.size() - 4);
    return name;
}

uint64_t ProcessStartTime(pid_t pid) {
    char state = 0;
    uint64_t start = 0;
    return read_stat(pid, &state, &start) ? start : 0;
}

// When stat cannot be read, signal 0 tests mere existence; EPERM then means that the process
// exists but may not be signalled.
bool ProcessAlive(pid_t pid, uint64_t start) {
    char state = 0;
    uint64_t now_start = 0;
    // A zombie still has a pid and a stat line but can answer nothing; a different start time
    // means that the pid now belongs to another process.
    if (read_stat(pid, &state, &now_start)) return state != 'Z' && state != 'X' && now_start == start;
    // without /proc only the pid itself can be asked
    return kill(pid, 0) == 0 || errno == EPERM;
}

// Failures under XDG_RUNTIME_DIR are dropped and lead on to the temporary directory. There the
// first usable base decides: if the scope folder inside it fails, that failure is returned and no
// later name is tried.
std::optional<Registry> Registry::Open(const std::string& windows_dir, const std::string& display, std::string* why) {
    // FNV-1a keeps the folder name short enough for socket paths
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::string& s) {
        for (unsigned char ch : s) hash = (hash ^ ch) * 1099511628211ull;
    };
    mix(windows_dir);
    if (!display.empty()) {
        hash = (hash ^ 0xFF) * 1099511628211ull;  // a byte no path holds keeps the two apart
        mix(display);
    }
    char scope[24];
    std::snprintf(scope, sizeof scope, "/w%016llx", static_cast<unsigned long long>(hash));
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        std::string ignored, base = std::string(xdg) + "/winsession";
        // mkdir makes one level at a time, so the base has to be opened before the scope folder
        // inside it.
        if (OpenAt(base, &ignored))
            if (auto r = OpenAt(base + scope, &ignored)) return r;
    }
    // Anyone may create names in the temporary directory. A name taken by someone else is passed
    // over, never used: every process of this user walks the same names and stops at the same
    // first one of its own, so the copies still find each other.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/winsession-" + std::to_string(geteuid());
    std::string first_why;
    for (int i = 0; i < kFallbackNames; ++i) {
        std::string dir = i == 0 ? base : base + "." + std::to_string(i);
        std::string reason;
        if (OpenAt(dir, &reason)) {
            if (i > 0) std::fprintf(stderr, "win: %s; using %s instead\n", first_why.c_str(), dir.c_str());
            return OpenAt(dir + scope, why);
        }
        if (i == 0) first_why = reason;
    }
    if (why) *why = first_why + " (and none of the " + std::to_string(kFallbackNames - 1) + " names after it is usable)";
    return std::nullopt;
}

std::optional<Registry> Registry::OpenForThisProcess(const std::string& display, std::string* why) {
    char windir[1024] = "";
    GetWindowsDirectory(windir, sizeof windir);
    return Open(windir, display, why);
}

std::optional<Registry> Registry::OpenAt(const std::string& dir, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<Registry> {
        if (why) *why = dir + ": " + reason;
        return std::nullopt;
    };
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link standing in place of the directory fails
    // the next test.
    if (lstat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("not a directory");
    if (st.st_uid != geteuid()) return fail("owned by another user");
    // Any group or other bit counts: 0755 & 077 leaves 055, so the mode is set back to 0700.
    if (st.st_mode & 077) {
        // our own directory made too open by hand: close it again before trusting it
        if (chmod(dir.c_str(), 0700) != 0) return fail("not private to this user");
    }
    return Registry(dir);
}

std::string Registry::SocketPath(pid_t pid) const { return dir_ + "/" + std::to_string(pid) + kSocketSuffix; }

// The lock is needed for deleting alone and is released after Scan has built its result; without
// clean no file is touched.
std::vector<Entry> Registry::Live(bool clean) const {
    std::optional<Lock> lock;
    if (clean) lock.emplace(dir_ + "/lock");
    return Scan(clean);
}

// With clean the caller must already hold the lock. Scan does not take it itself, so that Register
// can call it from within its own locked section.
std::vector<Entry> Registry::Scan(bool clean) const {
    std::vector<Entry> out;
    std::vector<std::string> dead;
    DIR* d = opendir(dir_.c_str());
    if (!d) return out;
    while (dirent* de = readdir(d)) {
        std::string name = de->d_name;
        std::string stem;
        bool is_entry = ends_with(name, kEntrySuffix);
        if (is_entry) stem = name.substr(0, name.size() - std::strlen(kEntrySuffix));
        else if (ends_with(name, kSocketSuffix)) stem = name.substr(0, name.size() - std::strlen(kSocketSuffix));
        else continue;
        // A socket file is judged by the entry with the same stem, so a socket without a valid
        // entry is collected as dead.
        auto e = read_entry(dir_ + "/" + stem + kEntrySuffix);
        // The pid inside must equal the file name: a 42.entry that says pid 43 is dropped.
        if (!e || std::to_string(e->pid) != stem || !ProcessAlive(e->pid, e->start)) {
            dead.push_back(name);
            continue;
        }
        if (!is_entry) continue;
        e->socket = SocketPath(e->pid);
        out.push_back(*e);
    }
    closedir(d);
    // only under the lock: a socket is bound a moment before its entry is written
    if (clean)
        for (auto& name : dead) unlink((dir_ + "/" + name).c_str());
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.seq != b.seq ? a.seq < b.seq : a.pid < b.pid;
    });
    return out;
}

std::optional<Registry::Registration> Registry::Register(const std::string& program, std::string* why) const {
    auto fail = [&](std::string reason) -> std::optional<Registration> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Held until the function returns: another process registering at the same time scans only
    // after this entry is written, and so finds it.
    Lock lock(dir_ + "/lock");
    if (!lock.held()) return fail("cannot lock the registry");

    Registration reg;
    pid_t self = getpid();
    // Scan and not Live(true), which would wait for the lock held here.
    for (const Entry& e : Scan(true)) {
        if (e.pid == self) continue;  // this process registering again
        if (e.program == program) reg.others.push_back(e);
    }
    // Files left under this pid go first, as bind fails with EADDRINUSE when the path exists.
    unlink((dir_ + "/" + std::to_string(self) + kEntrySuffix).c_str());
    unlink(SocketPath(self).c_str());

    reg.socket = SocketPath(self);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The test with >= leaves room for the terminating zero: a sun_path of 108 bytes takes at most
    // 107 characters.
    if (reg.socket.size() >= sizeof addr.sun_path) return fail("registry path too long for a socket");
    std::memcpy(addr.sun_path, reg.socket.c_str(), reg.socket.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail(std::strerror(errno));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(reg.socket.c_str(), 0600) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        // Read before close and unlink, which may change errno.
        std::string reason = std::strerror(errno);
        close(fd);
        unlink(reg.socket.c_str());
        return fail(reason);
    }
    Entry me;
    me.pid = self;
    me.program = program;
    me.start = ProcessStartTime(self);
    me.seq = now_ns();
    // Written last, when the socket already listens, so a process that finds the entry can
    // connect.
    if (!write_entry(dir_ + "/" + std::to_string(self) + kEntrySuffix, me)) {
        close(fd);
        unlink(reg.socket.c_str());
        return fail("cannot write the registry entry");
    }
    reg.listen_fd = fd;
    return reg;
}

// The entry goes first, so that it does not point to a socket already removed. The listening
// descriptor is not closed here.
void Registry::Unregister() const {
    pid_t self = getpid();
    unlink((dir_ + "/" + std::to_string(self) + kEntrySuffix).c_str());
    unlink(SocketPath(self).c_str());
}

}  // namespace session
