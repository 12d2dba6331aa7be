// Which file or folder a name denoted at one moment, so that one put in its place since is told
// apart from it.
#pragma once

#include <sys/types.h>

#include <string>

namespace print {

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileIdentity&) const = default;
    bool known() const { return dev != 0 || ino != 0; }
};

// A regular file's identity and the state its content was left in: a file written over in place,
// or another put in its place, has another stamp.
struct FileStamp {
    FileIdentity id;
    long long size = 0;
    long long mtime_s = 0;
    long mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
    bool known() const { return id.known(); }
};

// The regular file at `path`, not followed through a link; unknown when there is none.
FileIdentity IdentityOf(const std::string& path);
// The folder at `dir` (a link to it followed); unknown when there is none.
FileIdentity IdentityOfFolder(const std::string& dir);
// The file open as `fd`.
FileIdentity IdentityOfFd(int fd);
// The regular file at `path`, a link to it followed (a file port may name a link); unknown when
// there is none.
FileStamp StampOf(const std::string& path);
// The regular file open as `fd`; unknown when it is none.
FileStamp StampOfFd(int fd);

}  // namespace print
