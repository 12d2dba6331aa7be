// Hand-off between two real processes: find by title, show, a send with lParam in a global block
// read while the sender waits, in every kind of loop the receiver may be in; fifty at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>

#include "tests/platform/session/testutil.h"

using sessiontest::BinDir;
using sessiontest::ReadFile;
using sessiontest::TempDir;

namespace {

struct HandoffSession {
    TempDir t;
    std::vector<pid_t> running;
    HandoffSession() {
        setenv("XDG_RUNTIME_DIR", t.path.c_str(), 1);
        setenv("PROBE_OUT", (t / "out").c_str(), 1);
        setenv("WIN_DISPLAY", "headless", 1);
        mkdir((t / "windows").c_str(), 0700);
        setenv("WINDIR", (t / "windows").c_str(), 1);
        unsetenv("WIN_SEND_TIMEOUT_MS");
    }
    ~HandoffSession() {
        for (pid_t p : running) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
    }
    std::string stderr_file;  // where the next starts write their standard error, when set
    pid_t start(const std::vector<std::string>& args, int go = -1, int go_writer = -1) {
        pid_t pid = fork();
        if (pid == 0) {
            if (!stderr_file.empty()) {
                int fd = open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                if (fd >= 0) dup2(fd, 2);
            }
            if (go_writer >= 0) close(go_writer);
            if (go >= 0) {
                char c;
                ssize_t n = read(go, &c, 1);  // all begin when the pipe closes
                (void)n;
            }
            std::vector<std::string> a{"win", "sesshandoff"};
            a.insert(a.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& s : a) argv.push_back(s.data());
            argv.push_back(nullptr);
            execv((BinDir() + "/win").c_str(), argv.data());
            _exit(127);
        }
        running.push_back(pid);
        return pid;
    }
    int finish(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        running.erase(std::remove(running.begin(), running.end(), pid), running.end());
        return sessiontest::ExitStatus(status);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(ReadFile(t / "out"));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    bool wait_for(const std::string& prefix, int count = 1) const {
        for (int i = 0; i < 1000; ++i) {
            int n = 0;
            for (auto& l : lines()) n += l.rfind(prefix, 0) == 0;
            if (n >= count) return true;
            usleep(10000);
        }
        return false;
    }
};

}  // namespace

TEST(Handoff, DeliveredInEveryKindOfReceiverLoop) {
    for (const char* mode : {"loop", "modal", "peek"}) {
        HandoffSession s;
        setenv("HANDOFF_MODE", mode, 1);
        s.start({});
        ASSERT_TRUE(s.wait_for("ready")) << mode;
        EXPECT_EQ(s.finish(s.start({"a.txt", "b.txt"})), 0) << mode;
        auto l = s.lines();
        // the receiver read the text (already restored by the sender's ShowWindow) before
        // the sender went on, and the window procedure's result came back
        ASSERT_EQ(l.size(), 3u) << mode;
        EXPECT_EQ(l[0], std::string("ready ") + mode);
        EXPECT_EQ(l[1], "got [a.txt b.txt] iconic=0") << mode;
        EXPECT_EQ(l[2], "sent [a.txt b.txt] found=1 result=1011 after=[a.txt b.txt!]") << mode;
    }
    unsetenv("HANDOFF_MODE");
}

TEST(Handoff, EmptyCommandLineStillHandsOffAndActivates) {
    HandoffSession s;
    s.start({});
    ASSERT_TRUE(s.wait_for("ready"));
    setenv("HANDOFF_ASK_ACTIVE", "1", 1);
    EXPECT_EQ(s.finish(s.start({})), 0);
    unsetenv("HANDOFF_ASK_ACTIVE");
    auto l = s.lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1], "got [] iconic=0");
    EXPECT_EQ(l[2], "sent [] found=1 result=1000 after=[!]");
    EXPECT_EQ(l[3], "active=1");  // the sender made the first copy's window the active one
}

// Behind a first copy that never reaches a message loop, a later start waits one timeout, says
// so, and runs as a first copy; the start after that waits once more for the hung one and hands
// over to the copy that answers.
TEST(Handoff, HungFirstCopyIsWaitedForOnceThenPassedOver) {
    using Clock = std::chrono::steady_clock;
    constexpr int kTimeoutMs = 2000;
    HandoffSession s;
    setenv("HANDOFF_MODE", "hang", 1);
    pid_t hung = s.start({});
    ASSERT_TRUE(s.wait_for("ready"));
    unsetenv("HANDOFF_MODE");
    setenv("WIN_SEND_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    s.stderr_file = s.t / "stderr";

    auto begin = Clock::now();
    s.start({"x.txt"});
    ASSERT_TRUE(s.wait_for("ready", 2));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    EXPECT_LT(waited, kTimeoutMs * 7 / 4) << "waited more than once";
    std::string err = ReadFile(s.t / "stderr");
    EXPECT_NE(err.find("sesshandoff (process " + std::to_string(hung) + ") does not answer"), std::string::npos) << err;

    begin = Clock::now();
    EXPECT_EQ(s.finish(s.start({"y.txt"})), 0);
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    EXPECT_LT(waited, kTimeoutMs * 7 / 4) << "waited more than once";
    unsetenv("WIN_SEND_TIMEOUT_MS");
    auto l = s.lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1], "ready loop");
    EXPECT_EQ(l[2], "got [y.txt] iconic=0");
    EXPECT_EQ(l[3], "sent [y.txt] found=1 result=1005 after=[y.txt!]");
}

TEST(Handoff, FiftyStartsAtOnceHaveOneFirstAndLoseNothing) {
    HandoffSession s;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    for (int i = 0; i < 50; ++i) s.start({"f" + std::to_string(i)}, go[0], go[1]);
    close(go[0]);
    close(go[1]);
    // every copy but the first ends by itself once its hand-off is done
    int ended = 0;
    for (int i = 0; i < 6000 && ended < 49; ++i) {
        int status = 0;
        pid_t p = waitpid(-1, &status, WNOHANG);
        if (p > 0) {
            EXPECT_EQ(sessiontest::ExitStatus(status), 0);
            s.running.erase(std::remove(s.running.begin(), s.running.end(), p), s.running.end());
            ++ended;
        } else {
            usleep(10000);
        }
    }
    ASSERT_EQ(ended, 49);
    ASSERT_EQ(s.running.size(), 1u);
    int ready = 0;
    std::set<std::string> got, sent;
    for (auto& l : s.lines()) {
        if (l.rfind("ready", 0) == 0) ++ready;
        if (l.rfind("got [", 0) == 0) got.insert(l.substr(5, l.find(']') - 5));
        if (l.rfind("sent [", 0) == 0) {
            EXPECT_NE(l.find("found=1"), std::string::npos) << l;
            sent.insert(l.substr(6, l.find(']') - 6));
        }
    }
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(got.size(), 49u);
    EXPECT_EQ(sent, got);
}
