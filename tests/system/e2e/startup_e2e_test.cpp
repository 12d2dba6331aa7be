// Starts without a desktop, and what automation says about names that are not valid text: a start
// with nowhere to show its windows ends at once with advice and hands nothing to a headless copy;
// answers are valid UTF-8 whatever bytes a file name holds.
#include <sys/socket.h>
#include <sys/un.h>

#include "platform/kernel/codepage.h"
#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One request on a connection of its own, and the answer line exactly as it came.
std::string RawAnswer(const std::string& socket_path, const std::string& request)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
    std::string line;
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, (request + "\n").data(), request.size() + 1, MSG_NOSIGNAL) == static_cast<ssize_t>(request.size() + 1)) {
        char c;
        while (recv(fd, &c, 1, 0) == 1 && c != '\n')
            line += c;
    }
    if (fd >= 0)
        close(fd);
    return line;
}

bool ValidUtf8(const std::string& s)
{
    kernel::SetAnsiCodePage(kernel::CodePage::Utf8);
    return kernel::AnsiToUtf8(s) == s;  // it changes exactly what is not valid UTF-8
}

TEST_F(Ostrel, StartWithoutADesktopEndsAtOnceAndHandsNothingOver)
{
    ASSERT_NO_FATAL_FAILURE(Launch());  // a headless first copy
    std::string file = WriteText("a.txt", "a\n");
    std::string err = (dir / "stderr").string();
    auto start = Program::Start("/bin/sh", {"-c", "exec \"$0\" ostrel \"$1\" 2>\"$2\"", std::string(std::getenv("OST_BIN_DIR")) + "/win", file, err},
                                Env({{"WIN_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), 0);
    EXPECT_EQ(start->Wait(10000), 1);
    std::string said = ReadAll(err);
    EXPECT_NE(said.find("no desktop can be opened"), std::string::npos) << said;
    EXPECT_NE(said.find("Set DISPLAY"), std::string::npos) << said;
    EXPECT_NE(said.find("WIN_DISPLAY=headless"), std::string::npos) << said;
    app->WaitIdle();
    EXPECT_TRUE(Items(2000).empty());
}

TEST_F(Ostrel, AutomationAnswersAreValidUtf8WhateverAFileNameHolds)
{
    struct Case {
        const char* codepage;
        std::string name, shown;
    } cases[] = {
        {"", "caf\xE9 \xFF\xC3(.txt", "caf\\xE9 \\xFF\\xC3(.txt"},
        {"", "caf\xC3\xA9 \xE2\x82\xAC.txt", "caf\xC3\xA9 \xE2\x82\xAC.txt"},
        {"1252", "caf\xE9 \x80.txt", "caf\xC3\xA9 \xE2\x82\xAC.txt"},
    };
    for (const Case& c : cases) {
        std::string file = (dir / c.name).string();
        ASSERT_NO_FATAL_FAILURE(Launch({file}, {{"WIN_CODEPAGE", c.codepage}}));
        std::string line = RawAnswer(app->tempdir() + "/automation.sock",
                                     "{\"op\":\"controls\",\"hwnd\":" + std::to_string(dlg) + "}");
        EXPECT_TRUE(ValidUtf8(line)) << line;
        EXPECT_EQ(Items(2000), (std::vector<std::string>{(dir / c.shown).string()})) << c.name;
        app->Stop();
        app.reset();
    }
}

}  // namespace
}  // namespace e2e
