// GetProfileString/GetProfileInt/WriteProfileString over the user's WIN.INI file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kernel/codepage.h"
#include "kernel/files.h"
#include "kernel/profile.h"
#include "win/kernel.h"

namespace kernel::profile {
namespace {

// A WIN.INI larger than this is not a profile; only its start is read and it is never rewritten.
constexpr size_t kMaxFile = 4 << 20;

std::optional<std::string> ProfilePath() { return ResolveDosName(ProfileDirectory() + "/WIN.INI"); }

// The file's text; nullopt when it cannot be read. *whole tells whether all of it was read.
std::optional<std::string> ReadFile(const std::string& path, bool* whole) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[8192];
    *whole = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > kMaxFile) {
            text.append(buf, kMaxFile - text.size());
            *whole = false;
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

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
    bool whole;
    if (path) {
        if (auto text = ReadFile(*path, &whole)) return *text;
        return "";  // a WIN.INI that exists but cannot be read is an empty profile
    }
    return std::string(DefaultProfile());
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
    std::string path;
    std::string text;
    if (auto existing = ResolveDosName(dir + "/WIN.INI")) {
        path = *existing;
        bool whole;
        auto t = profile::ReadFile(*existing, &whole);
        if (!t || !whole) return FALSE;
        text = std::move(*t);
    } else {
        if (!profile::MakeDirectories(ResolveDosNameForCreate(dir).value_or(dir))) return FALSE;
        path = ResolveDosNameForCreate(dir).value_or(dir) + "/WIN.INI";
        text = std::string(profile::DefaultProfile());
    }
    return profile::WriteAtomically(path, profile::SetValue(text, app, key, value)) ? TRUE : FALSE;
}
