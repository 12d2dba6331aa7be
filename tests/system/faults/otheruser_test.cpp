// Another user's process that reaches the first copy's session socket is refused: no answer, the
// refusal logged with its reason, and the first copy goes on taking hand-offs. Another user's
// folder where the registry falls back to costs nothing either.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/session/wire.h"
#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

TEST_F(Ostrel, ConnectionFromAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    ASSERT_NO_FATAL_FAILURE(Launch());
    fs::path sock;
    for (auto& e : fs::recursive_directory_iterator(dir / "run"))
        if (e.path().extension() == ".sock")
            sock = e.path();
    ASSERT_FALSE(sock.empty());
    // opened up by hand, so that only the check of the peer's user stands in the way
    for (fs::path p = sock.parent_path(); p.string().size() >= dir.string().size(); p = p.parent_path())
        chmod(p.c_str(), 0711);
    chmod(sock.c_str(), 0666);

    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        int c = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", sock.c_str());
        if (c < 0 || connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            _exit(4);
        std::vector<uint8_t> ping = session::wire::Encode(session::wire::Packet{});
        if (send(c, ping.data(), ping.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ping.size()))
            _exit(0);  // closed on us
        pollfd p{c, POLLIN, 0};
        poll(&p, 1, 3000);
        uint8_t buf[64];
        _exit(read(c, buf, sizeof buf) > 0 ? 1 : 0);  // any answer at all is a failure
    }
    ASSERT_GT(child, 0);
    int status = -1;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    app->WaitIdle();
    auto refused = EventsOf(TakeEvents(), "session-refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].get("reason").as_string().find("user 65534"), std::string::npos)
        << refused[0].get("reason").as_string();
    EXPECT_TRUE(Items(2000).empty());

    std::string file = WriteText("mine.txt", "from the same user\n");
    EXPECT_EQ(HandOff({file}), 0);
    EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
}

// Without a runtime directory the registry falls back to the temporary directory, where another
// user took its name first: the copies meet in a private folder of their own instead.
TEST_F(Ostrel, HandOffWorksPastASquattedRegistryFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder that another user owns";
    fs::path tmp = dir / "tmp", squat = tmp / ("winsession-" + std::to_string(geteuid()));
    fs::create_directories(squat);
    chmod(squat.c_str(), 0777);
    ASSERT_EQ(chown(squat.c_str(), 65534, 65534), 0);
    Program::Env env = {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", tmp.string()}, {"OST_SPOOL_DIR", (dir / "spool").string()}};
    ASSERT_NO_FATAL_FAILURE(Launch({}, env));

    std::string file = WriteText("mine.txt", "handed over\n");
    auto second = Program::Start("win", {"ostrel", file}, Env(env), 3000);
    EXPECT_EQ(second->Wait(10000), 0);
    app->WaitIdle();
    EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
    EXPECT_TRUE(fs::is_empty(squat)) << "something was put into the other user's folder";
    struct stat st {};
    ASSERT_EQ(lstat((squat.string() + ".1").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace e2e
