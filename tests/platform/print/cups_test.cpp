// The cups port against a private CUPS daemon that this test starts (Unix socket and loopback
// only, its own directories) and stops: jobs arrive with their titles and data; unknown and
// rejecting queues fail where they should.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/print/spool/spooldir.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

const char kPpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "COPY.PPD"
*Manufacturer: "Test"
*Product: "(Copier)"
*ModelName: "Copier"
*ShortNickName: "Copier"
*NickName: "Copier"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 @FILTER@"
*cupsFilter2: "application/postscript application/vnd.cups-postscript 0 @FILTER@"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// A loopback port nobody listens on now (the kernel's pick for port 0).
int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    return port ? port : 20000 + static_cast<int>(getpid() % 20000);
}

// One daemon for the whole suite: it takes about two seconds to stop.
class CupsDaemon {
public:
    bool Start() {
        char tmpl[] = "/tmp/ostcups.XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir_ = tmpl;
        for (const char* d : {"etc", "spool", "cache", "state", "log", "tmp", "ssl", "out"}) fs::create_directories(dir_ / d);
        fs::permissions(dir_ / "out", fs::perms::all);
        fs::permissions(dir_ / "tmp", fs::perms::all);
        int port = FreeLoopbackPort();
        std::string sock = (dir_ / "cups.sock").string();
        WriteFile(dir_ / "etc" / "cupsd.conf",
                  "LogLevel info\nListen " + sock + "\nListen 127.0.0.1:" + std::to_string(port) +
                      "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nPreserveJobHistory Yes\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        std::string d = dir_.string();
        WriteFile(dir_ / "etc" / "cups-files.conf",
                  "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nTempDir " + d + "/tmp\nCacheDir " + d +
                      "/cache\nStateDir " + d + "/state\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                      "/log/access_log\nPageLog " + d + "/log/page_log\nPrintcap " + d + "/printcap\nServerKeychain " +
                      d + "/ssl\nCreateSelfSignedCerts No\nFileDevice Yes\nSandboxing Relaxed\n");
        // A filter that copies the document, so that the file device receives what was sent.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::path filter = dir_ / "copyfilter";
        WriteFile(filter, "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
        fs::permissions(filter, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        std::string ppd = kPpd;
        for (size_t at; (at = ppd.find("@FILTER@")) != std::string::npos;) ppd.replace(at, 8, filter.string());
        WriteFile(dir_ / "Copier.ppd", ppd);
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // no daemon outlives a crashed test
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "/etc/cupsd.conf").c_str(), "-s",
                  (d + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("CUPS_SERVER", sock.c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        for (int i = 0; i < 100; ++i) {
            if (Shell("lpstat -r 2>/dev/null").find("is running") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool AddQueue(const std::string& name, bool default_queue) {
        std::string cmd = "lpadmin -p " + name + " -E -v file://" + (dir_ / "out" / (name + ".prn")).string() + " -P " +
                          (dir_ / "Copier.ppd").string() + " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return false;
        return !default_queue || std::system(("lpadmin -d " + name).c_str()) == 0;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir() const { return dir_; }
    pid_t pid() const { return pid_; }
    std::string error_log() const { return ReadFile(dir_ / "log" / "error_log"); }

private:
    fs::path dir_;
    pid_t pid_ = 0;
};

CupsDaemon* g_cups;

class CupsTest : public PrintTest {
protected:
    static void SetUpTestSuite() {
        if (access("/usr/sbin/cupsd", X_OK) != 0) return;
        g_cups = new CupsDaemon;
        if (!g_cups->Start() || !g_cups->AddQueue("Copier", true) || !g_cups->AddQueue("Closed", false) ||
            std::system("cupsreject Closed") != 0) {
            ADD_FAILURE() << "private cupsd did not come up: " << g_cups->error_log();
        }
    }
    static void TearDownTestSuite() {
        if (g_cups) g_cups->Stop();
        delete g_cups;
        g_cups = nullptr;
    }
    void SetUp() override {
        if (!g_cups) GTEST_SKIP() << "no cupsd installed";
        PrintTest::SetUp();
        SetPorts("LPT1:=cups\nLPT2:=cups:Copier\nLPT3:=cups:Nowhere\nLPT4:=cups:Closed\n");
    }

    // The completed or pending jobs of a queue, by title.
    static std::vector<std::pair<int, std::string>> Jobs(const char* queue) {
        cups_job_t* jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        std::vector<std::pair<int, std::string>> out;
        for (int i = 0; i < n; ++i) out.emplace_back(jobs[i].id, jobs[i].title ? jobs[i].title : "");
        cupsFreeJobs(n, jobs);
        return out;
    }
    static std::string WaitForOutput(const fs::path& file, size_t at_least) {
        for (int i = 0; i < 200; ++i) {
            if (fs::exists(file) && fs::file_size(file) >= at_least) return ReadFile(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ReadFile(file);
    }
};

TEST_F(CupsTest, JobsArriveWithTheirTitles) {
    struct Case {
        const char* driver;
        const char* port;
        const char* document;
        const char* magic;
    } cases[] = {
        {"PDF", "LPT2:", "C:\\Berichte\\Grüße.txt", "%PDF"},
        {"PSCRIPT", "LPT1:", "default queue.txt", "%!PS"},
    };
    fs::path prn = g_cups->dir() / "out" / "Copier.prn";
    for (const Case& c : cases) {
        HDC dc = Open(c.driver, "CUPS Printer", c.port);
        ASSERT_EQ(PrintPages(dc, c.document, 2, {"Sent through CUPS"}), 1) << c.driver;
        auto ev = JobEvents();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].get("status").as_string(), "delivered");
        std::string where = ev[0].get("delivered").as_string();
        ASSERT_EQ(where.rfind("cups:Copier#", 0), 0u) << where;
        int id = std::atoi(where.c_str() + std::strlen("cups:Copier#"));
        std::string title;
        for (auto& [jid, t] : Jobs("Copier"))
            if (jid == id) title = t;
        EXPECT_EQ(title, c.document);
        // The file device receives the document itself.
        std::string data = WaitForOutput(prn, 100);
        EXPECT_EQ(data.rfind(c.magic, 0), 0u) << c.driver << ": " << data.substr(0, 20) << g_cups->error_log();
        fs::remove(prn);
        // the Print Manager says where it went
        auto jobs = print::ListJobs();
        ASSERT_FALSE(jobs.empty());
        EXPECT_EQ(jobs.back().state, "delivered");
        EXPECT_EQ(jobs.back().delivered, where);
    }
    EXPECT_TRUE(SpoolLeft().empty());
}

// A job's attributes as the server keeps them; the caller deletes the answer.
ipp_t* JobAttributes(int id) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[256];
    std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
}

// The number of copies a job asked the server for.
int JobCopies(int id) {
    ipp_t* response = JobAttributes(id);
    int copies = -1;
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, "copies", IPP_TAG_INTEGER) : nullptr)
        copies = ippGetInteger(a, 0);
    ippDelete(response);
    return copies;
}

// A queue makes the copies itself: it gets the document once and the number with the job.
TEST_F(CupsTest, CopiesAreTheQueuesToMake) {
    fs::path prn = g_cups->dir() / "out" / "Copier.prn";
    for (const char* driver : {"PDF", "PSCRIPT"}) {
        SCOPED_TRACE(driver);
        DEVMODE dm{};
        std::strcpy(dm.dmDeviceName, "CUPS Printer");
        dm.dmFields = DM_COPIES;
        dm.dmCopies = 2;
        HDC dc = Open(driver, "CUPS Printer", "LPT2:", &dm);
        ASSERT_NE(dc, 0);
        ASSERT_EQ(PrintPages(dc, "twice.txt", 3, {"Made twice by the queue"}), 1);
        auto ev = JobEvents();
        ASSERT_EQ(ev.size(), 1u);
        std::string where = ev[0].get("delivered").as_string();
        ASSERT_EQ(where.rfind("cups:Copier#", 0), 0u) << where;
        EXPECT_EQ(JobCopies(std::atoi(where.c_str() + std::strlen("cups:Copier#"))), 2);
        std::string data;
        for (int i = 0; i < 200 && !(data.size() > 6 && data.compare(data.size() - 6, 6, "%%EOF\n") == 0); ++i)
            data = WaitForOutput(prn, 100);
        fs::path doc = g_cups->dir() / (std::string("received.") + (std::strcmp(driver, "PDF") == 0 ? "pdf" : "ps"));
        WriteFile(doc, data);
        if (doc.extension() == ".pdf") {
            EXPECT_EQ(PdfInfo(doc, "Pages"), "3");
        } else {
            EXPECT_NE(data.find("%%Pages: 3\n"), std::string::npos);
            EXPECT_NE(data.find("numcopies(2)"), std::string::npos);
        }
        fs::remove(prn);
        fs::remove(doc);
    }
}

// A keyword attribute of a job as the server keeps it ("sides"); empty when it has none.
std::string JobKeyword(int id, const char* name) {
    ipp_t* response = JobAttributes(id);
    std::string value;
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, name, IPP_TAG_KEYWORD) : nullptr)
        value = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
    ippDelete(response);
    return value;
}

// Two-sided goes to the queue as the job's sides, from either driver; off asks for one side.
// The document's own sheets come in pairs, so the next job starts on a sheet of its own.
TEST_F(CupsTest, TwoSidedIsTheJobsSides) {
    fs::path prn = g_cups->dir() / "out" / "Copier.prn";
    struct Case {
        const char* driver;
        short duplex;
        const char* sides;
    } cases[] = {
        {"PDF", DMDUP_VERTICAL, "two-sided-long-edge"},
        {"PSCRIPT", DMDUP_HORIZONTAL, "two-sided-short-edge"},
        {"PSCRIPT", DMDUP_SIMPLEX, "one-sided"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.sides);
        DEVMODE dm{};
        std::strcpy(dm.dmDeviceName, "CUPS Printer");
        dm.dmFields = DM_DUPLEX;
        dm.dmDuplex = c.duplex;
        HDC dc = Open(c.driver, "CUPS Printer", "LPT2:", &dm);
        ASSERT_NE(dc, 0);
        ASSERT_EQ(PrintPages(dc, "sides.txt", 3, {"Both sides of the sheet"}), 1);
        auto ev = JobEvents();
        ASSERT_EQ(ev.size(), 1u);
        std::string where = ev[0].get("delivered").as_string();
        ASSERT_EQ(where.rfind("cups:Copier#", 0), 0u) << where << g_cups->error_log();
        EXPECT_EQ(JobKeyword(std::atoi(where.c_str() + std::strlen("cups:Copier#")), "sides"), c.sides);
        std::string data;
        for (int i = 0; i < 200 && !(data.size() > 6 && data.compare(data.size() - 6, 6, "%%EOF\n") == 0); ++i)
            data = WaitForOutput(prn, 100);
        fs::path doc = g_cups->dir() / (std::string("sides.") + (std::strcmp(c.driver, "PDF") == 0 ? "pdf" : "ps"));
        WriteFile(doc, data);
        std::string sheets = c.duplex == DMDUP_SIMPLEX ? "3" : "4";
        if (doc.extension() == ".pdf") EXPECT_EQ(PdfInfo(doc, "Pages"), sheets);
        else EXPECT_NE(data.find("%%Pages: " + sheets + "\n"), std::string::npos);
        fs::remove(prn);
        fs::remove(doc);
    }
}

// An unknown queue and one that takes no jobs refuse the job at its start, each saying why in
// the spooler's box; a queue that stops taking jobs while one is spooled fails its delivery, and
// the document is kept.
TEST_F(CupsTest, QueuesThatRefuseTheJob) {
    kernel::TakeEvents();
    HDC dc = Open("PDF", "CUPS Printer", "LPT3:");
    EXPECT_EQ(StartDoc(dc, "a.t"), SP_ERROR);
    dc = Open("PDF", "CUPS Printer", "LPT4:");
    EXPECT_EQ(StartDoc(dc, "refused.txt"), SP_ERROR);
    std::vector<std::string> boxes;
    for (auto& e : kernel::TakeEvents())
        if (e.get("type").as_string() == "messagebox" && e.get("title").as_string() == "Print Spooler")
            boxes.push_back(e.get("text").as_string());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Cannot print a.t (port LPT3:): the CUPS queue Nowhere is not known to the server ", 0), 0u)
        << boxes[0];
    EXPECT_EQ(boxes[1].rfind("Cannot print refused.txt (port LPT4:): the CUPS queue Closed does not accept jobs", 0), 0u)
        << boxes[1];
    EXPECT_TRUE(FilesIn(spool()).empty());

    dc = Open("PDF", "CUPS Printer", "LPT2:");
    ASSERT_EQ(StartDoc(dc, "late.txt"), 1);
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    ASSERT_EQ(std::system("cupsreject Copier"), 0);
    EXPECT_EQ(Esc(dc, ENDDOC), SP_ERROR);
    ASSERT_EQ(std::system("cupsaccept Copier"), 0);
    auto jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "failed");
    EXPECT_NE(jobs[0].error.find("Copier"), std::string::npos) << jobs[0].error;
    ASSERT_EQ(jobs[0].spool.size(), 1u);
    EXPECT_EQ(PdfInfo(jobs[0].spool[0], "Title"), "late.txt");
}

// The abort procedure of the waiting tests: it counts its calls and the longest gap between them,
// and stops the job (or deletes it, as the Print Manager would) at a given call.
struct AbortProbe {
    using Clock = std::chrono::steady_clock;
    int calls = 0;
    int stop_at = 0;    // returns FALSE from this call on; 0: never
    int delete_at = 0;  // deletes the running job at this call
    Clock::time_point last{}, stopped{};
    Clock::duration longest{};
};
AbortProbe g_probe;

BOOL ProbeAbort(HDC, int) {
    auto now = AbortProbe::Clock::now();
    if (g_probe.calls > 0) g_probe.longest = std::max(g_probe.longest, now - g_probe.last);
    g_probe.last = now;
    ++g_probe.calls;
    if (g_probe.delete_at == g_probe.calls) {
        g_probe.stopped = now;
        for (const print::JobRecord& j : print::ListJobs()) print::DeleteJob(j.id);
    }
    if (g_probe.stop_at && g_probe.calls >= g_probe.stop_at) {
        if (g_probe.calls == g_probe.stop_at) g_probe.stopped = now;
        return FALSE;
    }
    return TRUE;
}

// The daemon stopped (SIGSTOP) for as long as it lives: connections to it are taken and never
// answered. Going on again, it forgets the jobs left half made.
class SilentServer {
public:
    explicit SilentServer(pid_t pid) : pid_(pid) { kill(pid_, SIGSTOP); }
    ~SilentServer() {
        kill(pid_, SIGCONT);
        std::system("cancel -a Copier 2>/dev/null");
    }

private:
    pid_t pid_;
};

// While a silent server keeps the check of STARTDOC or the delivery of ENDDOC waiting, the abort
// procedure keeps being called; the transmission retry still ends a wait nobody cuts short, and
// Abort or a deletion in the Print Manager ends one at once.
TEST_F(CupsTest, WaitsOnASilentServerKeepCallingTheAbortProcedure) {
    using namespace std::chrono;
    SetPorts("LPT2:=cups:Copier\n", "[PrinterPorts]\nCUPS Printer=PDF,LPT2:,15,2\n");
    struct Case {
        const char* name;
        bool in_job;  // the wait is ENDDOC's delivery, else STARTDOC's check
        int stop_at, delete_at;
        int result;
        const char* status;  // of the job's event
    } cases[] = {
        {"start waits out the retry", false, 0, 0, SP_ERROR, nullptr},
        {"abort during the start", false, 3, 0, SP_APPABORT, nullptr},
        {"abort during the delivery", true, 3, 0, SP_APPABORT, "aborted"},
        {"deleted during the delivery", true, 0, 3, SP_USERABORT, "deleted"},
    };
    for (const Case& c : cases) {
        HDC dc = Open("PDF", "CUPS Printer", "LPT2:");
        ASSERT_EQ(SetAbortProc(dc, ProbeAbort), 1);
        g_probe = AbortProbe{};
        if (c.in_job) {
            kernel::TakeEvents();
            int started = StartDoc(dc, "waiting.txt");
            std::string said;
            for (auto& e : kernel::TakeEvents()) said += e.get("text").as_string();
            ASSERT_EQ(started, 1) << c.name << ": " << said;
            TextOut(dc, 0, 0, "x", 1);
            ASSERT_EQ(Esc(dc, NEWFRAME), 1) << c.name;
        }
        kernel::TakeEvents();
        g_probe = AbortProbe{};
        g_probe.stop_at = c.stop_at;
        g_probe.delete_at = c.delete_at;
        auto began = steady_clock::now();
        int r;
        {
            SilentServer silent(g_cups->pid());
            r = c.in_job ? Esc(dc, ENDDOC) : StartDoc(dc, "waiting.txt");
        }
        auto ended = steady_clock::now();
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_GE(g_probe.calls, 3) << c.name;
        EXPECT_LT(g_probe.longest, milliseconds(300)) << c.name << ": the abort procedure waited that long";
        std::vector<std::string> boxes, status;
        for (auto& e : kernel::TakeEvents()) {
            if (e.get("type").as_string() == "messagebox") boxes.push_back(e.get("text").as_string());
            if (e.get("type").as_string() == "printjob") status.push_back(e.get("status").as_string());
        }
        if (c.stop_at || c.delete_at) {
            EXPECT_LT(ended - g_probe.stopped, seconds(1)) << c.name << ": the job did not end at once";
            EXPECT_TRUE(boxes.empty()) << c.name << ": " << boxes[0];
        } else {
            EXPECT_GE(ended - began, milliseconds(1900)) << c.name << ": the retry was cut short";
            EXPECT_LT(ended - began, seconds(10)) << c.name;
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_NE(boxes[0].find("does not answer"), std::string::npos) << boxes[0];
        }
        EXPECT_EQ(status, c.status ? std::vector<std::string>{c.status} : std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(FilesIn(spool()).empty()) << c.name;
        Close(dc);
    }
}

}  // namespace
}  // namespace printtest
