// An automation client that sends requests and never reads the answers: the program and its
// other clients go on at full speed, hand-offs arrive, and that client is dropped once its unread
// answers pass the limit.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST_F(Ostrel, ClientThatNeverReadsCostsNothingAndIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (app->tempdir() + "/automation.sock").c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // Requests with answers of a few kilobytes, as fast as the program takes them, until it
    // drops the connection; between rounds the program must answer others at once.
    std::string request = "{\"op\":\"controls\",\"hwnd\":" + std::to_string(dlg) + "}\n";
    std::string burst;
    for (int i = 0; i < 200; i++)
        burst += request;
    bool dropped = false;
    long long slowest = 0;
    int round = 0;
    auto start = Clock::now();
    for (; round < 200 && !dropped && MsSince(start) < 60000; round++) {
        size_t off = 0;
        while (off < burst.size() && !dropped) {
            ssize_t n = send(fd, burst.data() + off, burst.size() - off, MSG_NOSIGNAL);
            if (n > 0) {
                off += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd, POLLOUT, 0};
                if (poll(&p, 1, 200) == 0)
                    break;  // not taken for now: see whether the others are still served
            } else {
                dropped = true;  // EPIPE or ECONNRESET: the program closed it
            }
        }
        auto t = Clock::now();
        ASSERT_TRUE(app->WaitIdle(5000));
        slowest = std::max(slowest, MsSince(t));
        // the connection's end shows once what the program sent before is read
        pollfd p{fd, POLLIN, 0};
        if (!dropped && poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)))
            dropped = true;
    }
    EXPECT_TRUE(dropped) << "still connected after " << round << " rounds";
    EXPECT_LT(slowest, 1000) << "another client waited " << slowest << " ms";

    auto t = Clock::now();
    std::string file = WriteText("late.txt", "x\n");
    EXPECT_EQ(HandOff({file}), 0);
    EXPECT_LT(MsSince(t), 3000);
    EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
    close(fd);
}

}  // namespace
}  // namespace e2e
