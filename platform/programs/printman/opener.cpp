// Open through xdg-open: started without a shell, not waited for; its end watched through a
// process descriptor in the program's wait, so a failing exit is told and no child is left behind.
#include "platform/programs/printman/opener.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "platform/kernel/eventloop.h"

extern char** environ;

namespace printman {
namespace {

struct Started {
    std::string path;
    pid_t pid = -1;
    int pidfd = -1;
    int source = 0;  // the wait that watches pidfd
    int status = 0;
};

std::map<WPARAM, Started>& Watched() {
    static std::map<WPARAM, Started> m;
    return m;
}

// What xdg-open's exit statuses mean.
std::string Meaning(int code) {
    switch (code) {
        case 1: return "it did not understand its command line";
        case 2: return "it found no such file";
        case 3: return "a program it needs is missing";
        case 4: return "the desktop could not open it";
        default: return "it ended with status " + std::to_string(code);
    }
}

void Tell(HWND owner, const std::string& text) { MessageBox(owner, text.c_str(), "Print Manager", MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

void OpenInViewer(HWND owner, HWND notify, const std::string& path) {
    // A relative name is made to read as a file, never as an option or an address.
    std::string arg = path.empty() || path[0] == '/' ? path : "./" + path;
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // the automation socket and the session are this program's, not the viewer's
        if (std::strncmp(*e, "WIN_AUTOMATION=", 15) == 0 || std::strncmp(*e, "WIN_SESSION=", 12) == 0) continue;
        env.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string name = "xdg-open";
    char* argv[] = {name.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int e = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) {
        Tell(owner, e == ENOENT ? "xdg-open is not installed, so the document cannot be handed to the desktop's viewer. "
                                   "It is " + path + "."
                                 : "xdg-open cannot be started (" + std::string(std::strerror(e)) + "). The document is " +
                                       path + ".");
        return;
    }
    // (by the system call: this C library's header declares its wrapper for C only)
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return;  // it runs; its end goes untold, and it is reaped once this program ends
    static WPARAM next = 0;
    WPARAM token = ++next;
    Started& s = Watched()[token];
    s.path = path;
    s.pid = pid;
    s.pidfd = pidfd;
    s.source = kernel::AddWaitSource(pidfd, POLLIN, [notify, token](int, short) {
        auto it = Watched().find(token);
        if (it == Watched().end()) return;
        Started& s = it->second;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG) != 0 || info.si_pid == 0) return;
        kernel::RemoveWaitSource(s.source);
        close(s.pidfd);
        s.status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        if (s.status == 0 || !PostMessage(notify, PM_VIEWERENDED, token, 0)) Watched().erase(it);
    });
}

void ReportViewerEnd(HWND owner, WPARAM token) {
    auto it = Watched().find(token);
    if (it == Watched().end()) return;
    Started s = it->second;
    Watched().erase(it);
    if (s.status == 0) return;
    Tell(owner, "xdg-open could not open " + s.path + ": " + Meaning(s.status) + ".");
}

}  // namespace printman
