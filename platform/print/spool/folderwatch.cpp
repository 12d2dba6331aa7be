// Names made in a folder, told by the kernel's inotify.
#include "platform/print/spool/folderwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace print {

FolderWatch::~FolderWatch() { Close(); }

void FolderWatch::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool FolderWatch::Watch(const std::string& dir) {
    Close();
    first_ = true;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    if (inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        Close();
        return false;
    }
    return true;
}

bool FolderWatch::Changed() {
    if (fd_ < 0) return true;
    bool changed = first_;
    first_ = false;
    // Every event is read, so that the next call sees only what came after this one.
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            changed = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return changed;
        return true;  // the watch no longer answers: look every time
    }
}

}  // namespace print
