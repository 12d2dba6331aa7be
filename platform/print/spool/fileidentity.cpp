// Identities of files and folders.
#include "platform/print/spool/fileidentity.h"

#include <sys/stat.h>

namespace print {

FileIdentity IdentityOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {st.st_dev, st.st_ino};
}

FileIdentity IdentityOfFolder(const std::string& dir) {
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return {st.st_dev, st.st_ino};
}

FileIdentity IdentityOfFd(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

}  // namespace print
