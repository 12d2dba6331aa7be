// The spool folder: where it is, that it is the user's own, and the names of the files in it.
#include "platform/print/spool/spooldir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/print/spool/spoolnames.h"

namespace print {
namespace {

// The folder the environment names, whether or not it exists.
std::string FolderName() {
    if (const char* o = std::getenv("OST_SPOOL_DIR"); o && *o) return o;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/ostrel/spool";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/ostrel/spool";
    return {};
}

// Makes the missing folders of `path`, each private to the user.
bool MakeFolders(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    return true;
}

// The folder last checked. A job looks at its record on every page, so paths inside a folder
// already checked skip the check; whoever finds it gone checks it again.
std::mutex g_checked_lock;
std::string g_checked;

}  // namespace

std::string SpoolDirectory(std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::string();
    };
    std::string dir = FolderName();
    if (dir.empty()) return fail("no spool folder is set: neither OST_SPOOL_DIR, XDG_RUNTIME_DIR nor HOME is set");
    if (!MakeFolders(dir)) return fail("the spool folder " + dir + " cannot be made (" + std::strerror(errno) + ")");
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return fail("the spool folder " + dir + " cannot be used (" + std::strerror(errno) + ")");
    if (!S_ISDIR(st.st_mode)) return fail("the spool folder " + dir + " is not a folder");
    if (st.st_uid != geteuid()) return fail("the spool folder " + dir + " belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return fail("other users can write into the spool folder " + dir);
    std::lock_guard<std::mutex> hold(g_checked_lock);
    g_checked = dir;
    return dir;
}

std::string SpoolFileName(int id, int part) { return spool::DataFile(spool::Folder(), id, part); }

namespace spool {

std::string Folder(std::string* why) {
    std::string dir = FolderName();
    {
        std::lock_guard<std::mutex> hold(g_checked_lock);
        if (!dir.empty() && dir == g_checked && access(dir.c_str(), F_OK) == 0) return dir;
    }
    return SpoolDirectory(why);
}

std::string JobFile(const std::string& dir, int id, const char* suffix) {
    return dir + "/" + std::to_string(id) + "." + suffix;
}

std::string DataFile(const std::string& dir, int id, int part) {
    std::string name = JobFile(dir, id, "spl");
    if (part > 0) name += "." + std::to_string(part + 1);
    return name;
}

}  // namespace spool
}  // namespace print
