// CUPS queues become printers that print: the queues a private daemon reports are added, and a
// document printed on the new printer's port arrives in its queue.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/print/spool/cupsqueues.h"
#include "platform/programs/control/drivers.h"
#include "platform/programs/control/printers.h"
#include "tests/platform/programs/control/cupsd.h"

using namespace control;
namespace fs = std::filesystem;

namespace {

// Runs queue discovery, printer installation and printing inside the test process against a
// private daemon with one queue, then asks the daemon which jobs it received. Settings and spool
// files go to a temporary folder named by environment variables, which must be set before any call
// that reads them. Two further tests replace the working server with a missing socket and with a
// silent one, and check the error text.
class Cups : public ::testing::Test {
protected:
    fs::path dir;
    paneltest::PrivateCups cups;

    void SetUp() override {
        if (!paneltest::PrivateCups::Installed()) GTEST_SKIP() << "no cupsd installed";
        char tmpl[] = "/tmp/control_cups_XXXXXX";
        // mkdtemp fills in the X characters in place, which is why the template is a writable
        // array and not a string literal.
        dir = mkdtemp(tmpl);
        fs::create_directory(dir / "windows");
        fs::create_directory(dir / "spool");
        setenv("WINDIR", (dir / "windows").c_str(), 1);
        setenv("OST_SPOOL_DIR", (dir / "spool").c_str(), 1);
        std::string why;
        ASSERT_TRUE(cups.Start(dir / "cups", &why)) << why;
        ASSERT_TRUE(cups.AddQueue("lab"));
    }
    void TearDown() override {
        cups.Stop();
        unsetenv("WINDIR");
        unsetenv("OST_SPOOL_DIR");
        // The path is still empty when SetUp skipped for want of cupsd, and then there is nothing
        // to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }
};

TEST_F(Cups, AddedQueuePrints) {
    std::string error;
    std::vector<std::string> queues = print::CupsQueues(&error);
    ASSERT_EQ(queues, (std::vector<std::string>{"lab"})) << error;
    std::vector<std::string> added;
    Outcome o = AddCupsPrinters(queues, InstalledDrivers(std::getenv("OST_BIN_DIR")), &added);
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(added, (std::vector<std::string>{"lab"}));

    Printer p;
    ASSERT_TRUE(FindPrinter("lab", &p));
    HDC dc = CreateDC(p.driver.c_str(), p.name.c_str(), p.port.c_str(), nullptr);
    ASSERT_NE(dc, 0);
    const char doc[] = "through the new printer";
    // The length passed is that of the title without its terminating zero.
    ASSERT_GT(Escape(dc, STARTDOC, static_cast<int>(std::strlen(doc)), doc, nullptr), 0);
    TextOut(dc, 100, 100, "hello", 5);
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);

    cups_job_t* jobs = nullptr;
    // Finished jobs are asked for too: the queue prints to /dev/null, so the job may be complete
    // before this call. The 0 asks for jobs of all users.
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "lab", 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::string> titles;
    // A job may come without a title, and a std::string must not be built from null. The titles
    // are copied because cupsFreeJobs releases the originals.
    for (int i = 0; i < n; ++i) titles.push_back(jobs[i].title ? jobs[i].title : "");
    cupsFreeJobs(n, jobs);
    EXPECT_EQ(titles, (std::vector<std::string>{doc}));
}

TEST_F(Cups, ServerThatIsGoneIsSaid) {
    // Stop also unsets CUPS_SERVER, so it has to come before the variable is pointed at the
    // missing socket.
    cups.Stop();
    setenv("CUPS_SERVER", (dir / "nothing.sock").c_str(), 1);
    std::string error;
    EXPECT_TRUE(print::CupsQueues(&error).empty());
    EXPECT_NE(error.find("cannot be reached"), std::string::npos) << error;
    unsetenv("CUPS_SERVER");
}

// A server that takes the connection and never answers: the question ends after the system's
// transmission retry, with the reason.
TEST_F(Cups, ServerThatDoesNotAnswerIsSaid) {
    fs::path sock = dir / "silent.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", sock.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // On a Unix socket connect succeeds once the listener has room in its backlog, so the client
    // gets a connection but no reply.
    ASSERT_EQ(listen(fd, 4), 0);  // connections wait in the backlog, never accepted
    // Takes precedence over CUPS_SERVER, which still names the live private daemon. Passing
    // nullptr afterwards returns to the default.
    cupsSetServer(sock.c_str());
    WriteProfileString("windows", "TransmissionRetryTimeout", "1");
    std::string error;
    EXPECT_TRUE(print::CupsQueues(&error).empty());
    EXPECT_EQ(error, "The CUPS server " + sock.string() + " does not answer.");
    cupsSetServer(nullptr);
    close(fd);
}

}  // namespace
