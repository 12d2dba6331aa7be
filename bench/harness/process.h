// A command run as a whole process: started with a clock read just before the fork, reaped with the
// kernel's own accounting (CPU of the process and every child it waited for, largest peak memory).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace bench {

using Env = std::vector<std::pair<std::string, std::string>>;

struct Usage {
    double wall = 0;   // seconds from just before the fork to just after the reap
    double cpu = 0;    // user + system seconds
    long peak_kb = 0;  // the largest resident set of the process or a child it waited for
    int status = -1;   // exit status, 128 + signal for a signal, -1 when it did not end in time
};

double Now();  // monotonic seconds

class Process {
public:
    // Starts argv[0] (looked up along PATH unless it holds a slash) with `env` set over our environment, in a process group of its
    // own; standard input is /dev/null and standard output goes to stdout_path when given.
    static Process Start(const std::vector<std::string>& argv, const Env& env = {},
                         const std::string& stdout_path = "");
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    ~Process();  // kills the group of a process that was not reaped

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    double started_at() const { return start_; }
    int pidfd() const { return pidfd_; }  // readable once the process has ended

    // Reaps the process, waiting at most timeout_s; on timeout the group is killed and the
    // usage has status -1.
    Usage Wait(double timeout_s);
    void Kill();

private:
    Process() = default;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    double start_ = 0;
    bool reaped_ = false;
};

}  // namespace bench
