// The per-user instance registry: a private directory with one socket and one entry per process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace session {

struct Entry {
    pid_t pid = 0;
    std::string program;    // lower-case base name without ".exe"
    std::string socket;     // path of its listening socket
    uint64_t start = 0;     // the process's start time, to tell a reused pid apart
    uint64_t seq = 0;       // registration time: entries sort oldest first
};

// The program name under which an executable registers: "OSTREL.EXE", "/x/ostrel" -> "ostrel".
std::string ProgramName(const std::string& path);

// Whether pid still runs the process that registered (a zombie or a reused pid does not).
bool ProcessAlive(pid_t pid, uint64_t start);
// The start time of a process (clock ticks since boot), 0 when unknown.
uint64_t ProcessStartTime(pid_t pid);

class Registry {
public:
    // The user's registry for one Windows directory and display (programs of two WIN.INI
    // directories, or on two displays, are two separate sessions): a folder named after both
    // inside $XDG_RUNTIME_DIR/winsession, else inside ${TMPDIR:-/tmp}/winsession-UID. Both are
    // created mode 0700 and refused (nullopt, reason in *why) when not a directory owned by this
    // user and private to it; a fallback name taken by another user is passed over for
    // winsession-UID.1, .2 ... (the first one of this user's own, the same for all its processes).
    static std::optional<Registry> Open(const std::string& windows_dir, const std::string& display, std::string* why);
    // The registry of this process's own session: its Windows directory, and `display`.
    static std::optional<Registry> OpenForThisProcess(const std::string& display, std::string* why);
    // A registry in the given directory, with the same checks.
    static std::optional<Registry> OpenAt(const std::string& dir, std::string* why);

    const std::string& dir() const { return dir_; }
    std::string SocketPath(pid_t pid) const;

    // Live entries, oldest first. With clean, entries of dead processes are removed.
    std::vector<Entry> Live(bool clean = false) const;

    struct Registration {
        int listen_fd = -1;        // bound and listening, close-on-exec, non-blocking
        std::vector<Entry> others; // live entries of the same program registered before
        std::string socket;
    };
    // Registers this process under `program`: under the registry's lock, cleans dead entries,
    // collects the live ones of the same program, binds this process's socket and writes its
    // entry, so that of two simultaneous starts exactly one sees no earlier instance.
    std::optional<Registration> Register(const std::string& program, std::string* why) const;
    // Removes this process's entry and socket.
    void Unregister() const;

private:
    explicit Registry(std::string dir) : dir_(std::move(dir)) {}
    std::vector<Entry> Scan(bool clean) const;
    std::string dir_;
};

}  // namespace session
