// DOS-style name resolution: the name as given when it exists, else with both separators and a
// unique case-insensitive match per component.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "win/kernel.h"

namespace kernel {
namespace {

// Turns DOS-style names into real paths and does the small path arithmetic around that.
// ResolveDosName and ResolveDosNameForCreate both go through Resolve, which tries the name as
// written and then walks it component by component, asking UniqueMatch for a directory entry when
// the exact spelling is missing. ResolveDosPath copies such a result into a caller's buffer, while
// GetFullPathName only makes a name absolute and never checks that it exists. Nothing is cached,
// so each lookup sees the disk as it is then.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Slashes(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// An empty dir stands for the current directory, so the first component of a relative name gets no
// slash in front.
std::string Join(const std::string& dir, std::string_view comp) {
    if (dir.empty()) return std::string(comp);
    if (dir.back() == '/') return dir + std::string(comp);
    return dir + "/" + std::string(comp);
}

// The one entry of dir whose name equals comp with case ignored; nullopt for none or several.
std::optional<std::string> UniqueMatch(const std::string& dir, std::string_view comp) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    bool ambiguous = false;
    while (dirent* e = ::readdir(d)) {
        if (SameNameIgnoringCase(e->d_name, comp)) {
            if (found) {
                ambiguous = true;
                break;
            }
            // Copied into a string, because the next readdir may overwrite the entry.
            found = e->d_name;
        }
    }
    ::closedir(d);
    if (ambiguous) return std::nullopt;
    return found;
}

// Resolves every component of `name`; the last one only when `create` is false.
std::optional<std::string> Resolve(std::string_view name, bool create) {
    if (name.empty()) return std::nullopt;
    // A Linux name may hold a backslash: a name that exists as given is that file.
    std::string given(name);
    // When creating, an existing directory written with a trailing slash must not pass here, since
    // it cannot name a file.
    if (Exists(given) && (!create || given.back() != '/')) return given;
    std::string path = Slashes(name);
    if (!create && Exists(path)) return path;
    std::string done = path[0] == '/' ? "/" : "";
    // The views point into path, which must stay unchanged until the walk is over.
    std::vector<std::string_view> comps;
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view c = rest.substr(0, slash);
        // Empty components are dropped, so doubled separators count as one.
        if (!c.empty()) comps.push_back(c);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    // Only separators were given: that is the root for a lookup, but no file to create.
    if (comps.empty()) return create ? std::nullopt : std::optional<std::string>(done);
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string_view c = comps[i];
        bool last = i + 1 == comps.size();
        std::string exact = Join(done, c);
        // The exact spelling comes before the search, so Readme is found even when README lies
        // beside it.
        if (c == "." || c == ".." || Exists(exact)) {
            done = exact;
        } else if (auto m = UniqueMatch(done, c)) {
            done = Join(done, *m);
        } else if (last && create) {
            done = exact;
        } else {
            return std::nullopt;
        }
        if (!last && !IsDir(done)) return std::nullopt;
    }
    if (create && path.back() == '/') return std::nullopt;
    return done;
}

}  // namespace

// Each side advances by the length of its own decoded character. Both must run out together, so a
// mere prefix is not equal.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        size_t na, nb;
        char32_t ca = DecodeChar(a, &na), cb = DecodeChar(b, &nb);
        if (LowerChar(ca) != LowerChar(cb)) return false;
        a.remove_prefix(na);
        b.remove_prefix(nb);
    }
    return a.empty() && b.empty();
}

std::optional<std::string> ResolveDosName(std::string_view name) { return Resolve(name, false); }

std::optional<std::string> ResolveDosNameForCreate(std::string_view name) { return Resolve(name, true); }

// A form such as ~name/x is left alone; only the caller's own home is expanded.
std::string ExpandUserPath(std::string_view path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return std::string(path);
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + std::string(path.substr(1));
}

std::string DirName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// A path that ends in a separator gives an empty name.
std::string BaseName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace kernel

// The size counts the terminating NUL: a path of 8 characters needs 9. On failure out is left
// untouched.
BOOL ResolveDosPath(LPCSTR name, LPSTR out, int size) {
    if (!name || !out || size <= 0) return FALSE;
    auto path = kernel::ResolveDosName(name);
    if (!path || path->size() + 1 > static_cast<size_t>(size)) return FALSE;
    std::memcpy(out, path->c_str(), path->size() + 1);
    return TRUE;
}

DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR out, LPSTR FAR* filePart) {
    if (!name || !*name) return 0;
    std::string full;
    if (name[0] == '/' || name[0] == '\\') {
        full = name;
    } else {
        std::vector<char> cwd(256);
        // The buffer doubles as long as getcwd reports it too small; any other error, or a buffer
        // already past 1 MiB, gives 0.
        while (!::getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE || cwd.size() > (1u << 20)) return 0;
            cwd.resize(cwd.size() * 2);
        }
        full = cwd.data();
        if (full.empty() || full.back() != '/') full += '/';
        full += name;
    }
    // The two results differ by the NUL: for /tmp/a a size of 7 copies and returns 6, while a size
    // of 6 copies nothing, leaves filePart alone and returns 7.
    if (!out || full.size() + 1 > size) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(out, full.c_str(), full.size() + 1);
    if (filePart) {
        size_t slash = full.find_last_of("/\\");
        *filePart = out + (slash == std::string::npos ? 0 : slash + 1);
    }
    return static_cast<DWORD>(full.size());
}
