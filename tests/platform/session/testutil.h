// Helpers of the session tests: temporary directories, child processes, files.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace sessiontest {

// Ties a scratch directory to an object's lifetime, creating it in the constructor and deleting it
// with its contents in the destructor, and adds small helpers for files, exit statuses and the
// program directory.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/sessiontest-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A missing file gives an empty string, not an error.
inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    // The temporary stream closes at the end of this statement, so the text is written before the
    // mode changes.
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// Death by signal follows the shell's convention: SIGKILL, number 9, gives 137.
inline int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

inline std::string BinDir() {
    const char* d = std::getenv("OST_BIN_DIR");
    return d ? d : ".";
}

}  // namespace sessiontest
