// Tells whether names were made in a folder since the last look, without a lookup of its own:
// a page end asks it whether the Print Manager may have placed a job's deletion mark.
#pragma once

#include <string>

namespace print {

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `dir` from now on; false when it cannot (then Changed always answers true).
    bool Watch(const std::string& dir);
    // True when a name was made or moved into the folder since the last call, or when that cannot
    // be told (no watch, events lost); the first call after Watch is always true.
    bool Changed();

private:
    void Close();

    int fd_ = -1;
    bool first_ = true;
};

}  // namespace print
