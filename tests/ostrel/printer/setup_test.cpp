// Driver setup against two test drivers that log how they were called: CTLSETUP.DRV with the
// extended entry (answers scripted by CTLSETUP_ANSWER) and CTLOLD.DRV with the old one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ostrel/printer/printer.h"

namespace {

// Runs GETPRINTERINITDATA against a test driver and checks two things: the calls the driver wrote
// to a log file, and the settings block left in printerInfo.hDevMode. SetUp passes the log's path
// through the environment and selects CTLSETUP with no block held. A test may then script the
// driver's answer or switch drivers with Use. TearDown frees a block that is still held.
class DriverSetup : public ::testing::Test {
protected:
    std::string log;

    void SetUp() override
    {
        char tmpl[] = "/tmp/ostrel-setup-XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        // Only the unique name is needed, since the log is opened by its path from here on.
        close(fd);
        log = tmpl;
        setenv("CTLSETUP_LOG", log.c_str(), 1);
        unsetenv("CTLSETUP_ANSWER");
        Use("CTLSETUP");
        printerInfo.hDevMode = 0;
    }

    void TearDown() override
    {
        if (printerInfo.hDevMode)
            LocalFree(printerInfo.hDevMode);
        printerInfo.hDevMode = 0;
        unlink(log.c_str());
        unsetenv("CTLSETUP_LOG");
        unsetenv("CTLSETUP_ANSWER");
    }

    // Puts a full device string into the record and splits it there, which sets the driver and
    // port pointers as well. Changing the driver therefore means building the whole string again.
    void Use(const std::string& driver)
    {
        std::string device = "Lab Laser," + driver + ",LPT2:";
        lstrcpy(printerInfo.szDevice, device.c_str());
        ASSERT_TRUE(SPLITDEVICE(printerInfo.szDevice, &printerInfo.pszDriver, &printerInfo.pszPort));
    }

    // The driver calls since the last look.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        // Emptying the log makes the next look return only newer calls.
        std::ofstream(log, std::ios::trunc);
        return out;
    }
};

// The size query that comes before a prompt: mode 0, with neither an output nor an input block.
const char* kSize = "ext mode=0 device=Lab Laser port=LPT2: out=0 in=0 profile=0";

TEST_F(DriverSetup, FirstRunCopiesAndPromptsThenTheKeptBlockIsModified)
{
    // Mode 6 is DM_COPY (2) plus DM_PROMPT (4). With a block already held, DM_MODIFY (8) is added,
    // giving 14, and the block goes in as input.
    GETPRINTERINITDATA(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{kSize, "ext mode=6 device=Lab Laser port=LPT2: out=1 in=0 profile=0"}));
    ASSERT_NE(printerInfo.hDevMode, 0);
    // the block holds what the driver wrote, led by the device name
    EXPECT_STREQ((LPSTR)LocalLock(printerInfo.hDevMode), "Lab Laser");
    LocalUnlock(printerInfo.hDevMode);

    // The second run reads the old block while it fills a new one, so the handle has to change
    // when the new one is kept.
    HLOCAL hFirst = printerInfo.hDevMode;
    GETPRINTERINITDATA(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{kSize, "ext mode=14 device=Lab Laser port=LPT2: out=1 in=1 profile=0"}));
    EXPECT_NE(printerInfo.hDevMode, 0);
    EXPECT_NE(printerInfo.hDevMode, hFirst);
}

TEST_F(DriverSetup, CancelKeepsTheBlockHeldSoFar)
{
    GETPRINTERINITDATA(0);
    HLOCAL hKept = printerInfo.hDevMode;
    ASSERT_NE(hKept, 0);
    // Discards the log lines of the first run.
    Calls();
    // The answer is the block size, then the dialog's result. The size stays valid so that the
    // prompt is reached, and 2 is IDCANCEL.
    setenv("CTLSETUP_ANSWER", (std::to_string(sizeof(DEVMODE)) + ",2").c_str(), 1);
    GETPRINTERINITDATA(0);
    EXPECT_EQ(Calls().back(), "ext mode=14 device=Lab Laser port=LPT2: out=1 in=1 profile=0");
    EXPECT_EQ(printerInfo.hDevMode, hKept);
    EXPECT_STREQ((LPSTR)LocalLock(hKept), "Lab Laser");
    LocalUnlock(hKept);

    // a first run that is cancelled keeps nothing
    LocalFree(printerInfo.hDevMode);
    // The cancelling answer is still in force, so this run starts and ends without a block.
    printerInfo.hDevMode = 0;
    GETPRINTERINITDATA(0);
    EXPECT_EQ(printerInfo.hDevMode, 0);
}

TEST_F(DriverSetup, NoSizeGivesUpWithoutPrompting)
{
    // The second number is IDOK, so only the unusable size can stop the run. The log must show the
    // size query and no prompt.
    for (const char* answer : {"0,1", "-5,1"}) {
        setenv("CTLSETUP_ANSWER", answer, 1);
        GETPRINTERINITDATA(0);
        EXPECT_EQ(Calls(), (std::vector<std::string>{kSize})) << answer;
        EXPECT_EQ(printerInfo.hDevMode, 0) << answer;
    }
}

TEST_F(DriverSetup, OldDriverShowsItsDialogAndKeepsNothing)
{
    Use("CTLOLD");
    GETPRINTERINITDATA(0);
    // The old entry is called once, without a size query before it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"old device=Lab Laser port=LPT2:"}));
    EXPECT_EQ(printerInfo.hDevMode, 0);
}

TEST_F(DriverSetup, DriverNamesThatAreNoPlainFileNameAreNotLoaded)
{
    // A driver that does not exist, names with either kind of path separator, and an overlong
    // name. The empty log shows that no driver was called.
    for (const char* driver : {"MISSING", "CTLSETUP/../CTLSETUP", "..\\CTLSETUP", "CTLSETUPXXXXXXXXXXXXXXXXXXXXXXX"}) {
        Use(driver);
        GETPRINTERINITDATA(0);
        EXPECT_TRUE(Calls().empty()) << driver;
        EXPECT_EQ(printerInfo.hDevMode, 0) << driver;
    }
}

}  // namespace
