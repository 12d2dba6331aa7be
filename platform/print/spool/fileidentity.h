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

// The regular file at `path`, not followed through a link; unknown when there is none.
FileIdentity IdentityOf(const std::string& path);
// The folder at `dir` (a link to it followed); unknown when there is none.
FileIdentity IdentityOfFolder(const std::string& dir);
// The file open as `fd`.
FileIdentity IdentityOfFd(int fd);

}  // namespace print
