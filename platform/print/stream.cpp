// The checked spool stream.
#include "print/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "win/print.h"

namespace print {
namespace {
// Gathers output in memory and writes it to a file in larger blocks, remembering the first error.
// Open resets the state, Write fills buf_ and calls Flush when it gets full, and Close flushes the
// rest. Once error_ is set, Write and Flush refuse until the next Open, so a caller may check at
// the end.
constexpr size_t kBufferSize = 64 * 1024;
}

OutputStream::~OutputStream() {
    if (fd_ >= 0) close(fd_);
}

bool OutputStream::Open(const std::string& path) {
    if (fd_ >= 0) close(fd_);
    path_ = path;
    error_ = 0;
    written_ = 0;
    buf_.clear();
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = errno ? errno : EIO;
        return false;
    }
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
    // With 65000 bytes held, 1000 more would pass 65536, so the 65000 go out first.
    if (buf_.size() + size > kBufferSize && !Flush()) return false;
    // buf_ is empty here: a block this big either had it flushed above or found it empty.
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
        // A write that takes nothing could repeat for ever, so it counts as an I/O error.
        if (n == 0) {
            error_ = EIO;
            buf_.clear();
            return false;
        }
        done += static_cast<size_t>(n);
        written_ += static_cast<size_t>(n);
    }
    buf_.clear();
    return true;
}

bool OutputStream::Close() {
    if (fd_ < 0) return ok();
    // The result can be ignored because a failure stays in error_, and the descriptor must be
    // closed either way.
    Flush();
    if (close(fd_) != 0 && !error_) error_ = errno;
    fd_ = -1;
    return ok();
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
