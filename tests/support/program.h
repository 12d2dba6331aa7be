// Client of the automation socket for end-to-end tests: starts a program of the bin directory
// headless with its own WINDIR and automation socket, and drives it with JSON requests.
//
//   auto p = ost::test::Program::Start("demo");          // or Start("win", {"ostrel", "a.txt"})
//   ASSERT_TRUE(p->connected()) << p->error();
//   int dlg = p->WaitWindow("Print File");
//   p->Key("alt+o"); p->WaitIdle();
//   json::Value c = p->Control(dlg, 2000);                // one entry of the "controls" answer
//   EXPECT_EQ(p->Stop(), 0);
//
// Every request returns the program's answer object; transport failures come back as
// {"ok":false,"error":"..."} so that a test fails on an assertion, never on a crash.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/json.h"

namespace ost::test {

class Program {
public:
    using Env = std::vector<std::pair<std::string, std::string>>;

    // Starts $OST_BIN_DIR/<name> (the build's bin directory) with WIN_DISPLAY=headless,
    // WIN_AUTOMATION=<temp>/automation.sock and WINDIR=<temp>/windows (created empty; write a
    // WIN.INI there with WriteWinIni before the program reads it, or pass `env` entries, which
    // override those three). Waits up to connect_timeout_ms for the socket to accept.
    static std::unique_ptr<Program> Start(const std::string& name, const std::vector<std::string>& args = {},
                                          const Env& env = {}, int connect_timeout_ms = 10000);
    ~Program();  // kills the program if it still runs and removes the temp directory

    bool connected() const { return fd_ >= 0; }
    // Connects to a program that was started without waiting (connect_timeout_ms 0).
    bool ConnectNow(int timeout_ms = 10000) { return fd_ >= 0 || Connect(timeout_ms); }
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }
    const std::string& tempdir() const { return tmp_; }
    const std::string& windir() const { return windir_; }  // the WINDIR the program got

    // One request, one answer.
    json::Value Request(const json::Value& request, int timeout_ms = 15000);
    json::Value Request(const std::string& line, int timeout_ms = 15000);
    json::Value Request(const char* line, int timeout_ms = 15000) { return Request(std::string(line), timeout_ms); }

    // Shorthands; the bool ones return the answer's "ok".
    json::Value Windows();                        // the "windows" array
    json::Value Controls(int hwnd);               // the "controls" array
    json::Value Control(int hwnd, int id);        // the entry with that id, or null
    int FindWindowByTitle(const std::string& title);  // hwnd of a visible top-level window, or 0
    bool Click(int hwnd, int id, bool dbl = false);
    bool ClickAt(int x, int y, bool dbl = false);
    bool Drag(int x, int y, int to_x, int to_y);
    bool Key(const std::string& keys);
    bool Type(const std::string& text);
    bool WaitIdle(int timeout_ms = 10000);
    int WaitWindow(const std::string& title, int timeout_ms = 10000);  // its hwnd, or 0
    json::Value Events();                         // the "events" array
    bool Capture(int hwnd, const std::string& png_path);

    // Waits for the program to end by itself; its exit status, or -1 on timeout.
    int Wait(int timeout_ms = 10000);
    // Ends the program: closes the socket, sends SIGTERM, then SIGKILL after timeout_ms; returns
    // the exit status (128 + signal for a signal).
    int Stop(int timeout_ms = 5000);
    void Kill();

private:
    Program() = default;
    bool Connect(int timeout_ms);
    bool SendLine(const std::string& line);
    bool ReadLine(std::string* line, int timeout_ms);

    pid_t pid_ = -1;
    int status_ = -1;
    int fd_ = -1;
    std::string socket_, tmp_, windir_, error_, pending_;
};

// Writes `text` as WIN.INI into dir.
bool WriteWinIni(const std::string& dir, const std::string& text);

}  // namespace ost::test
