// The checked spool stream.
#include "platform/print/pages/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "win/print.h"

namespace print {
namespace {
// Collects bytes in memory and writes them to one spool file, keeping the first error until the
// next Open so that later writes refuse. Write fills buf_ and Flush drains it to the descriptor,
// moving the count into written_. Overwrite, Prepend and AppendCopy work on bytes already in the
// file, so they flush first to make written_ the true file length. Open has to come before
// writing, and only Close syncs; the destructor just closes the descriptor.
constexpr size_t kBufferSize = 64 * 1024;
// Small steps over the first megabytes, so that a short document is mostly on the disk by the
// time it is closed (the sync there waits for the last step only); large ones beyond.
constexpr size_t kWriteBehindFirstStep = 256 << 10;
constexpr size_t kWriteBehindStep = 4 << 20;

// A fresh file at `path`, made by this call alone: O_EXCL and O_NOFOLLOW, after removing whatever
// name was there (a link planted there is removed, not followed).
int CreateFresh(const std::string& path, int flags) {
    flags |= O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0600);
    // One retry only: if the name reappears between unlink and open, O_EXCL fails again and the
    // caller gets that error.
    if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0) fd = open(path.c_str(), flags, 0600);
    return fd;
}

}  // namespace

OutputStream::~OutputStream() {
    if (fd_ >= 0) close(fd_);
}

bool OutputStream::Open(const std::string& path) {
    // Reopening drops bytes still in buf_, so an earlier file must be closed with Close first.
    // write_behind_ carries over to the new file.
    if (fd_ >= 0) close(fd_);
    path_ = path;
    error_ = 0;
    written_ = 0;
    behind_ = 0;
    buf_.clear();
    fd_ = CreateFresh(path, O_RDWR);  // read back by Prepend
    if (fd_ < 0) {
        error_ = errno ? errno : EIO;
        return false;
    }
    identity_ = IdentityOfFd(fd_);
    buf_.reserve(kBufferSize);
    return true;
}

bool OutputStream::Write(const void* data, size_t size) {
    if (error_) return false;
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    if (buf_.size() + size > kBufferSize && !Flush()) return false;
    // The flush above has left the buffer empty here, so order is kept. With 60 KiB held, a 10 KiB
    // write flushes and is then buffered, while a 64 KiB one goes straight out.
    if (size >= kBufferSize) {
        buf_.insert(buf_.end(), p, p + size);
        return Flush();
    }
    buf_.insert(buf_.end(), p, p + size);
    return true;
}

bool OutputStream::Flush() {
    if (error_) return false;
    size_t done = 0;
    while (done < buf_.size()) {
        ssize_t n = write(fd_, buf_.data() + done, buf_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            buf_.clear();
            return false;
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0) {
            error_ = EIO;
            buf_.clear();
            return false;
        }
        done += static_cast<size_t>(n);
        written_ += static_cast<size_t>(n);
    }
    buf_.clear();
    // With 1 MiB written, 256 KiB of new data is enough to start writeback; from 4 MiB on it takes
    // another 4 MiB.
    size_t step = written_ < kWriteBehindStep ? kWriteBehindFirstStep : kWriteBehindStep;
    if (write_behind_ && written_ - behind_ >= step) {
        // Only starts the writeback; Close's fsync still reports what failed.
        sync_file_range(fd_, static_cast<off_t>(behind_), static_cast<off_t>(written_ - behind_), SYNC_FILE_RANGE_WRITE);
        behind_ = written_;
    }
    return true;
}

bool OutputStream::Close() {
    if (fd_ < 0) return ok();
    // EINVAL means the file does not support syncing, not that data was lost.
    if (Flush() && fsync(fd_) != 0 && errno != EINVAL) error_ = errno;
    if (close(fd_) != 0 && !error_) error_ = errno;
    fd_ = -1;
    return ok();
}

bool OutputStream::Overwrite(size_t at, const std::string& bytes) {
    if (!Flush()) return false;
    // Subtracting avoids the wrap that at + size could have. With 100 bytes written, 10 bytes at
    // 90 pass and 11 fail.
    if (at > written_ || bytes.size() > written_ - at) {
        error_ = EINVAL;
        return false;
    }
    for (size_t done = 0; done < bytes.size();) {
        // pwrite leaves the file offset at the end, where the next Flush continues.
        ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool OutputStream::Prepend(const std::string& head, size_t skip) {
    if (!Flush()) return false;
    if (skip > written_) {
        error_ = EINVAL;
        return false;
    }
    std::string tmp = path_ + ".new";
    int fd = CreateFresh(tmp, O_RDWR);
    if (fd < 0) {
        error_ = errno ? errno : EIO;
        return false;
    }
    // Until the rename, the old file and fd_ are untouched, so a failure only has to remove the
    // partial copy.
    auto fail = [&](int err) {
        error_ = err ? err : EIO;
        close(fd);
        unlink(tmp.c_str());
        return false;
    };
    for (size_t done = 0; done < head.size();) {
        ssize_t n = write(fd, head.data() + done, head.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    // The kernel copies the body without it passing through here.
    loff_t from = static_cast<loff_t>(skip);
    size_t body = written_;
    while (static_cast<size_t>(from) < body) {
        // Advances from and the new file's offset itself, so the fallback below can take over at
        // any point, one chunk at a time.
        ssize_t n = copy_file_range(fd_, &from, fd, nullptr, body - static_cast<size_t>(from), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            char buf[65536];
            ssize_t r = pread(fd_, buf, sizeof buf, from);
            if (r <= 0) return fail(r < 0 ? errno : EIO);
            for (ssize_t off = 0; off < r;) {
                ssize_t w = write(fd, buf + off, static_cast<size_t>(r - off));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return fail(w < 0 ? errno : EIO);
                off += w;
            }
            from += r;
            continue;
        }
        if (n <= 0) return fail(n < 0 ? errno : EIO);
    }
    if (rename(tmp.c_str(), path_.c_str()) != 0) return fail(errno);
    // The new descriptor already stands at the end of the copy, so later writes append to it.
    close(fd_);
    fd_ = fd;
    identity_ = IdentityOfFd(fd_);
    // With 1000 bytes written, skip 100 and a head of 150, the file is now 1050 long.
    written_ = written_ - skip + head.size();
    behind_ = 0;
    return true;
}

bool OutputStream::AppendCopy(size_t from, size_t to) {
    if (!Flush()) return false;
    if (from > to || to > written_) {
        error_ = EINVAL;
        return false;
    }
    char buf[65536];
    while (from < to) {
        ssize_t n = pread(fd_, buf, std::min(sizeof buf, to - from), static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        // Write may leave the copy in buf_, but the source range was flushed and checked
        // beforehand, so pread still finds it.
        if (!Write(buf, static_cast<size_t>(n))) return false;
        from += static_cast<size_t>(n);
    }
    return true;
}

int OutputStream::SpoolCode() const { return error_ ? SpoolCodeForErrno(error_) : 0; }

int SpoolCodeForErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return SP_OUTOFDISK;
        case ENOMEM:
            return SP_OUTOFMEMORY;
        default:
            return SP_ERROR;
    }
}

}  // namespace print
