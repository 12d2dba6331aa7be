// "Add CUPS" against a private CUPS daemon that the test starts on a Unix socket and stops.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "panel.h"

namespace paneltest {
namespace {

// Starts a private cupsd for each test of the fixture, adds two queues with the CUPS command line
// tools, then clicks the dialog's button and compares the message box and the profile entries with
// those queues. CUPS_SERVER joins the parts: set in this process it steers lpstat and lpadmin, and
// handed to Launch it steers the program. Shell returns what a command printed, or an empty string
// if it could not be started, which the start-up poll takes as not running yet.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class CupsPanel : public Panel {
protected:
    fs::path cups;
    // Stays 0 when SetUp skips, and TearDown still runs then. Only a value above 0 may be
    // signalled: kill with 0 reaches the test's whole process group, and with -1, a failed fork,
    // every process it may signal.
    pid_t cupsd = 0;

    void SetUp() override {
        Panel::SetUp();
        if (access("/usr/sbin/cupsd", X_OK) != 0) GTEST_SKIP() << "no cupsd installed";
        cups = dir / "cups";
        for (const char* d : {"etc", "spool", "cache", "state", "log", "tmp", "ssl"}) fs::create_directories(cups / d);
        std::string c = cups.string(), sock = c + "/cups.sock";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the daemon starts.
        std::ofstream(cups / "etc" / "cupsd.conf")
            << "LogLevel warn\nListen " << sock << "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream(cups / "etc" / "cups-files.conf")
            << "ServerRoot " << c << "/etc\nRequestRoot " << c << "/spool\nTempDir " << c << "/tmp\nCacheDir " << c
            << "/cache\nStateDir " << c << "/state\nErrorLog " << c << "/log/error_log\nAccessLog " << c
            << "/log/access_log\nPageLog " << c << "/log/page_log\nPrintcap " << c << "/printcap\nServerKeychain " << c
            << "/ssl\nCreateSelfSignedCerts No\nFileDevice Yes\nSandboxing Relaxed\n";
        cupsd = fork();
        ASSERT_GE(cupsd, 0);
        if (cupsd == 0) {
            // Ends the daemon if the test dies before TearDown; -f keeps it in the foreground, so
            // the forked pid remains the daemon's.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (c + "/etc/cupsd.conf").c_str(), "-s",
                  (c + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("CUPS_SERVER", sock.c_str(), 1);
        bool up = false;
        // Sleeps at most 100 times 50 ms, 5 seconds in all. A stopped scheduler is reported as "is
        // not running", which does not match the words searched for.
        for (int i = 0; i < 100 && !up; ++i) {
            up = Shell("lpstat -r 2>/dev/null").find("is running") != std::string::npos;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(up) << "private cupsd did not come up";
        for (const char* q : {"lab", "office"})
            ASSERT_EQ(std::system(("lpadmin -p " + std::string(q) + " -E -v file:///dev/null 2>/dev/null").c_str()), 0);
    }
    void TearDown() override {
        if (app) app->Kill();
        app.reset();
        if (cupsd > 0) {
            kill(cupsd, SIGTERM);
            waitpid(cupsd, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        Panel::TearDown();
    }
};

TEST_F(CupsPanel, EveryQueueBecomesAPrinterOnItsOwnPort) {
    ASSERT_NO_FATAL_FAILURE(Launch({{"CUPS_SERVER", (cups / "cups.sock").string()}}));
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    app->Click(printers, IDC_ADDCUPS);
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("lab"), std::string::npos) << boxes[0];

    EXPECT_EQ(Value("ports", "lab:"), "cups:lab");
    EXPECT_EQ(Value("ports", "office:"), "cups:office");
    EXPECT_EQ(Value("devices", "lab"), "PSCRIPT,lab:");
    EXPECT_EQ(Value("PrinterPorts", "office"), "PSCRIPT,office:,15,45");
    auto items = Items(printers, IDC_PRINTERLIST);
    EXPECT_NE(std::find(items.begin(), items.end(), "lab on lab:"), items.end());

    // Asked again, nothing new is added.
    std::string before = Ini();
    app->Click(printers, IDC_ADDCUPS);
    boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("already installed"), std::string::npos) << boxes[0];
    EXPECT_EQ(Ini(), before);
}

// Built on Panel, not CupsPanel, so it needs no cupsd and runs where none is installed.
TEST_F(Panel, AnUnreachableCupsServerIsReported) {
    ASSERT_NO_FATAL_FAILURE(Launch({{"CUPS_SERVER", (dir / "nothing.sock").string()}}));
    int printers = Open(main, IDC_PRINTERS, "Printers");
    ASSERT_NE(printers, 0);
    std::string before = Ini();
    app->Click(printers, IDC_ADDCUPS);
    auto boxes = AnswerBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CUPS"), std::string::npos) << boxes[0];
    EXPECT_EQ(Ini(), before);
}

}  // namespace
}  // namespace paneltest
