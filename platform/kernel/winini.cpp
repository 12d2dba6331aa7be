// GetProfileString/GetProfileInt/WriteProfileString over the user's WIN.INI file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/kernel/codepage.h"
#include "platform/kernel/eventlog.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "win/kernel.h"

namespace kernel::profile {
namespace {

// No real profile comes near this; a larger "WIN.INI" is refused rather than read.
constexpr size_t kMaxFile = 1 << 20;
// How long a writer waits for another one before it gives up (and writes nothing).
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::optional<std::string> ProfilePath() { return ResolveDosName(ProfileDirectory() + "/WIN.INI"); }

struct Problems {
    std::mutex mutex;
    std::set<std::string> told;
    std::function<void(const std::string&)> handler;
};

Problems& problems() {
    static auto* p = new Problems;
    return *p;
}

// Says once per process and reason why WIN.INI is not used: on stderr, in the event log, and to
// the handler (USER's box).
void Report(const std::string& why) {
    std::function<void(const std::string&)> handler;
    {
        Problems& p = problems();
        std::lock_guard lock(p.mutex);
        if (!p.told.insert(why).second) return;
        handler = p.handler;
    }
    json::Value e = json::Value::object();
    e["type"] = "profile";
    e["text"] = why;
    LogEvent(std::move(e));
    std::fprintf(stderr, "win: %s\n", why.c_str());
    if (handler) handler(why);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string Unused(const std::string& path, const std::string& what) {
    return "The profile " + path + " " + what +
           ": it was not read, and programs run without its settings (printers, ports, colours). "
           "Replace it with a plain text file.";
}

// The text of a WIN.INI, without a UTF-8 byte order mark (*bom tells whether it had one).
// Only a plain file of sane size is read: a FIFO or a device (also behind a link) would hang the
// reader or never end. nullopt and *why when the file must not be used.
std::optional<std::string> ReadFile(const std::string& path, bool* bom, std::string* why) {
    *bom = false;
    struct stat st;
    // Looked at before it is opened: opening some devices already does something.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = Unused(path, std::string("is ") + KindOf(st.st_mode) + ", not a file");
        return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *why = Unused(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
        return std::nullopt;
    }
    if (::fstat(fd, &st) != 0) {
        *why = Unused(path, std::string("cannot be read (") + std::strerror(errno) + ")");
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = Unused(path, std::string("is ") + KindOf(st.st_mode) + ", not a file");
        ::close(fd);
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + std::to_string(kMaxFile >> 20) + " MB";
    if (static_cast<unsigned long long>(st.st_size) > kMaxFile) {
        *why = Unused(path, tooLarge);
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = Unused(path, std::string("cannot be read (") + std::strerror(errno) + ")");
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > kMaxFile) {
            *why = Unused(path, tooLarge);
            ::close(fd);
            return std::nullopt;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (text.starts_with(kBom)) {
        text.erase(0, kBom.size());
        *bom = true;
    }
    return text;
}

// Writers of one profile directory take turns: read, change and rename happen under this lock,
// so that no writer renames a text over another one's change. The lock is on the directory
// itself (no lock file beside WIN.INI) and ends with the process.
class WriterLock {
public:
    explicit WriterLock(const std::string& dir) {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        auto until = std::chrono::steady_clock::now() + kLockWait;
        auto pause = std::chrono::microseconds(200);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
        }
        held_ = true;
    }
    ~WriterLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = DirName(dir);
    if (parent != dir && !MakeDirectories(parent)) return false;
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// Temporary file in the same directory, then rename: a reader sees the old or the new profile.
bool WriteAtomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    struct stat st;
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == text.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

}  // namespace

std::string ProfileDirectory() {
    const char* windir = std::getenv("WINDIR");
    if (windir && *windir) return windir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = xdg && *xdg ? xdg : ExpandUserPath("~/.config");
    return base + "/ostrel";
}

std::string CurrentText() {
    auto path = ProfilePath();
    if (!path) return std::string(DefaultProfile());
    bool bom;
    std::string why;
    if (auto text = ReadFile(*path, &bom, &why)) return *text;
    // Not the built-in profile either: the user set up a WIN.INI, and is told why it is not used.
    Report(why);
    return "";
}

void SetProblemHandler(std::function<void(const std::string& why)> handler) {
    Problems& p = problems();
    std::lock_guard lock(p.mutex);
    p.handler = std::move(handler);
}

}  // namespace kernel::profile

using namespace kernel;

namespace {

// Copies a list of names, each terminated and the list ended by an empty name, cut to the buffer:
// a cut list ends with two terminators and the count is size - 2.
int CopyList(const std::vector<std::string>& names, LPSTR out, int size) {
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    size_t room = static_cast<size_t>(size), at = 0;
    for (const auto& n : names) {
        if (at + n.size() + 2 > room) {
            size_t take = room - 2 - at;
            std::memcpy(out + at, n.data(), take);
            out[room - 2] = 0;
            out[room - 1] = 0;
            return size - 2;
        }
        std::memcpy(out + at, n.c_str(), n.size() + 1);
        at += n.size() + 1;
    }
    out[at] = 0;
    return static_cast<int>(at > 0 ? at : 0);
}

int CopyValue(std::string_view v, LPSTR out, int size) {
    size_t n = CutLength(v, static_cast<size_t>(size) - 1);
    std::memcpy(out, v.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

std::string_view TrimDefault(LPCSTR def) {
    std::string_view d = def ? def : "";
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
    return d;
}

}  // namespace

int GetProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    std::string text = profile::CurrentText();
    if (!app) return CopyList(profile::SectionNames(text), out, size);
    if (!key) return CopyList(profile::KeyNames(text, app), out, size);
    auto v = profile::FindValue(text, app, key);
    return CopyValue(v ? std::string_view(*v) : TrimDefault(def), out, size);
}

UINT GetProfileInt(LPCSTR app, LPCSTR key, int def) {
    if (!app || !key) return static_cast<UINT>(def);
    auto v = profile::FindValue(profile::CurrentText(), app, key);
    if (!v) return static_cast<UINT>(def);
    // Leading digits count ("12abc" is 12); no digits or a sign gives 0.
    unsigned long long n = 0;
    for (char c : *v) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > UINT_MAX) return UINT_MAX;
    }
    return static_cast<UINT>(n);
}

BOOL WriteProfileString(LPCSTR app, LPCSTR key, LPCSTR value) {
    if (!app) return !key && !value;  // all null only flushes, and nothing is cached
    if (std::strpbrk(app, "]\r\n") || (key && std::strpbrk(key, "=\r\n")) || profile::HasLineBreak(value)) return FALSE;
    if (key && !*key) return FALSE;
    std::string dir = profile::ProfileDirectory();
    std::string real = ResolveDosNameForCreate(dir).value_or(dir);
    if (!profile::MakeDirectories(real)) return FALSE;
    profile::WriterLock lock(real);
    if (!lock.held()) return FALSE;
    std::string path;
    std::string text;
    bool bom = false;
    if (auto existing = ResolveDosName(real + "/WIN.INI")) {
        path = *existing;
        std::string why;
        auto t = profile::ReadFile(*existing, &bom, &why);
        if (!t) {
            profile::Report(why);
            return FALSE;
        }
        text = std::move(*t);
    } else {
        path = real + "/WIN.INI";
        text = std::string(profile::DefaultProfile());
    }
    // A file saved with a byte order mark keeps it.
    std::string out = profile::SetValue(text, app, key, value);
    if (bom) out.insert(0, profile::kBom);
    return profile::WriteAtomically(path, out) ? TRUE : FALSE;
}
