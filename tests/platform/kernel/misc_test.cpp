// Small services: MessageBeep's record and handler, version, ticks, task, directories.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/services.h"
#include "win/kernel.h"

namespace {

// Covers the small kernel services: beeps, version, ticks, current task, system directories and
// fault injection by environment. Beeps are checked twice, through the event log and through a
// handler, which are independent of each other. The environment tests set a variable, call the
// service and unset it again, except that the fault cases run a probe program so that the variable
// is present from its start.
TEST(Services, MessageBeepIsRecordedAndPlayed) {
    // Empties the log, so the three events counted below are those of this test.
    kernel::TakeEvents();
    std::vector<UINT> played;
    kernel::SetBeepHandler([&](UINT t) { played.push_back(t); });
    MessageBeep(0);
    MessageBeep(0x30);
    kernel::SetBeepHandler(nullptr);
    MessageBeep(0);  // no handler: only recorded
    auto events = kernel::TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].get("type").as_string(), "beep");
    EXPECT_EQ(events[0].get("kind").as_int(-1), 0);
    EXPECT_EQ(events[1].get("kind").as_int(-1), 0x30);
    EXPECT_EQ(played, (std::vector<UINT>{0, 0x30}));
}

TEST(Services, VersionTicksTask) {
    DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 3);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
    DWORD t0 = GetTickCount();
    usleep(20000);
    // Unsigned subtraction gives the right distance even if the tick counter wraps between the two
    // calls.
    DWORD elapsed = GetTickCount() - t0;
    // The sleep is 20 ms; the lower bound of 15 leaves room for a coarse clock.
    EXPECT_GE(elapsed, 15u);
    EXPECT_GE(GetCurrentTask(), 32);
    EXPECT_EQ(GetCurrentTask(), GetCurrentTask());
}

// WIN_FAIL_ALLOC as another process sees it from its first allocation on.
TEST(Services, FaultInjectionFromTheEnvironment) {
    struct Case {
        const char* env;
        const char* outcome;  // global, local, global, proc instance
    } cases[] = {
        {"", "1111"},
        {"2", "1011"},
        {"global:2", "1101"},
        {"procinstance", "1110"},
        {"local:*,3", "1001"},
        {"nonsense,global:x", "1111"},
    };
    // Each digit is one allocation of the probe, 1 for success. With "local:*,3" the local one in
    // second place fails, and so does the third of any kind, which gives 1001.
    for (const auto& c : cases) {
        // The assignment in front of the command sets the variable for the probe alone, not for
        // this process.
        std::string cmd = std::string("WIN_FAIL_ALLOC='") + c.env + "' '" + OST_ALLOC_PROBE + "'";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[16] = {};
        ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
        EXPECT_EQ(pclose(p), 0);
        EXPECT_EQ(std::string(buf), std::string(c.outcome) + "\n") << c.env;
    }
}

TEST(Services, Directories) {
    setenv("WIN_SYSTEM_DIR", "/opt/layer/bin", 1);
    char buf[64];
    EXPECT_EQ(GetSystemDirectory(buf, sizeof buf), 14);
    EXPECT_STREQ(buf, "/opt/layer/bin");
    // The path has 14 characters; when it does not fit, the result counts the terminator too,
    // hence 15.
    EXPECT_EQ(GetSystemDirectory(buf, 5), 15) << "too small: the size needed";
    unsetenv("WIN_SYSTEM_DIR");
    // By default: where the kernel library lives, which is the runnable tree's bin folder.
    GetSystemDirectory(buf, sizeof buf);
    EXPECT_EQ(access((std::string(buf) + "/libwinkernel.so").c_str(), F_OK), 0) << buf;
    setenv("WINDIR", "/tmp/windir", 1);
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "/tmp/windir");
    unsetenv("WINDIR");
}

}  // namespace
