// Delivery into folders and files.
#include "print/delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace print {
namespace {

// Creates each missing level from the top down: "/a/b" makes "/a" at the second slash and "/a/b"
// at the end of the string. The leading slash is skipped because cur is still empty there. On
// failure errno tells the caller why.
bool MakeDirs(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !cur.empty()) {
            if (mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    struct stat st;
    // EEXIST above also covers a plain file of that name, so the final path is checked to be a
    // directory.
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// "out.pdf" gives ".", "/out.pdf" gives "/", and "/a/out.pdf" gives "/a".
std::string ParentOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return path.substr(0, cut);
}

// Copies src into an open fd; false with errno set.
bool CopyInto(const std::string& src, int dst) {
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the read error is kept across it for the caller's
            // message.
            int e = errno;
            close(in);
            errno = e;
            return false;
        }
        if (n == 0) break;
        ssize_t off = 0;
        // write may take fewer bytes than asked, so the rest is offered again from off.
        while (off < n) {
            ssize_t w = write(dst, buf + off, static_cast<size_t>(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                int e = errno;
                close(in);
                errno = e;
                return false;
            }
            off += w;
        }
    }
    close(in);
    return true;
}

// Places src at a name that did not exist before: a hard link when possible (atomic, never
// overwrites), else an exclusive create and a copy. EEXIST: the name is taken.
bool PlaceNew(const std::string& src, const std::string& dst) {
    // The link gives the spool file a second name, so the data survives when Deliver later unlinks
    // the first. Failures other than a taken name, such as a different file system, fall through
    // to the copy.
    if (link(src.c_str(), dst.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    int fd = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!CopyInto(src, fd) || close(fd) != 0) {
        int e = errno;
        unlink(dst.c_str());
        // DeliverToFolder reads EEXIST as "try the next number", so a failed copy must never
        // report it.
        errno = e == EEXIST ? EIO : e;
        return false;
    }
    return true;
}

// Unlike PlaceNew, this accepts an existing file and empties it before copying.
bool PlaceOver(const std::string& src, const std::string& dst) {
    int fd = open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!CopyInto(src, fd)) {
        int e = errno;
        close(fd);
        errno = e;
        return false;
    }
    // Some file systems report a write error only at close, so its result decides success.
    return close(fd) == 0;
}

std::string PartSuffix(const Output& out, size_t i) {
    return out.parts.size() > 1 ? "-" + std::to_string(i + 1) : std::string();
}

// Tries numbers from 1 until all parts fit under one of them. If part 2 of 3 finds its name taken
// at n = 1, part 1 is removed again and all three restart at n = 2. Errors other than a taken name
// end the search at once.
DeliveryResult DeliverToFolder(const std::string& folder, const Output& out) {
    DeliveryResult r;
    if (!MakeDirs(folder)) {
        r.error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return r;
    }
    std::string base = DocumentBaseName(out.document);
    // Every part of one job shares one free name: doc.pdf, or doc (2)-1.png, doc (2)-2.png ...
    for (int n = 1; n < 100000; ++n) {
        std::vector<std::string> placed;
        bool taken = false;
        for (size_t i = 0; i < out.parts.size(); ++i) {
            std::string dst = CandidateName(folder, base, n, PartSuffix(out, i), out.extension);
            if (PlaceNew(out.parts[i], dst)) {
                placed.push_back(dst);
                continue;
            }
            // Saved before the clean-up, because unlink may overwrite errno.
            int e = errno;
            for (const std::string& p : placed) unlink(p.c_str());
            if (e == EEXIST) {
                taken = true;
                break;
            }
            r.error = "cannot write " + dst + ": " + std::strerror(e);
            return r;
        }
        if (taken) continue;
        r.ok = true;
        for (size_t i = 0; i < placed.size(); ++i) r.where += (i ? ";" : "") + placed[i];
        return r;
    }
    r.error = "no free file name in " + folder;
    return r;
}

DeliveryResult DeliverToFile(const std::string& path, const Output& out) {
    DeliveryResult r;
    for (size_t i = 0; i < out.parts.size(); ++i) {
        std::string dst = path;
        // The first part gets the path itself and later ones a number after the full name:
        // "out.png", then "out.png-2".
        if (i > 0) dst += "-" + std::to_string(i + 1);
        if (!PlaceOver(out.parts[i], dst)) {
            r.error = "cannot write " + dst + ": " + std::strerror(errno);
            return r;
        }
        r.where += (i ? ";" : "") + dst;
    }
    r.ok = true;
    return r;
}

}  // namespace

bool DestinationUsable(const Destination& dest, std::string* why) {
    switch (dest.kind) {
        case Destination::Kind::None:
            *why = "the port names no destination";
            return false;
        case Destination::Kind::Ask:
            // Nothing to check yet. Deliver has no case for Ask and reports an error, so the kind
            // must be replaced by a real destination before delivery.
            return true;
        case Destination::Kind::Dir:
            // The check creates the folder if it is missing. Adding files to a directory needs
            // both write and search permission.
            if (!MakeDirs(dest.path) || access(dest.path.c_str(), W_OK | X_OK) != 0) {
                *why = "cannot write into the folder " + dest.path + ": " + std::strerror(errno);
                return false;
            }
            return true;
        case Destination::Kind::File: {
            struct stat st;
            // An existing file is overwritten in place, so its own permission counts and not the
            // folder's.
            if (stat(dest.path.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode) || access(dest.path.c_str(), W_OK) != 0) {
                    *why = "cannot write the file " + dest.path;
                    return false;
                }
                return true;
            }
            // A new file needs a writable parent, which must already exist; it is not created
            // here, unlike for Dir.
            std::string parent = ParentOf(dest.path);
            if (access(parent.c_str(), W_OK | X_OK) != 0) {
                *why = "cannot write into the folder " + parent + ": " + std::strerror(errno);
                return false;
            }
            return true;
        }
        case Destination::Kind::Cups:
            return CupsQueueUsable(dest, why);
    }
    return false;
}

DeliveryResult Deliver(const Destination& dest, const Output& out) {
    DeliveryResult r;
    switch (dest.kind) {
        case Destination::Kind::Dir:
            r = DeliverToFolder(dest.path, out);
            break;
        case Destination::Kind::File:
            r = DeliverToFile(dest.path, out);
            break;
        case Destination::Kind::Cups:
            r = SubmitToCups(dest, out);
            break;
        default:
            r.error = "the port names no destination";
            break;
    }
    // After a failure the spool files stay, so the job's data is not lost. Unlinking a part that
    // was hard-linked into a folder removes only the spool name.
    if (r.ok) {
        for (const std::string& p : out.parts) unlink(p.c_str());
    }
    return r;
}

}  // namespace print
