// Driver setup through the driver module's own entries, with drivers that record their calls.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/programs/control/setup.h"

using namespace control;
namespace fs = std::filesystem;

namespace {

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/control_setup_XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("CTLSETUP_LOG", Log().c_str(), 1);
        unsetenv("CTLSETUP_ANSWER");
    }
    void TearDown() override {
        unsetenv("CTLSETUP_LOG");
        unsetenv("CTLSETUP_ANSWER");
        fs::remove_all(dir_);
    }
    std::string Log() const { return dir_ + "/calls.log"; }
    std::string Calls() const {
        std::ifstream in(Log());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(Setup, ExtendedDriverStoresWhatItsDialogConfirmed) {
    // An inactive printer is set up for the port it keeps.
    Printer p{"Lab Laser", "CTLSETUP", "LPT2:", false, false};
    Outcome o = RunDriverSetup(0, p);
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(Calls(),
              "ext mode=0 device=Lab Laser port=LPT2: out=0 in=0 profile=0\n"
              "ext mode=7 device=Lab Laser port=LPT2: out=1 in=0 profile=0\n");
}

TEST_F(Setup, CancelledOrUnusableSetups) {
    Printer p{"Lab", "CTLSETUP", "PDF:", true, false};
    setenv("CTLSETUP_ANSWER", "64,2", 1);  // the user cancels: nothing to report
    EXPECT_TRUE(RunDriverSetup(0, p).ok);

    unlink(Log().c_str());
    setenv("CTLSETUP_ANSWER", "0,1", 1);  // no size: the driver is never handed a missing block
    Outcome o = RunDriverSetup(0, p);
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("CTLSETUP.DRV"), std::string::npos);
    EXPECT_EQ(Calls(), "ext mode=0 device=Lab port=PDF: out=0 in=0 profile=0\n");

    p.driver = "NOSUCHDRIVER";
    o = RunDriverSetup(0, p);
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("cannot be loaded"), std::string::npos);
}

TEST_F(Setup, OlderDriverShowsItsDialog) {
    Printer p{"Draft", "CTLOLD", "TXT:", true, false};
    EXPECT_TRUE(RunDriverSetup(0, p).ok);
    EXPECT_EQ(Calls(), "old device=Draft port=TXT:\n");
}

}  // namespace
