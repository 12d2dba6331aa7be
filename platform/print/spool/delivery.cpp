// Delivery into folders and files: each document written whole under a temporary name beside its
// final one, flushed to disk, then renamed into place.
#include "platform/print/spool/delivery.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/print/spool/background.h"

namespace print {
namespace {

// Makes the missing folders of `path` with the user's umask; errno ENOTDIR when it names a file.
bool MakeDirs(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !cur.empty()) {
            if (mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string ParentOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return path.substr(0, cut);
}

std::string Why(int err) { return std::strerror(err); }

bool Cancelled(const CancelFlag* cancel) { return cancel && cancel->cancelled(); }

// A document being written under a temporary name: removed again unless it was placed.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile(TempFile&& o) noexcept : path_(std::move(o.path_)), fd_(o.fd_) {
        o.path_.clear();
        o.fd_ = -1;
    }
    TempFile& operator=(TempFile&& o) noexcept {
        if (this != &o) {
            Drop();
            path_ = std::move(o.path_);
            fd_ = o.fd_;
            o.path_.clear();
            o.fd_ = -1;
        }
        return *this;
    }
    ~TempFile() { Drop(); }

    // A fresh hidden file in `folder`, with the user's umask; false with errno set.
    bool Make(const std::string& folder) {
        static std::atomic<unsigned> counter;
        for (int tries = 0; tries < 1000; ++tries) {
            std::string name = folder + "/.ostrel-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".part";
            fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                path_ = name;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    // A hidden name in `folder` for the file `src` itself, given the mode a fresh file would
    // get; false with errno set (EXDEV: another file system).
    bool Link(const std::string& src, const std::string& folder, mode_t mode) {
        static std::atomic<unsigned> counter;
        for (int tries = 0; tries < 1000; ++tries) {
            std::string name = folder + "/.ostrel-" + std::to_string(getpid()) + "-l" + std::to_string(++counter) + ".part";
            if (link(src.c_str(), name.c_str()) != 0) {
                if (errno == EEXIST) continue;
                return false;
            }
            path_ = name;
            fd_ = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            return fd_ >= 0 && fchmod(fd_, mode) == 0;
        }
        return false;
    }
    // Flushes to disk and closes; false with errno set.
    bool Finish() {
        bool ok = fsync(fd_) == 0 || errno == EINVAL;
        int e = errno;
        ok = close(fd_) == 0 && ok;
        fd_ = -1;
        if (!ok && e) errno = e;
        return ok;
    }
    // Closes without a sync of its own; false with errno set.
    bool Close() {
        bool ok = close(fd_) == 0;
        fd_ = -1;
        return ok;
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void Placed() { path_.clear(); }
    void Renamed(std::string path) { path_ = std::move(path); }

private:
    void Drop() {
        if (fd_ >= 0) close(fd_);
        if (!path_.empty()) unlink(path_.c_str());
        fd_ = -1;
        path_.clear();
    }

    std::string path_;
    int fd_ = -1;
};

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Copies src into an open fd, a piece at a time so that a cancel is seen between pieces; false
// with errno set (ECANCELED when cancelled).
bool CopyInto(const std::string& src, int dst, const CancelFlag* cancel) {
    int in = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    constexpr size_t kPiece = 1 << 20;
    bool kernel_copy = true, ok = true;
    static thread_local char buf[65536];
    for (;;) {
        if (Cancelled(cancel)) {
            errno = ECANCELED;
            ok = false;
            break;
        }
        if (kernel_copy) {
            ssize_t n = copy_file_range(in, nullptr, dst, nullptr, kPiece, 0);
            if (n > 0) continue;
            if (n == 0) break;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                ok = false;
                break;
            }
            kernel_copy = false;  // not between these files: copy through a buffer
        }
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(dst, buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    int e = errno;
    close(in);
    errno = e;
    return ok;
}

// The rename into place is made to last too.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Syncs the folder while `meanwhile` runs (which syncs the job's record): two syncs asked for at
// once can share the file system's wait for its journal, where one after the other each waits in
// full.
void SyncFolderWhile(const std::string& folder, const std::function<void()>& meanwhile) {
    std::jthread sync;
    try {
        sync = std::jthread([&folder] { SyncFolder(folder); });
    } catch (const std::system_error&) {
    }
    meanwhile();
    if (!sync.joinable()) SyncFolder(folder);  // no thread to be had: one after the other
}

// The mode that a file made with 0666 gets in this process, read without changing the umask
// (which other threads may be using); nothing when it cannot be read.
std::optional<mode_t> NewFileMode() {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return std::nullopt;
    std::optional<mode_t> mode;
    char line[256];
    unsigned mask = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) {
            mode = static_cast<mode_t>(0666 & ~mask);
            break;
        }
    std::fclose(f);
    return mode;
}

// A file made in `folder` gets nothing from it but what the mode says: no group of the folder's
// (set-group-ID) and no default ACL.
bool FolderGivesOnlyTheMode(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || (st.st_mode & S_ISGID)) return false;
    return getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0) < 0 && (errno == ENODATA || errno == ENOTSUP);
}

// Writes src under a temporary name in `folder`, whole and on disk; false with errno set. On the
// spool's own file system the spool file (on disk since its stream closed) takes the new name
// itself, where the folder would give a new file nothing more than its mode: a long document is
// neither copied nor written to the disk a second time, nor synced again (its data is on disk;
// the names and the mode are made to last by the folder's sync once it is placed).
bool WriteBeside(const std::string& src, const std::string& folder, TempFile* tmp, const CancelFlag* cancel) {
    std::optional<mode_t> mode = FolderGivesOnlyTheMode(folder) ? NewFileMode() : std::nullopt;
    if (mode) {
        TempFile linked;
        if (linked.Link(src, folder, *mode) && linked.Close()) {
            *tmp = std::move(linked);
            return true;
        }
    }
    return tmp->Make(folder) && CopyInto(src, tmp->fd(), cancel) && tmp->Finish();
}

// Puts the temporary file at `dst` when no file has that name; errno EEXIST when one has.
bool PlaceNew(TempFile& tmp, const std::string& dst) {
    if (renameat2(AT_FDCWD, tmp.path().c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) {
        tmp.Placed();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // a file system without an exclusive rename: a hard link claims the name as surely
    if (link(tmp.path().c_str(), dst.c_str()) == 0) {
        unlink(tmp.path().c_str());
        tmp.Placed();
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    // nor hard links (FAT): the name is claimed empty and the document renamed over it at once
    int fd = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    if (rename(tmp.path().c_str(), dst.c_str()) != 0) {
        int e = errno;
        unlink(dst.c_str());
        errno = e == EEXIST ? EIO : e;
        return false;
    }
    tmp.Placed();
    return true;
}

bool FolderUsable(const std::string& folder, std::string* why) {
    if (!MakeDirs(folder)) {
        *why = errno == ENOTDIR ? folder + " is a file, not a folder"
                                : "the folder " + folder + " cannot be made (" + Why(errno) + ")";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *why = "the folder " + folder + " cannot be written (" + Why(errno) + ")";
        return false;
    }
    return true;
}

std::string PartSuffix(const Output& out, size_t i) {
    return out.parts.size() > 1 ? "-" + std::to_string(i + 1) : std::string();
}

DeliveryResult DeliverToFolder(const std::string& folder, const Output& out, const CancelFlag* cancel) {
    DeliveryResult r;
    if (!FolderUsable(folder, &r.error)) return r;
    std::vector<TempFile> temps(out.parts.size());
    for (size_t i = 0; i < out.parts.size(); ++i) {
        if (!WriteBeside(out.parts[i], folder, &temps[i], cancel)) {
            if (errno == ECANCELED) r.cancelled = true;
            else r.error = "cannot write into the folder " + folder + " (" + Why(errno) + ")";
            return r;
        }
    }
    if (Cancelled(cancel)) {
        r.cancelled = true;
        return r;
    }
    std::string base = DocumentBaseName(out.document);
    // Every part of one job shares one free name: doc.pdf, or doc (2)-1.png, doc (2)-2.png ...
    for (int n = 1; n < 100000; ++n) {
        std::vector<std::string> placed;
        bool taken = false;
        for (size_t i = 0; i < out.parts.size(); ++i) {
            std::string dst = CandidateName(folder, base, n, PartSuffix(out, i), out.extension);
            if (PlaceNew(temps[i], dst)) {
                placed.push_back(dst);
                continue;
            }
            int e = errno;
            // the parts placed under this name go back to their temporary names
            for (size_t k = 0; k < placed.size(); ++k) {
                std::string back = folder + "/.ostrel-" + std::to_string(getpid()) + "-back" + std::to_string(k) + ".part";
                if (rename(placed[k].c_str(), back.c_str()) == 0) temps[k].Renamed(back);
                else unlink(placed[k].c_str());
            }
            if (e == EEXIST) {
                taken = true;
                break;
            }
            r.error = "cannot write " + dst + " (" + Why(e) + ")";
            return r;
        }
        if (taken) continue;
        for (size_t i = 0; i < placed.size(); ++i) r.where += (i ? ";" : "") + placed[i];
        if (out.placed && !Cancelled(cancel)) SyncFolderWhile(folder, [&] { out.placed(r.where); });
        else SyncFolder(folder);
        r.ok = true;
        return r;
    }
    r.error = "no free file name in " + folder;
    return r;
}

// Writes src into the file at `path` as it stands (no temporary name); false with errno set.
bool WriteInPlace(const std::string& src, const std::string& path, int flags, const CancelFlag* cancel) {
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    bool ok = CopyInto(src, fd, cancel) && (fsync(fd) == 0 || errno == EINVAL);
    int e = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) errno = e;
    return ok;
}

// One file of a file port: replaced whole, keeping its permissions; a device or a pipe there is
// written into as it is.
bool WriteFilePort(const std::string& src, const std::string& path, const CancelFlag* cancel) {
    std::string target = path;
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        return WriteInPlace(src, path, 0, cancel);
    }
    if (exists) {
        // a link to the file: the file is replaced, the link stays
        char real[PATH_MAX];
        if (realpath(path.c_str(), real)) target = real;
    }
    TempFile tmp;
    if (!tmp.Make(ParentOf(target))) {
        if (!exists || (errno != EACCES && errno != EPERM)) return false;
        // a file the user may write in a folder they may not: it can only be written in place
        return WriteInPlace(src, target, O_TRUNC, cancel);
    }
    if (exists) fchmod(tmp.fd(), st.st_mode & 07777);
    if (!CopyInto(src, tmp.fd(), cancel) || !tmp.Finish()) return false;
    if (Cancelled(cancel)) {
        errno = ECANCELED;
        return false;
    }
    if (rename(tmp.path().c_str(), target.c_str()) != 0) return false;
    tmp.Placed();
    SyncFolder(ParentOf(target));
    return true;
}

DeliveryResult DeliverToFile(const std::string& path, const Output& out, const CancelFlag* cancel) {
    DeliveryResult r;
    for (size_t i = 0; i < out.parts.size(); ++i) {
        std::string dst = path;
        if (i > 0) dst += "-" + std::to_string(i + 1);
        if (!WriteFilePort(out.parts[i], dst, cancel)) {
            if (errno == ECANCELED) r.cancelled = true;
            else r.error = "cannot write " + dst + " (" + Why(errno) + ")";
            return r;
        }
        r.where += (i ? ";" : "") + dst;
    }
    r.ok = true;
    return r;
}

}  // namespace

bool DestinationUsable(const Destination& dest, std::string* why, CancelFlag* cancel) {
    switch (dest.kind) {
        case Destination::Kind::None:
            *why = "the port names no destination";
            return false;
        case Destination::Kind::Ask:
            return true;
        case Destination::Kind::Dir:
            return FolderUsable(dest.path, why);
        case Destination::Kind::File: {
            struct stat st;
            if (stat(dest.path.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode)) {
                    *why = dest.path + " is a folder, not a file";
                    return false;
                }
                if (access(dest.path.c_str(), W_OK) != 0) {
                    *why = "the file " + dest.path + " cannot be written (" + Why(errno) + ")";
                    return false;
                }
                return true;
            }
            std::string parent = ParentOf(dest.path);
            if (access(parent.c_str(), W_OK | X_OK) != 0) {
                *why = "the folder " + parent + " cannot be written (" + Why(errno) + ")";
                return false;
            }
            return true;
        }
        case Destination::Kind::Cups:
            return CupsQueueUsable(dest, why, cancel);
    }
    return false;
}

DeliveryResult Deliver(const Destination& dest, const Output& out, CancelFlag* cancel) {
    DeliveryResult r;
    switch (dest.kind) {
        case Destination::Kind::Dir:
            r = DeliverToFolder(dest.path, out, cancel);
            break;
        case Destination::Kind::File:
            r = DeliverToFile(dest.path, out, cancel);
            break;
        case Destination::Kind::Cups:
            r = SubmitToCups(dest, out, cancel);
            break;
        default:
            r.error = "the port names no destination";
            break;
    }
    return r;
}

}  // namespace print
