// Identities of files and folders, and stamps of files.
#include "platform/print/spool/fileidentity.h"

#include <sys/stat.h>

namespace print {

namespace {

FileStamp StampOfStat(const struct stat& st) {
    FileStamp s;
    // A folder, device or pipe yields the default stamp, whose zero id makes known() false, the
    // same answer a failed stat gives.
    if (!S_ISREG(st.st_mode)) return s;
    s.id.dev = st.st_dev;
    s.id.ino = st.st_ino;
    s.size = static_cast<long long>(st.st_size);
    s.mtime_s = static_cast<long long>(st.st_mtim.tv_sec);
    s.mtime_ns = st.st_mtim.tv_nsec;
    return s;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
    struct stat st;
    // lstat examines the name itself, so a link fails S_ISREG and is unknown even when it leads to
    // a regular file.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {st.st_dev, st.st_ino};
}

FileIdentity IdentityOfFolder(const std::string& dir) {
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return {st.st_dev, st.st_ino};
}

FileStamp StampOf(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return {};
    return StampOfStat(st);
}

FileStamp StampOfFd(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return StampOfStat(st);
}

// Takes any kind of open file, unlike StampOfFd; PreparedRecord::StillOurs compares this with
// IdentityOf to see whether a name still denotes its open file.
FileIdentity IdentityOfFd(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

}  // namespace print
