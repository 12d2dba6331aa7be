// WinExec: starts a program of the layer in the same session, without waiting for it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/services.h"
#include "platform/session/programpath.h"
#include "win/kernel.h"

extern char** environ;

namespace {

// Windows' WinExec results below 32
constexpr UINT kOutOfMemory = 0, kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5,
               kNoMemoryToStart = 8, kInvalidExe = 11;

struct Started {
    pid_t pid;
};

UINT error_code(int err) {
    switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES: case EPERM: return kAccessDenied;
    case ENOEXEC: case ELIBBAD: return kInvalidExe;
    case ENOMEM: case E2BIG: case EAGAIN: return kNoMemoryToStart;
    }
    return kOutOfMemory;
}

// A name with a directory part whose directory is missing is "path not found".
UINT not_found_code(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    if (cut == std::string::npos || cut == 0) return kFileNotFound;
    auto dir = session::ResolveDosName(name.substr(0, cut));
    struct stat st {};
    return dir && stat(dir->c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound : kPathNotFound;
}

bool read_full(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= r;
    }
    return true;
}

// Starts path as a grandchild (so no zombie is left to reap); the started pid, or -errno.
pid_t spawn(const std::string& path, const std::string& args, UINT show) {
    std::vector<std::string> env_strings;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "WIN_SESSION=", 12) == 0 || std::strncmp(*e, "WIN_CMDSHOW=", 12) == 0) continue;
        // The automation socket is the starting program's; a started one would take its path over.
        if (std::strncmp(*e, "WIN_AUTOMATION=", 15) == 0) continue;
        env_strings.push_back(*e);
    }
    env_strings.push_back("WIN_SESSION=1");
    env_strings.push_back("WIN_CMDSHOW=" + std::to_string(show));
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = path, arg1 = args;
    std::vector<char*> argv{arg0.data()};
    if (!arg1.empty()) argv.push_back(arg1.data());
    argv.push_back(nullptr);

    // Two pipes: the child's word (the grandchild's pid, or why it could not fork) and the
    // grandchild's (why its exec failed; it closes without a word when the exec succeeds). On one
    // pipe a failed exec could write before the child, and its error be read as the pid.
    int pid_pipe[2], exec_pipe[2];
    if (pipe2(pid_pipe, O_CLOEXEC) != 0) return -errno;
    if (pipe2(exec_pipe, O_CLOEXEC) != 0) {
        int err = errno;
        close(pid_pipe[0]);
        close(pid_pipe[1]);
        return -err;
    }
    pid_t child = fork();
    if (child < 0) {
        int err = errno;
        for (int fd : {pid_pipe[0], pid_pipe[1], exec_pipe[0], exec_pipe[1]}) close(fd);
        return -err;
    }
    if (child == 0) {
        close(pid_pipe[0]);
        close(exec_pipe[0]);
        pid_t grand = fork();
        if (grand == 0) {
            close(pid_pipe[1]);
            execve(argv[0], argv.data(), envp.data());
            int err = errno;
            ssize_t w = write(exec_pipe[1], &err, sizeof err);
            (void)w;
            _exit(127);
        }
        int msg[2] = {static_cast<int>(grand), grand < 0 ? errno : 0};
        close(exec_pipe[1]);
        ssize_t w = write(pid_pipe[1], msg, sizeof msg);
        (void)w;
        _exit(0);
    }
    close(pid_pipe[1]);
    close(exec_pipe[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int msg[2] = {0, 0};
    pid_t result;
    if (!read_full(pid_pipe[0], msg, sizeof msg)) result = -ECHILD;
    else if (msg[0] < 0) result = -msg[1];
    else {
        int exec_err = 0;
        result = read_full(exec_pipe[0], &exec_err, sizeof exec_err) ? -exec_err : msg[0];
    }
    close(pid_pipe[0]);
    close(exec_pipe[0]);
    return result;
}

void log_exec(const std::string& program, LPCSTR cmdline, UINT result) {
    json::Value e = json::Value::object();
    e["type"] = "exec";
    e["program"] = program;
    e["cmdline"] = cmdline ? cmdline : "";
    e["result"] = result;
    kernel::LogEvent(std::move(e));
}

}  // namespace

extern "C" WINAPI_EXPORT UINT WinExec(LPCSTR cmdline, UINT show) {
    std::string line = cmdline ? cmdline : "";
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) {
        log_exec("", cmdline, kFileNotFound);
        return kFileNotFound;
    }
    size_t end = line.find_first_of(" \t", start);
    std::string program = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string args = end == std::string::npos ? "" : line.substr(end + 1);

    auto path = session::FindProgram(program, {kernel::ProgramDirectory(), kernel::SystemDirectory()});
    UINT result;
    if (!path) {
        result = not_found_code(program);
    } else {
        pid_t pid = spawn(*path, args, show);
        if (pid <= 0) {
            result = error_code(-pid);
        } else {
            auto* started = new Started{pid};  // kept: the handle stays valid for the session
            result = kernel::AllocHandle(kernel::HandleKind::Other, started);
            if (!result) {
                delete started;
                result = kNoMemoryToStart;
            }
        }
    }
    log_exec(program, cmdline, result);
    return result;
}
