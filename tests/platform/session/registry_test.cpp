// The instance registry: a private directory, liveness of entries, and one first instance only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/session/registry.h"
#include "tests/platform/session/testutil.h"

using session::Registry;
using sessiontest::TempDir;

namespace {

// Registers in a child process; the child reports how many earlier instances it saw, then waits
// until `release` is closed by the parent (or exits at once without cleaning up when it is -1).
int g_release_writer = -1;  // the parent's end of the release pipe, closed in every child

pid_t register_child(const std::string& dir, const std::string& program, int report, int release) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (g_release_writer >= 0) close(g_release_writer);
    auto reg = Registry::OpenAt(dir, nullptr);
    int count = -1;
    if (reg)
        if (auto r = reg->Register(program, nullptr)) count = static_cast<int>(r->others.size());
    ssize_t w = write(report, &count, sizeof count);
    (void)w;
    if (release >= 0) {
        char c;
        ssize_t n = read(release, &c, 1);
        (void)n;
    }
    _exit(0);
}

int read_count(int fd) {
    int count = -2;
    EXPECT_EQ(read(fd, &count, sizeof count), static_cast<ssize_t>(sizeof count));
    return count;
}

}  // namespace

TEST(Registry, DirectoryMustBePrivateAndOurs) {
    TempDir t;
    std::string why;
    auto reg = Registry::OpenAt(t / "reg", &why);
    ASSERT_TRUE(reg) << why;
    struct stat st {};
    ASSERT_EQ(stat((t / "reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    chmod((t / "reg").c_str(), 0755);  // opened up by hand: closed again
    ASSERT_TRUE(Registry::OpenAt(t / "reg", &why));
    stat((t / "reg").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    sessiontest::WriteFile(t / "file", "x");
    EXPECT_FALSE(Registry::OpenAt(t / "file", &why));
    symlink((t / "reg").c_str(), (t / "link").c_str());
    EXPECT_FALSE(Registry::OpenAt(t / "link", &why));
    if (geteuid() == 0) {
        mkdir((t / "theirs").c_str(), 0700);
        ASSERT_EQ(chown((t / "theirs").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(Registry::OpenAt(t / "theirs", &why));
        EXPECT_NE(why.find("another user"), std::string::npos) << why;
    }
}

// Restores an environment variable when the test ends.
struct SavedEnv {
    std::string name, value;
    bool had;
    explicit SavedEnv(const char* n) : name(n), had(std::getenv(n) != nullptr) {
        if (had) value = std::getenv(n);
    }
    ~SavedEnv() {
        if (had) setenv(name.c_str(), value.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST(Registry, OneRegistryPerWindowsDirectoryAndDisplayUnderTheRuntimeDirectory) {
    TempDir t;
    SavedEnv xdg("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    setenv("XDG_RUNTIME_DIR", t.path.c_str(), 1);
    auto a = Registry::Open("/home/u/.config/ostrel", "x11::0", nullptr);
    auto a2 = Registry::Open("/home/u/.config/ostrel", "x11::0", nullptr);
    auto b = Registry::Open("/tmp/test-windows", "x11::0", nullptr);
    auto headless = Registry::Open("/home/u/.config/ostrel", "headless", nullptr);
    auto other = Registry::Open("/home/u/.config/ostrel", "x11::1", nullptr);
    ASSERT_TRUE(a && a2 && b && headless && other);
    EXPECT_EQ(a->dir(), a2->dir());
    EXPECT_NE(a->dir(), b->dir());
    EXPECT_NE(a->dir(), headless->dir());
    EXPECT_NE(a->dir(), other->dir());
    EXPECT_NE(headless->dir(), other->dir());
    EXPECT_EQ(a->dir().rfind(t / "winsession/", 0), 0u) << a->dir();
    struct stat st {};
    ASSERT_EQ(stat((t / "winsession").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // this process's own session is the one of its Windows directory
    setenv("WINDIR", "/tmp/test-windows", 1);
    auto own = Registry::OpenForThisProcess("x11::0", nullptr);
    unsetenv("WINDIR");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->dir(), b->dir());

    // without a runtime directory: the user's folder in the temporary directory
    setenv("XDG_RUNTIME_DIR", (t / "missing").c_str(), 1);
    setenv("TMPDIR", t.path.c_str(), 1);
    a = Registry::Open("/home/u/.config/ostrel", "x11::0", nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->dir().rfind(t / ("winsession-" + std::to_string(geteuid())) + "/", 0), 0u) << a->dir();
}

// Another user took the fallback folder's name: this user's processes all pass it over for the
// same private folder of their own, and put nothing into the other one.
TEST(Registry, SquattedFallbackFolderIsPassedOverForAPrivateOne) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that another user owns";
    TempDir t;
    SavedEnv xdg("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", t.path.c_str(), 1);
    std::string squat = t / ("winsession-" + std::to_string(geteuid()));
    std::string also = squat + ".1";  // taken as well, by a link to a folder of ours
    ASSERT_EQ(mkdir(squat.c_str(), 0777), 0);
    ASSERT_EQ(chmod(squat.c_str(), 0777), 0);
    ASSERT_EQ(chown(squat.c_str(), 65534, 65534), 0);
    ASSERT_EQ(mkdir((t / "ours").c_str(), 0700), 0);
    ASSERT_EQ(symlink((t / "ours").c_str(), also.c_str()), 0);

    testing::internal::CaptureStderr();
    std::string why;
    auto a = Registry::Open("/home/u/.config/ostrel", "headless", &why);
    auto b = Registry::Open("/home/u/.config/ostrel", "headless", &why);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(a && b) << why;
    EXPECT_EQ(a->dir(), b->dir());
    std::string mine = squat + ".2";
    EXPECT_EQ(a->dir().rfind(mine + "/", 0), 0u) << a->dir();
    struct stat st {};
    ASSERT_EQ(lstat(mine.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(err.find(squat + ": owned by another user"), std::string::npos) << err;

    auto reg = a->Register("ostrel", &why);
    ASSERT_TRUE(reg) << why;
    close(reg->listen_fd);
    EXPECT_EQ(rmdir(squat.c_str()), 0) << "something was put into the other user's folder";
    EXPECT_EQ(rmdir((t / "ours").c_str()), 0) << "something was put into the folder behind the link";
    a->Unregister();
}

TEST(Registry, ProgramNames) {
    EXPECT_EQ(session::ProgramName("/A/B/OSTREL.EXE"), "ostrel");
    EXPECT_EQ(session::ProgramName("C:\\UTIL\\Control.exe"), "control");
    EXPECT_EQ(session::ProgramName("ostrel"), "ostrel");
}

TEST(Registry, SecondInstanceSeesTheFirstAndOtherProgramsDoNot) {
    TempDir t;
    int rep[2], rel[2];
    ASSERT_EQ(pipe(rep), 0);
    ASSERT_EQ(pipe(rel), 0);
    g_release_writer = rel[1];
    pid_t first = register_child(t / "reg", "ostrel", rep[1], rel[0]);
    EXPECT_EQ(read_count(rep[0]), 0);
    pid_t other = register_child(t / "reg", "control", rep[1], rel[0]);
    EXPECT_EQ(read_count(rep[0]), 0);
    pid_t second = register_child(t / "reg", "ostrel", rep[1], rel[0]);
    EXPECT_EQ(read_count(rep[0]), 1);

    auto live = Registry::OpenAt(t / "reg", nullptr)->Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0].pid, first);  // oldest first
    EXPECT_EQ(live[0].program, "ostrel");
    EXPECT_EQ(live[2].pid, second);
    close(rel[1]);
    for (pid_t p : {first, other, second}) waitpid(p, nullptr, 0);
    close(rep[0]);
    close(rep[1]);
    close(rel[0]);
}

TEST(Registry, KilledAndZombieInstancesLeaveNoLie) {
    TempDir t;
    int rep[2], rel[2];
    ASSERT_EQ(pipe(rep), 0);
    ASSERT_EQ(pipe(rel), 0);
    g_release_writer = rel[1];
    pid_t first = register_child(t / "reg", "ostrel", rep[1], rel[0]);
    EXPECT_EQ(read_count(rep[0]), 0);
    kill(first, SIGKILL);
    // not reaped yet: a zombie still has its pid but is no instance any more
    for (int i = 0; i < 200; ++i) {
        if (sessiontest::ReadFile("/proc/" + std::to_string(first) + "/stat").find(") Z") != std::string::npos) break;
        usleep(5000);
    }
    auto reg = Registry::OpenAt(t / "reg", nullptr);
    EXPECT_TRUE(reg->Live().empty());
    waitpid(first, nullptr, 0);

    pid_t next = register_child(t / "reg", "ostrel", rep[1], rel[0]);
    EXPECT_EQ(read_count(rep[0]), 0);
    // the dead one's socket and entry were cleaned away
    EXPECT_NE(access(reg->SocketPath(first).c_str(), F_OK), 0);
    EXPECT_NE(access((t / "reg/" + std::to_string(first) + ".entry").c_str(), F_OK), 0);
    close(rel[1]);
    waitpid(next, nullptr, 0);
}

TEST(Registry, FiftySimultaneousStartsHaveExactlyOneFirst) {
    TempDir t;
    int rep[2], rel[2], go[2];
    ASSERT_EQ(pipe(rep), 0);
    ASSERT_EQ(pipe(rel), 0);
    g_release_writer = rel[1];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> kids;
    for (int i = 0; i < 50; ++i) {
        // all start together when the parent closes go[1]
        pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            close(rel[1]);
            char c;
            ssize_t n = read(go[0], &c, 1);
            (void)n;
            auto reg = Registry::OpenAt(t / "reg", nullptr);
            int count = -1;
            if (reg)
                if (auto r = reg->Register("ostrel", nullptr)) count = static_cast<int>(r->others.size());
            ssize_t w = write(rep[1], &count, sizeof count);
            (void)w;
            n = read(rel[0], &c, 1);
            _exit(0);
        }
        kids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    std::vector<int> counts;
    for (int i = 0; i < 50; ++i) counts.push_back(read_count(rep[0]));
    std::sort(counts.begin(), counts.end());
    // each start saw exactly the ones before it: 0, 1, ..., 49
    for (int i = 0; i < 50; ++i) EXPECT_EQ(counts[i], i);
    close(rel[1]);
    for (pid_t p : kids) waitpid(p, nullptr, 0);
}
