// A private CUPS daemon for the Control Panel's tests: its own directories, a Unix socket only,
// raw queues on file devices. Started and stopped by the test; CUPS_SERVER points at it meanwhile.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace paneltest {

// Writes a complete cupsd configuration under a given folder, runs the daemon as a child process
// and waits until it answers on its socket. Start comes first, since the socket path and the
// environment that the command-line tools inherit are set there; AddQueue then works through
// lpadmin. Stop ends the child and is repeated by the destructor.
class PrivateCups {
public:
    static bool Installed() { return access("/usr/sbin/cupsd", X_OK) == 0; }

    // Starts cupsd under dir; false (the reason in *why) when it does not answer.
    bool Start(const std::filesystem::path& dir, std::string* why) {
        dir_ = dir;
        for (const char* d : {"etc", "spool", "cache", "state", "log", "tmp", "ssl"})
            std::filesystem::create_directories(dir_ / d);
        std::string c = dir_.string();
        // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
        // closed before cupsd reads it.
        std::ofstream(dir_ / "etc" / "cupsd.conf")
            << "LogLevel warn\nListen " << socket() << "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            << "PreserveJobHistory Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        // FileDevice Yes is what lets AddQueue use a file: device, here /dev/null.
        std::ofstream(dir_ / "etc" / "cups-files.conf")
            << "ServerRoot " << c << "/etc\nRequestRoot " << c << "/spool\nTempDir " << c << "/tmp\nCacheDir " << c
            << "/cache\nStateDir " << c << "/state\nErrorLog " << c << "/log/error_log\nAccessLog " << c
            << "/log/access_log\nPageLog " << c << "/log/page_log\nPrintcap " << c << "/printcap\nServerKeychain " << c
            << "/ssl\nCreateSelfSignedCerts No\nFileDevice Yes\nSandboxing Relaxed\n";
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // no daemon outlives a crashed test
            // With -f the daemon stays in the foreground, so pid_ is the daemon itself and Stop
            // can signal and reap it.
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (c + "/etc/cupsd.conf").c_str(), "-s",
                  (c + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            // Reached only if execl failed; _exit keeps the child from running the test program's
            // exit handlers.
            _exit(127);
        }
        // Set before the polling below, because lpstat finds the server through the inherited
        // variable.
        setenv("CUPS_SERVER", socket().c_str(), 1);
        // Up to 100 tries with 50 ms between them: about five seconds, plus the time lpstat itself
        // takes.
        for (int i = 0; i < 100; ++i) {
            if (Shell("lpstat -r 2>/dev/null").find("is running") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        *why = "private cupsd did not come up";
        return false;
    }
    bool AddQueue(const std::string& name) {
        // Given after -p, -E enables the queue and makes it accept jobs.
        return std::system(("lpadmin -p " + name + " -E -v file:///dev/null 2>/dev/null").c_str()) == 0;
    }
    // May be called repeatedly, or without a started daemon: pid_ is cleared once the child is
    // reaped, so a later call cannot signal an unrelated process that got the same number.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting lets the caller delete the daemon's folder afterwards without it still
            // writing there.
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        unsetenv("CUPS_SERVER");
    }
    ~PrivateCups() { Stop(); }
    std::string socket() const { return (dir_ / "cups.sock").string(); }
    pid_t pid() const { return pid_; }

    static std::string Shell(const std::string& cmd) {
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            pclose(p);
        }
        return out;
    }

private:
    // Empty until Start, so socket() gives a usable path only after that.
    std::filesystem::path dir_;
    pid_t pid_ = 0;
};

}  // namespace paneltest
