// A CUPS printer that cannot print: a stopped queue, no default printer, a server that is gone,
// silent or hanging up before the job or while it is spooled. Each ends with its message, keeps
// the document and never hangs.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <thread>

#include "tests/platform/programs/control/cupsd.h"
#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

using paneltest::PrivateCups;

const char kCupsAdvice[] = "Check that the CUPS server runs and the queue takes jobs, or choose another printer.";

// One printer on the CUPS queue "lab", with a transmission retry of two seconds.
const char kProfile[] =
    "[windows]\n"
    "device=Lab,PDF,lab:\n"
    "[devices]\n"
    "Lab=PDF,lab:\n"
    "[PrinterPorts]\n"
    "Lab=PDF,lab:,15,2\n"
    "[ports]\n"
    "lab:=cups:lab\n";

class CupsFaults : public Ostrel {
protected:
    PrivateCups cups;
    fs::path spool;

    void SetUp() override
    {
        Ostrel::SetUp();
        spool = dir / "spool";
        WriteProfile(kProfile);
    }

    void TearDown() override
    {
        if (app)
            app->Kill();
        app.reset();
        cups.Stop();
        Ostrel::TearDown();
    }

    bool StartCups()
    {
        if (!PrivateCups::Installed())
            return false;
        std::string why;
        EXPECT_TRUE(cups.Start(dir / "cups", &why)) << why;
        EXPECT_TRUE(cups.AddQueue("lab"));
        return true;
    }

    void LaunchOn(const std::string& server, const std::string& file)
    {
        Launch({file}, {{"CUPS_SERVER", server}, {"OST_SPOOL_DIR", spool.string()}});
    }

    // What jobs left in the spool folder, records of delivered ones aside.
    std::vector<std::string> Spooled() const
    {
        std::vector<std::string> out;
        for (const std::string& name : SpoolLeft(spool))
            out.push_back((spool / name).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Starts printing a file of that many lines; returns once the progress dialog is there (its
    // window).
    int PrintLongJob(int count, std::string* file)
    {
        std::string lines;
        for (int i = 1; i <= count; i++)
            lines += "line " + std::to_string(i) + "\n";
        *file = WriteText("big.txt", lines);
        LaunchOn(cups.socket(), *file);
        if (HasFatalFailure())
            return 0;
        app->Click(dlg, 1);
        int progress = 0;
        for (int tries = 0; tries < 500 && !progress; tries++)
            progress = app->FindWindowByTitle("Print File in Progress");
        return progress;
    }

    // Waits (bounded) for the first message box of a long job, answers it and all that follow.
    std::vector<std::string> BoxesOfLongJob(std::vector<json::Value>& events)
    {
        for (int tries = 0; tries < 120 && EventsOf(events, "messagebox").empty(); tries++) {
            app->WaitIdle(5000);
            auto now = TakeEvents();
            events.insert(events.end(), now.begin(), now.end());
        }
        std::vector<std::string> texts;
        for (auto& b : EventsOf(events, "messagebox")) {
            texts.push_back(b.get("text").as_string());
            app->Key("enter");
        }
        auto more = AnswerBoxes(events);
        texts.insert(texts.end(), more.begin(), more.end());
        return texts;
    }
};

// A server that is there but no use: one that takes connections into its backlog and never
// answers (wedged), or one that hangs up on every connection at once (crashing).
class BrokenServer {
public:
    BrokenServer(const fs::path& path, bool hang_up)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0 || pipe(stop_) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        if (hang_up)
            thread_ = std::thread([this] {
                for (;;) {
                    pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                    if (poll(p, 2, -1) < 0 || p[1].revents)
                        return;
                    int c = accept(fd_, nullptr, nullptr);
                    if (c >= 0)
                        close(c);
                }
            });
    }
    ~BrokenServer()
    {
        if (thread_.joinable()) {
            char c = 0;
            (void)!write(stop_[1], &c, 1);
            thread_.join();
        }
        for (int fd : {fd_, stop_[0], stop_[1]})
            if (fd >= 0)
                close(fd);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

TEST_F(CupsFaults, StoppedQueueHoldsTheJobAndSaysSo)
{
    if (!StartCups())
        GTEST_SKIP() << "no cupsd installed";
    ASSERT_EQ(std::system("cupsdisable -r 'out of paper' lab"), 0);
    std::string file = WriteText("held.txt", "held until started\n");
    ASSERT_NO_FATAL_FAILURE(LaunchOn(cups.socket(), file));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events),
              (std::vector<std::string>{file + " (port lab:) was sent, but the CUPS queue lab is stopped (out of paper): "
                                               "the job waits there until the queue is started again."}));
    auto jobs = EventsOf(events, "printjob");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].get("status").as_string(), "delivered");
    std::string where = jobs[0].get("delivered").as_string();
    ASSERT_EQ(where.rfind("cups:lab#", 0), 0u) << where;
    std::string job = "lab-" + where.substr(9) + " ";
    std::string pending = PrivateCups::Shell("lpstat -o lab");
    EXPECT_NE(pending.find(job), std::string::npos) << pending;
    // started again, the queue prints it
    ASSERT_EQ(std::system("cupsenable lab"), 0);
    std::string completed;
    for (int tries = 0; tries < 100 && completed.find(job) == std::string::npos; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        completed = PrivateCups::Shell("lpstat -W completed -o lab");
    }
    EXPECT_NE(completed.find(job), std::string::npos) << completed;
    EXPECT_TRUE(Spooled().empty());
    EXPECT_TRUE(Enabled(1));
}

enum class Server { None, Silent, HangingUp };

// The port names the server's default printer, and the server has none.
TEST_F(CupsFaults, NoDefaultPrinterRefusesTheJob)
{
    if (!StartCups())
        GTEST_SKIP() << "no cupsd installed";
    std::string profile = kProfile;
    profile.replace(profile.find("cups:lab"), 8, "cups");
    WriteProfile(profile);
    std::string file = WriteText("doc.txt", "not printed\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}, {{"CUPS_SERVER", cups.socket()}, {"OST_SPOOL_DIR", spool.string()},
                                            {"PRINTER", ""}, {"LPDEST", ""}, {"HOME", dir.string()}}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events),
              (std::vector<std::string>{"Cannot print " + file + " (port lab:): the CUPS server " + cups.socket() +
                                            " has no default printer. " + kCupsAdvice,
                                        "Cannot print " + file, "Cannot print " + file}));
    EXPECT_EQ(EventsOf(events, "messagebox")[0].get("title").as_string(), "Print Spooler");
    EXPECT_TRUE(Spooled().empty());
}

struct Unreachable {
    const char* name;
    Server server;
    const char* reason;  // how the spooler's word on it starts; SOCKET stands for the server
};

class ServerBeforeTheJob : public CupsFaults, public ::testing::WithParamInterface<Unreachable> {};

// The job is refused at its start: the spooler's box with the reason, then the program's message
// (from the failed start, then from the main dialog), nothing spooled, the file still queued.
TEST_P(ServerBeforeTheJob, RefusesTheJobAtItsStart)
{
    const Unreachable& c = GetParam();
    fs::path sock = dir / "cups.sock";
    std::unique_ptr<BrokenServer> server;
    if (c.server != Server::None) {
        server = std::make_unique<BrokenServer>(sock, c.server == Server::HangingUp);
        ASSERT_TRUE(server->ok());
    }
    std::string file = WriteText("doc.txt", "not printed\n");
    ASSERT_NO_FATAL_FAILURE(LaunchOn(sock.string(), file));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    std::vector<std::string> boxes = AnswerBoxes(events);
    ASSERT_EQ(boxes.size(), 3u);
    // the spooler's reason and what to do, then the program's messages of a failed start
    std::string reason = c.reason;
    reason.replace(reason.find("SOCKET"), 6, sock.string());
    EXPECT_EQ(boxes[0].rfind("Cannot print " + file + " (port lab:): " + reason, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(kCupsAdvice), std::string::npos) << boxes[0];
    EXPECT_EQ(EventsOf(events, "messagebox")[0].get("title").as_string(), "Print Spooler");
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + 1, boxes.end()),
              (std::vector<std::string>{"Cannot print " + file, "Cannot print " + file}));
    EXPECT_TRUE(EventsOf(events, "printjob").empty());
    EXPECT_TRUE(Spooled().empty());
    EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
    EXPECT_TRUE(Enabled(1));
}

INSTANTIATE_TEST_SUITE_P(Table, ServerBeforeTheJob,
                         ::testing::Values(Unreachable{"down", Server::None, "the CUPS server SOCKET cannot be reached."},
                                           Unreachable{"silent", Server::Silent, "the CUPS server SOCKET does not answer."},
                                           Unreachable{"hangingup", Server::HangingUp,
                                                       "the connection to the CUPS server SOCKET failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Failure {
    const char* name;
    int signal;          // sent to cupsd while the job is being spooled
    const char* reason;
};

class ServerDuringTheJob : public CupsFaults, public ::testing::WithParamInterface<Failure> {};

// The server goes away while the job is spooled: the delivery fails with the spooler's message and
// the printed document stays in the spool directory, recorded as failed.
TEST_P(ServerDuringTheJob, KeepsTheSpooledDocument)
{
    const Failure& c = GetParam();
    if (!StartCups())
        GTEST_SKIP() << "no cupsd installed";
    std::string file;
    ASSERT_NE(PrintLongJob(40000, &file), 0);
    ASSERT_EQ(kill(cups.pid(), c.signal), 0);

    std::vector<json::Value> events;
    std::vector<std::string> boxes = BoxesOfLongJob(events);
    if (c.signal == SIGSTOP)
        kill(cups.pid(), SIGCONT);
    std::vector<std::string> left = Spooled();
    ASSERT_EQ(left.size(), 2u);  // the document and its record
    std::string pdf = left[0].substr(left[0].size() - 4) == ".job" ? left[1] : left[0];
    EXPECT_EQ(boxes, (std::vector<std::string>{"Could not deliver " + file + " (port lab:): the CUPS server " +
                                               cups.socket() + " " + c.reason +
                                               ". The printed document is kept in " + pdf + "."}));
    EXPECT_EQ(e2e::Run("head -c 5 '" + pdf + "'"), "%PDF-");
    EXPECT_GT(PdfPages(pdf), 500);
    auto jobs = EventsOf(events, "printjob");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].get("status").as_string(), "failed");
    EXPECT_EQ(app->FindWindowByTitle("Print File in Progress"), 0);
    EXPECT_TRUE(Enabled(1));
}

// Abort pressed while the delivery waits on a stopped server: the program answers during the
// wait, the press is taken at once and the job ends within a second, long before the
// transmission retry would end it; nothing is delivered or kept.
TEST_F(CupsFaults, AbortDuringAWaitOnAStoppedServerEndsTheJobAtOnce)
{
    if (!StartCups())
        GTEST_SKIP() << "no cupsd installed";
    std::string profile = kProfile;
    profile.replace(profile.find("lab:,15,2"), 9, "lab:,15,60");
    WriteProfile(profile);
    std::string file;
    int progress = PrintLongJob(400000, &file);
    ASSERT_NE(progress, 0);
    ASSERT_EQ(kill(cups.pid(), SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{cups.pid()};
    // the spooling ends and the delivery starts waiting on the server
    auto delivering = [&] {
        for (const std::string& f : Spooled())
            if (f.size() > 4 && f.substr(f.size() - 4) == ".job" &&
                e2e::Run("cat '" + f + "'").find("\"state\":\"delivering\"") != std::string::npos)
                return true;
        return false;
    };
    for (int tries = 0; tries < 600 && !delivering(); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(delivering());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // the abort procedure runs while it waits: the program answers, the dialog is there
    json::Value abort = app->Control(progress, 3);
    ASSERT_TRUE(abort.get("enabled").as_bool()) << abort.dump();
    auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(app->Click(progress, 3));
    while (app->FindWindowByTitle("Print File in Progress") &&
           std::chrono::steady_clock::now() - pressed < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto ended = std::chrono::steady_clock::now() - pressed;
    EXPECT_LT(ended, std::chrono::seconds(1)) << "the job took "
                                              << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()
                                              << " ms to end";
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto jobs = EventsOf(events, "printjob");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].get("status").as_string(), "aborted");
    EXPECT_TRUE(Spooled().empty());
    EXPECT_TRUE(Enabled(1));
}

INSTANTIATE_TEST_SUITE_P(Table, ServerDuringTheJob,
                         ::testing::Values(Failure{"killed", SIGKILL, "cannot be reached"},
                                           Failure{"stopped", SIGSTOP, "does not answer"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
