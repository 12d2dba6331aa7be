// DOS-style program lookup for the win command and WinExec.
#include "platform/session/programpath.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>
#include <strings.h>

namespace session {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool is_program(const std::string& path) {
    struct stat st {};
    // The regular file test matters because a directory that may be searched passes X_OK as well.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An empty dir means the current directory and leaves the name bare; the root is special so that
// "/" and "bin" give "/bin" and not "//bin".
std::string inside(const std::string& dir, const std::string& name) {
    return (dir.empty() ? "" : dir == "/" ? "/" : dir + "/") + name;
}

bool exact_in(const std::string& dir, const std::string& name) {
    return name == "." || name == ".." || exists(inside(dir, name));
}

// The unique case-insensitive match of each name inside dir, from one reading of it.
std::vector<std::optional<std::string>> folded_in(const std::string& dir, const std::vector<std::string>& names) {
    // Slots run parallel to names. A directory that can't be opened leaves them all empty, the
    // same as no match.
    std::vector<std::optional<std::string>> found(names.size());
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return found;
    std::vector<int> count(names.size(), 0);
    while (dirent* de = readdir(d)) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (strcasecmp(de->d_name, names[i].c_str()) != 0) continue;
            // Counting goes on after the first hit: with both "Foo" and "FOO" present, "foo"
            // reaches 2 and its slot is cleared below.
            ++count[i];
            found[i] = inside(dir, de->d_name);
        }
    }
    closedir(d);
    for (size_t i = 0; i < names.size(); ++i)
        if (count[i] != 1) found[i].reset();  // ambiguous names resolve to nothing
    return found;
}

// One component inside dir: the exact name, else the unique case-insensitive match.
std::optional<std::string> match_in(const std::string& dir, const std::string& name) {
    if (exact_in(dir, name)) return inside(dir, name);
    return folded_in(dir, {name})[0];
}

// "/win" gives "/", and a bare "win" gives ".".
std::string dirname_of(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

bool has_exe(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

}  // namespace

// Walks the path one component at a time, each looked up inside the real spelling found so far. If
// the disk holds /games/sol.exe, "\Games\SOL.EXE" goes from "/" to "/games" to "/games/sol.exe".
// One component without a match fails the whole name.
std::optional<std::string> ResolveDosName(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    std::string cur = path[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < path.size()) {
        size_t next = path.find('/', pos);
        std::string part = path.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? path.size() : next + 1;
        // Doubled and trailing separators are skipped, so "a//b/" resolves like "a/b".
        if (part.empty()) continue;
        auto m = match_in(cur, part);
        if (!m) return std::nullopt;
        cur = *m;
    }
    return cur.empty() ? std::nullopt : std::optional<std::string>(cur);
}

std::optional<std::string> FindProgram(const std::string& name, const std::vector<std::string>& dirs) {
    if (name.empty()) return std::nullopt;
    // The name as given comes first, then the other form: "calc" also tries "calc.exe", and
    // "calc.exe" also tries "calc".
    std::vector<std::string> spellings{name};
    if (has_exe(name)) spellings.push_back(name.substr(0, name.size() - 4));
    else spellings.push_back(name + ".exe");
    // A name with a separator is a path of its own, and dirs is not searched for it.
    if (name.find_first_of("/\\") != std::string::npos) {
        for (auto& s : spellings)
            if (auto p = ResolveDosName(s); p && is_program(*p)) return p;
        return std::nullopt;
    }
    for (const std::string& dir : dirs) {
        if (dir.empty()) continue;
        auto folder = ResolveDosName(dir);
        if (!folder) continue;
        // Read at most once for both spellings: a large current directory costs a millisecond a
        // reading at every start.
        std::optional<std::vector<std::optional<std::string>>> folded;
        // Both spellings are tried in one directory before the next, so an earlier directory wins
        // even with the second spelling. An exact match that is no program, such as a folder
        // "calc", lets the loop go on to "calc.exe".
        for (size_t i = 0; i < spellings.size(); ++i) {
            std::optional<std::string> p;
            if (exact_in(*folder, spellings[i])) {
                p = inside(*folder, spellings[i]);
            } else {
                if (!folded) folded = folded_in(*folder, spellings);
                p = (*folded)[i];
            }
            if (p && is_program(*p)) return p;
        }
    }
    return std::nullopt;
}

std::string ProgramFile() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return buf;
}

std::string ProgramDirectory() {
    std::string exe = ProgramFile();
    return exe.empty() ? "." : dirname_of(exe);
}

std::vector<std::string> PathDirectories() {
    std::vector<std::string> out;
    const char* path = std::getenv("PATH");
    if (!path) return out;
    std::string p = path;
    size_t pos = 0;
    // The comparison includes the end so that a trailing colon still yields its empty entry, which
    // means the current directory: "/bin:" gives "/bin" and ".".
    while (pos <= p.size()) {
        size_t next = p.find(':', pos);
        if (next == std::string::npos) next = p.size();
        out.push_back(next == pos ? "." : p.substr(pos, next - pos));
        pos = next + 1;
    }
    return out;
}

}  // namespace session
