// The session socket between processes: answers while waiting, refusals, strangers and timeouts.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/kernel/eventloop.h"
#include "platform/session/client.h"
#include "platform/session/server.h"
#include "tests/platform/session/testutil.h"

using namespace session;
using sessiontest::TempDir;

namespace {

// Exercises Server, CallOne and Exchange over Unix sockets in temporary directories, often with
// both ends in one process. That works because a waiting call also serves the process's own
// sockets; tests that use raw sockets must pump kernel::WaitForEvents themselves. A listener from
// listen_at is handed to a Server, whose handler is usually echo_title, and the "seen:" prefix in
// an answer proves that the handler ran. The tests about another user fork a child that gives up
// root, and they are skipped without root.
int listen_at(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd, 16), 0);
    return fd;
}

// The kernel completes a connect as soon as the listener has room in its queue, before anyone
// accepts. So this blocking call returns even when the server lives in the same thread and has not
// run yet.
int connect_to(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

wire::Packet echo_title(const wire::Packet& rq) {
    wire::Packet p;
    p.kind = wire::Kind::Answer;
    p.flags = wire::kHasTitle | wire::kDelivered;
    p.title = "seen:" + rq.title;
    return p;
}

// Builds a request that carries a title and no class.
wire::Packet find(const std::string& title) {
    wire::Packet p;
    p.kind = wire::Kind::Find;
    p.flags = wire::kHasTitle;
    p.title = title;
    return p;
}

// Pumps this process's event loop until the child has exited; its exit status.
int serve_until_exit(pid_t child) {
    int status = 0;
    for (int i = 0; i < 5000; ++i) {
        // WNOHANG keeps this check from blocking, so the server in this process gets to answer
        // between checks. A child that outlives all 5000 rounds is killed and reaped, and -1 is
        // returned, which no real exit status can equal.
        if (waitpid(child, &status, WNOHANG) == child) return sessiontest::ExitStatus(status);
        kernel::WaitForEvents(5);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

}  // namespace

TEST(Transport, SelfCallIsServedWhileTheCallerWaits) {
    // the server lives in the calling process: the call only completes if waiting serves it
    TempDir t;
    Server server(listen_at(t / "s"), [](const wire::Packet& rq, const PeerCredentials& peer) {
        // Both ends are this process, so the peer's credentials must show its own pid.
        EXPECT_EQ(peer.pid, getpid());
        return echo_title(rq);
    });
    std::string error;
    auto a = CallOne(t / "s", find("Print File"), 5000, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->title, "seen:Print File");
    EXPECT_EQ(server.answered(), 1);
}

TEST(Transport, NestedRequestsDuringAHandler) {
    // a handler that itself calls another process's socket keeps serving the first one's peers
    TempDir t;
    Server inner(listen_at(t / "inner"), [](const wire::Packet& rq, const PeerCredentials&) { return echo_title(rq); });
    // For "n1" this handler asks the inner server for "n1+" and passes the answer "seen:n1+" back
    // unchanged. The plus sign shows that the request went through both servers. A failed inner
    // call gives an empty packet, which the title check would catch.
    Server outer(listen_at(t / "outer"), [&](const wire::Packet& rq, const PeerCredentials&) {
        auto a = CallOne(t / "inner", find(rq.title + "+"), 5000);
        return a ? *a : wire::Packet{};
    });
    std::vector<Call> calls(3);
    for (int i = 0; i < 3; ++i) {
        calls[i].socket = t / "outer";
        calls[i].request = find("n" + std::to_string(i));
    }
    // All three calls are in progress together, so answers must land in the entry that asked: the
    // titles are checked by index.
    Exchange(calls, 5000);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(calls[i].answer) << calls[i].error;
        EXPECT_EQ(calls[i].answer->title, "seen:n" + std::to_string(i) + "+");
    }
}

TEST(Transport, MalformedRequestsAreRefusedAndTheServerLivesOn) {
    TempDir t;
    Server server(listen_at(t / "s"), [](const wire::Packet& rq, const PeerCredentials&) { return echo_title(rq); });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool answered;  // a Refused answer comes back (else the connection just closes)
    };
    // Each bad frame is a copy of this valid one with a single field spoiled. The version is at
    // byte 4, the kind at 6, the body length at 8, and the body starts at 16.
    auto good = wire::Encode(find("x"));
    auto bad_version = good;
    bad_version[4] = 7;
    auto oversized = good;
    // Only the header claims this size; no such body is sent. The refusal must therefore come from
    // the header alone, as a server waiting for the body would never answer.
    uint32_t huge = wire::kMaxBody + 1;
    std::memcpy(oversized.data() + 8, &huge, 4);
    auto answer_kind = good;
    // Answer is a known kind, but not one that a client may send as a request.
    answer_kind[6] = uint8_t(wire::Kind::Answer);
    auto bad_body = good;
    bad_body[16 + 32] = 200;  // class length without a class
    std::vector<Case> cases = {
        {"garbage", std::vector<uint8_t>(16, 0xAB), true},
        {"newer version", bad_version, true},
        {"oversized", oversized, true},
        {"an answer sent as a request", answer_kind, true},
        {"inconsistent body", bad_body, true},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20), false},
    };
    for (const Case& c : cases) {
        int fd = connect_to(t / "s");
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        // Ends the sending side, so the server sees the end of the data after 20 bytes, the header
        // and 4 bytes of body, instead of waiting for more. The receiving side stays open to show
        // whether a reply comes.
        if (!c.answered) shutdown(fd, SHUT_WR);
        std::vector<uint8_t> reply;
        for (int i = 0; i < 400; ++i) {
            // The server runs only inside this call. A blocking recv would stop the very process
            // that has to answer, hence MSG_DONTWAIT below.
            kernel::WaitForEvents(5);
            uint8_t buf[256];
            ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) reply.insert(reply.end(), buf, buf + n);
            // Zero means the server closed the connection. A negative result means that nothing
            // has arrived yet, and the loop goes on.
            if (n == 0) break;
        }
        close(fd);
        if (c.answered) {
            auto p = wire::Decode(reply, nullptr);
            ASSERT_TRUE(p) << c.name;
            EXPECT_EQ(p->kind, wire::Kind::Refused) << c.name;
        } else {
            EXPECT_TRUE(reply.empty()) << c.name;
        }
    }
    // The frame that was cut short counts as refused too, although it got no answer.
    EXPECT_EQ(server.refused(), static_cast<int>(cases.size()));
    auto a = CallOne(t / "s", find("still here"), 5000);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "seen:still here");
}

TEST(Transport, AnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempDir t;
    chmod(t.path.c_str(), 0777);  // only the credential check stands between them
    int fd = listen_at(t / "s");
    // Connecting to a Unix socket needs write permission on its file, so the other user must be
    // let in this far.
    chmod((t / "s").c_str(), 0666);
    int handled = 0;
    Server server(fd, [&](const wire::Packet& rq, const PeerCredentials&) {
        ++handled;
        return echo_title(rq);
    });
    pid_t child = fork();
    if (child == 0) {
        // The group has to change first, since the process may no longer do so once it has given
        // up root. Exit codes 3 and 4 mark a failed setup, 1 an answer that should not have come
        // and 0 the expected refusal.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        int c = connect_to(t / "s");
        if (c < 0) _exit(4);
        auto req = wire::Encode(find("x"));
        // The server may already have closed the connection; MSG_NOSIGNAL turns the fatal SIGPIPE
        // into an error that counts as a refusal.
        if (send(c, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) _exit(0);  // closed on us
        uint8_t buf[64];
        pollfd p{c, POLLIN, 0};
        poll(&p, 1, 3000);
        _exit(read(c, buf, sizeof buf) > 0 ? 1 : 0);  // any answer at all is a failure
    }
    EXPECT_EQ(serve_until_exit(child), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(server.refused(), 1);
}

TEST(Transport, ServerOfAnotherUserIsNotSpokenTo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempDir t;
    chmod(t.path.c_str(), 0777);
    // The child writes one byte once its server is listening, so the parent does not call a socket
    // that does not exist yet.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // The socket is created after the change of user, so it belongs to user 65534.
        int fd = listen_at(t / "s");
        chmod((t / "s").c_str(), 0666);
        Server server(fd, [](const wire::Packet& rq, const PeerCredentials&) { return echo_title(rq); });
        char c = 1;
        ssize_t w = write(ready[1], &c, 1);
        (void)w;
        for (int i = 0; i < 400; ++i) kernel::WaitForEvents(5);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::string error;
    EXPECT_FALSE(CallOne(t / "s", find("x"), 2000, &error));
    // The reason must name the owner of the socket, which tells this refusal apart from a timeout
    // or a failed connection.
    EXPECT_NE(error.find("belongs to user 65534"), std::string::npos) << error;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(Transport, HungReceiverTimesOut) {
    // a socket that accepts connections but never answers
    TempDir t;
    // No Server is attached, so the connection waits in the listener's queue and only the 300
    // limit can end the call.
    int fd = listen_at(t / "hung");
    std::string error;
    EXPECT_FALSE(CallOne(t / "hung", find("x"), 300, &error));
    EXPECT_NE(error.find("in time"), std::string::npos) << error;
    close(fd);
}

TEST(Transport, MissingReceiverFailsAtOnce) {
    TempDir t;
    std::string error;
    // No file exists at this path, so the connection fails with nothing to wait for, and the
    // caller still gets a reason.
    EXPECT_FALSE(CallOne(t / "nobody", find("x"), 5000, &error));
    EXPECT_FALSE(error.empty());
}
