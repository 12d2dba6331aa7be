// Starting and reaping whole processes for the benchmark.
#include "bench/harness/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Launches a command by fork and exec in a process group of its own, waits for it within a time
// limit and collects the kernel's figures for it. Start returns an object with the pid, a pidfd
// and the clock reading taken just before the fork; Wait polls the pidfd, reaps with wait4 and
// fills a Usage. Wait, Kill and the destructor share reaped_: once it is set the pid may be given
// to another process, so later calls leave it alone.
extern char** environ;

namespace bench {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Process Process::Start(const std::vector<std::string>& argv, const Env& env, const std::string& stdout_path) {
    // Everything the child needs is prepared before the clock starts.
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        std::string key = s.substr(0, s.find('='));
        bool overridden = false;
        // An inherited variable that env also names is left out, so the old value cannot compete
        // with the one appended below.
        for (auto& kv : env) overridden = overridden || kv.first == key;
        if (!overridden) envs.push_back(std::move(s));
    }
    for (auto& kv : env) envs.push_back(kv.first + "=" + kv.second);
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = stdout_path.empty() ? -1 : open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    Process p;
    // Failure is reported as a Process without a pid; an empty argv stops here because args[0]
    // would be null.
    if (in < 0 || (!stdout_path.empty() && out < 0) || argv.empty()) {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        return p;
    }
    p.start_ = Now();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(in, 0);
        if (out >= 0) dup2(out, 1);
        execvpe(args[0], args.data(), envp.data());
        // _exit leaves the parent's copied stdio buffers unflushed. A failed exec shows up only as
        // status 127, since started() is already true in the parent.
        _exit(127);
    }
    close(in);
    if (out >= 0) close(out);
    if (pid < 0) return p;
    setpgid(pid, pid);  // also from here, so that a kill of the group never misses it
    p.pid_ = pid;
    p.pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return p;
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), pidfd_(other.pidfd_), start_(other.start_), reaped_(other.reaped_) {
    // Ownership moves: without a pid, the old object's destructor neither kills nor reaps the
    // child.
    other.pid_ = -1;
    other.pidfd_ = -1;
}

Process::~Process() {
    if (pid_ > 0 && !reaped_) {
        Kill();
        waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
}

void Process::Kill() {
    if (pid_ > 0 && !reaped_) kill(-pid_, SIGKILL);
}

Usage Process::Wait(double timeout_s) {
    Usage u;
    if (pid_ <= 0 || reaped_) return u;
    double deadline = Now() + timeout_s;
    if (pidfd_ >= 0) {
        for (;;) {
            // Recomputed on each pass, so a poll interrupted by a signal does not extend the
            // limit.
            int ms = static_cast<int>((deadline - Now()) * 1000);
            if (ms <= 0) break;
            pollfd p{pidfd_, POLLIN, 0};
            int r = poll(&p, 1, ms);
            if (r > 0 || (r < 0 && errno != EINTR)) break;
        }
    }
    int st = 0;
    rusage ru{};
    pid_t r = wait4(pid_, &st, pidfd_ >= 0 ? WNOHANG : 0, &ru);
    if (r != pid_) {
        Kill();
        wait4(pid_, &st, 0, &ru);
        reaped_ = true;
        return u;  // status -1: it did not end in time
    }
    u.wall = Now() - start_;
    reaped_ = true;
    // Whatever it left running in its group; the group's id cannot be reused while it has members.
    kill(-pid_, SIGKILL);
    u.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    u.peak_kb = ru.ru_maxrss;
    // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
    u.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return u;
}

}  // namespace bench
