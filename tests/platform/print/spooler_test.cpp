// The job escapes and the spooler: abort procedure, deleted jobs, a full disk, ports that cannot
// work, deliveries that fail, and the scripted results of the recording driver.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/print/spool/spooldir.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

class SpoolerTest : public PrintTest {};

int g_abort_calls;
HDC g_abort_hdc;
int g_abort_code;
BOOL g_abort_result;
BOOL Abort(HDC hdc, int code) {
    ++g_abort_calls;
    g_abort_hdc = hdc;
    g_abort_code = code;
    return g_abort_result;
}


TEST_F(SpoolerTest, AbortProcedureRunsEveryPageAndCancels) {
    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    g_abort_calls = 0;
    g_abort_result = TRUE;
    g_abort_code = -99;
    ASSERT_EQ(Escape(dc, SETABORTPROC, 0, reinterpret_cast<const char*>(&Abort), nullptr), 1);
    ASSERT_EQ(StartDoc(dc, "kept.txt"), 1);
    EXPECT_EQ(Esc(dc, NEWFRAME), 1);
    EXPECT_EQ(Esc(dc, NEWFRAME), 1);
    EXPECT_GE(g_abort_calls, 2);
    EXPECT_EQ(g_abort_hdc, dc);
    EXPECT_EQ(g_abort_code, 0);
    g_abort_result = FALSE;
    EXPECT_EQ(Esc(dc, NEWFRAME), SP_APPABORT);
    // The job is gone: its later escapes fail and nothing is delivered or left in the spool.
    EXPECT_EQ(Esc(dc, NEWFRAME), SP_ERROR);
    EXPECT_EQ(Esc(dc, ENDDOC), SP_ERROR);
    EXPECT_TRUE(FilesIn(out()).empty());
    EXPECT_TRUE(FilesIn(spool()).empty());
    auto ev = JobEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("status").as_string(), "aborted");
    // A new document on the same DC works again.
    g_abort_result = TRUE;
    EXPECT_EQ(PrintPages(dc, "next.txt", 1, {"x"}), 1);
    EXPECT_EQ(FilesIn(out()).size(), 1u);
}

// A slow printer's page (RECORD's pause) is written beside the next page's drawing: NEWFRAME
// hands it over and returns, the next page end waits for it while the abort procedure keeps
// running at least every 50 ms, and a stop asked meanwhile ends the job at once, long before the
// page would have been written. ENDDOC waits for the last page likewise.
std::vector<std::chrono::steady_clock::time_point> g_abort_times;
int g_stop_after;
BOOL TimedAbort(HDC, int) {
    g_abort_times.push_back(std::chrono::steady_clock::now());
    return static_cast<int>(g_abort_times.size()) < g_stop_after;
}

TEST_F(SpoolerTest, SlowPageEndsRunBesideAndAbortAnswersWhileWaiting) {
    using namespace std::chrono;
    setenv("OST_RECORD_LOG", (root_ / "record.log").c_str(), 1);
    setenv("OST_RECORD_SCRIPT", "pause=800", 1);
    for (bool stop : {true, false}) {
        fs::remove_all(out());
        HDC dc = Open("RECORD", "Recorder", "OUT:");
        ASSERT_NE(dc, 0);
        g_abort_times.clear();
        g_stop_after = stop ? 6 : 1 << 30;
        ASSERT_EQ(Escape(dc, SETABORTPROC, 0, reinterpret_cast<const char*>(&TimedAbort), nullptr), 1);
        ASSERT_EQ(StartDoc(dc, "slow.txt"), 1);
        TextOut(dc, 0, 0, "one", 3);
        auto t0 = steady_clock::now();
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
        EXPECT_LT(steady_clock::now() - t0, milliseconds(400)) << "the page's writing was not left to run beside";
        TextOut(dc, 0, 0, "two", 3);
        t0 = steady_clock::now();
        int r = stop ? Esc(dc, NEWFRAME) : Esc(dc, ENDDOC);
        auto took = steady_clock::now() - t0;
        ASSERT_GE(g_abort_times.size(), 4u);
        for (size_t i = 2; i < g_abort_times.size(); ++i)
            EXPECT_LT(g_abort_times[i] - g_abort_times[i - 1], milliseconds(100)) << "between calls " << i - 1 << " and " << i;
        if (stop) {
            EXPECT_EQ(r, SP_APPABORT);
            EXPECT_LT(steady_clock::now() - g_abort_times.back(), milliseconds(100)) << "the stop was not answered at once";
            EXPECT_LT(took, milliseconds(600));
            EXPECT_TRUE(FilesIn(out()).empty());
            EXPECT_TRUE(SpoolLeft().empty());
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_GE(took, milliseconds(500));  // both pages' writing before the document is delivered
            EXPECT_EQ(FilesIn(out()).size(), 1u);
        }
        Close(dc);
    }
    unsetenv("OST_RECORD_SCRIPT");
}

// The Print Manager is another process: it sees the job through the spool directory.
TEST_F(SpoolerTest, JobDeletedInPrintManagerEndsWithUserAbort) {
    std::string printman = BinDir() + "/printman";
    HDC dc = Open("TTY", "Generic / Text Only", "OUT:");
    ASSERT_EQ(StartDoc(dc, "long.txt"), 1);
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    std::string list = Shell(printman + " --list");
    int id = 0;
    char state[32] = {}, doc[64] = {};
    int pages = -1;
    ASSERT_EQ(std::sscanf(list.c_str(), "%d\t%31[^\t]\t%d\t%63[^\t]", &id, state, &pages, doc), 4) << list;
    EXPECT_STREQ(state, "spooling");
    EXPECT_EQ(pages, 1);
    EXPECT_STREQ(doc, "long.txt");
    EXPECT_NE(list.find("\tGeneric / Text Only\tOUT:\n"), std::string::npos) << list;
    EXPECT_EQ(std::system((printman + " --delete " + std::to_string(id)).c_str()), 0);
    EXPECT_EQ(Shell(printman + " --list"), "");
    EXPECT_EQ(Esc(dc, NEWFRAME), SP_USERABORT);
    EXPECT_EQ(Esc(dc, ENDDOC), SP_ERROR);
    EXPECT_TRUE(FilesIn(out()).empty());
    EXPECT_TRUE(FilesIn(spool()).empty());
    auto ev = JobEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("status").as_string(), "deleted");
    // Deleting what is not there, or asking wrongly, fails.
    EXPECT_NE(std::system((printman + " --delete " + std::to_string(id) + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((printman + " --delete x 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((printman + " --bogus 2>/dev/null").c_str()), 0);
}

// What the Print Manager reads while a job runs: the first page end is counted at once, a later one
// once a moment has passed since the record was written, and a change of state with every page;
// a deletion stops the job at its next page end however fast the pages come.
TEST_F(SpoolerTest, JobRecordKeepsUpWithThePages) {
    auto pages = [] {
        auto jobs = print::ListJobs();
        return jobs.size() == 1 ? jobs[0].pages : -1;
    };
    HDC dc = Open("TTY", "Generic / Text Only", "OUT:");
    ASSERT_EQ(StartDoc(dc, "count.txt"), 1);
    EXPECT_EQ(pages(), 0);
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    EXPECT_EQ(pages(), 1);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    EXPECT_EQ(pages(), 22);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    fs::remove_all(out());
    WriteFile(out(), "in the way");
    EXPECT_EQ(Esc(dc, ENDDOC), SP_ERROR);
    auto jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "failed");
    EXPECT_EQ(jobs[0].pages, 25);
    ASSERT_TRUE(print::DeleteJob(jobs[0].id));
    fs::remove(out());

    ASSERT_EQ(StartDoc(dc, "deleted.txt"), 1);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(print::DeleteJob(jobs[0].id));
    EXPECT_EQ(Esc(dc, NEWFRAME), SP_USERABORT);
    EXPECT_TRUE(FilesIn(spool()).empty());
}

// A job whose process died keeps its data until someone deletes it in the Print Manager; one whose
// DC was deleted mid-document is aborted and cleaned up.
TEST_F(SpoolerTest, JobsOfDeadProcessesAndDeletedDcs) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        HDC dc = CreateDC("PDF", "PDF Printer", "OUT:", nullptr);
        StartDoc(dc, "orphan.txt");
        Esc(dc, NEWFRAME);
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    auto jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "stale");
    EXPECT_EQ(jobs[0].document, "orphan.txt");
    ASSERT_FALSE(jobs[0].spool.empty());
    EXPECT_TRUE(fs::exists(jobs[0].spool[0]));
    EXPECT_EQ(std::system((BinDir() + "/printman --delete " + std::to_string(jobs[0].id)).c_str()), 0);
    EXPECT_TRUE(FilesIn(spool()).empty());

    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    ASSERT_EQ(StartDoc(dc, "dropped.txt"), 1);
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    Close(dc);
    EXPECT_TRUE(FilesIn(spool()).empty());
    EXPECT_TRUE(FilesIn(out()).empty());
    auto ev = JobEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("status").as_string(), "aborted");
}

// A file size limit in a child process: the spool file cannot grow, and the page end (or the
// document end, where a small document gets its fonts and header) says so.
TEST_F(SpoolerTest, SpoolFileLimitGivesOutOfDisk) {
    for (const char* name : {"PDF", "TTY", "PSCRIPT"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            HDC dc = CreateDC(name, "P", "OUT:", nullptr);
            rlimit lim{2048, 2048};
            setrlimit(RLIMIT_FSIZE, &lim);
            std::vector<std::string> lines(60, std::string(70, 'x') + " some text to fill the spool file");
            int r = PrintPages(dc, "big.txt", 3, lines);
            bool spool_empty = FilesIn(spool()).empty();
            _exit(r == SP_OUTOFDISK && spool_empty ? 0 : 100 + (r < 0 ? -r : 50));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << name;
        EXPECT_TRUE(FilesIn(out()).empty()) << name;
    }
}

// A page too big for the file size limit among small ones: whichever page end or the document's
// end hears of it, the report names that page, and the job counts the pages before it as spooled.
TEST_F(SpoolerTest, PageThatCannotBeSpooledIsTheOneNamed) {
    struct Case {
        const char* driver;
        int big, pages;
    } cases[] = {{"PDF", 3, 7}, {"PSCRIPT", 3, 7}, {"PDF", 2, 2}, {"PSCRIPT", 4, 4}, {"PDF", 1, 5}};
    for (const Case& c : cases) {
        std::string name = std::string(c.driver) + " page " + std::to_string(c.big) + " of " + std::to_string(c.pages);
        fs::path result = root_ / "result.txt";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            HDC dc = CreateDC(c.driver, "P", "OUT:", nullptr);
            kernel::TakeEvents();
            rlimit lim{48 * 1024, 48 * 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            int failed_at = 0;  // the page end that failed; pages + 1 for the document's end
            int r = StartDoc(dc, "big.txt");
            for (int p = 1; r > 0 && p <= c.pages + 1; ++p) {
                if (p > c.pages) {
                    r = Esc(dc, ENDDOC);
                } else {
                    // Lines that compress badly: a big page is far past the limit in either format.
                    int lines = p == c.big ? 6000 : 3;
                    for (int i = 0; i < lines; ++i) {
                        std::string l = std::to_string(i * 7919 % 100003) + " " + std::to_string(i * 104729 % 99991) + " x" +
                                        std::to_string(i * i % 9973);
                        TextOut(dc, (i * 37) % 2000, (i * 53) % 3000, l.c_str(), static_cast<int>(l.size()));
                    }
                    r = Esc(dc, NEWFRAME);
                }
                if (r <= 0) failed_at = p;
            }
            std::string box;
            int pages = -1;
            for (auto& e : kernel::TakeEvents()) {
                if (e.get("type").as_string() == "messagebox" && box.empty()) box = e.get("text").as_string();
                if (e.get("type").as_string() == "printjob") pages = static_cast<int>(e.get("pages").as_int());
            }
            WriteFile(result, std::to_string(r) + "\n" + std::to_string(failed_at) + "\n" + std::to_string(pages) + "\n" + box);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << name;
        std::istringstream in(ReadFile(result));
        int r = 0, failed_at = 0, pages = 0;
        std::string box;
        in >> r >> failed_at >> pages;
        std::getline(in >> std::ws, box);
        EXPECT_EQ(r, SP_OUTOFDISK) << name;
        EXPECT_GT(failed_at, c.big) << name;  // heard of at a later page end or at the end
        EXPECT_EQ(box.rfind("Cannot spool page " + std::to_string(c.big) + " of big.txt: ", 0), 0u) << name << ": " << box;
        EXPECT_EQ(pages, c.big - 1) << name;
        EXPECT_TRUE(FilesIn(out()).empty()) << name;
        EXPECT_TRUE(FilesIn(spool()).empty()) << name;
    }
}

TEST_F(SpoolerTest, SameDocumentTwiceGivesTwoFiles) {
    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    ASSERT_EQ(PrintPages(dc, "C:\\A\\SAME.TXT", 1, {"one"}), 1);
    ASSERT_EQ(PrintPages(dc, "/other/SAME.TXT", 1, {"two"}), 1);
    ASSERT_EQ(PrintPages(dc, "SAME.TXT", 1, {"three"}), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "SAME (2).pdf");
    EXPECT_EQ(files[1].filename(), "SAME (3).pdf");
    EXPECT_EQ(files[2].filename(), "SAME.pdf");
    EXPECT_NE(Shell("pdftotext '" + files[2].string() + "' -").find("one"), std::string::npos);
    EXPECT_NE(Shell("pdftotext '" + files[1].string() + "' -").find("three"), std::string::npos);
}

TEST_F(SpoolerTest, DocumentNameStaysInsideTheFolder) {
    HDC dc = Open("TTY", "T", "OUT:");
    ASSERT_EQ(PrintPages(dc, "../../escape.txt", 1, {"x"}), 1);
    ASSERT_EQ(PrintPages(dc, "..\\..\\escape2.txt", 1, {"x"}), 1);
    ASSERT_EQ(PrintPages(dc, "..", 1, {"x"}), 1);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "document.txt");
    EXPECT_EQ(files[1].filename(), "escape.txt");
    EXPECT_EQ(files[2].filename(), "escape2.txt");
    for (auto& f : FilesIn(root_)) {
        EXPECT_TRUE(f.filename() == "win" || f.filename() == "spool" || f.filename() == "out") << f;
    }
}

// The job is claimed while its destination is checked: a destination that cannot take it is
// what the box names, even when the spool folder is no good either, and no claim is left behind.
TEST_F(SpoolerTest, StartDocNamesTheDestinationBeforeTheSpoolFolder) {
    WriteFile(root_ / "plainfile", "x");
    SetPorts("OUT:=dir:" + out().string() + "\nNODIR:=dir:" + (root_ / "plainfile" / "sub").string() + "\n");
    struct Case {
        const char* port;
        bool spool_usable;
        const char* named;      // what the box speaks of
        const char* not_named;  // and what it does not
    } cases[] = {{"NODIR:", true, "Give the port NODIR:", "spool folder"},
                 {"NODIR:", false, "Give the port NODIR:", "spool folder"},
                 {"OUT:", false, "the spool folder", "Give the port"}};
    for (const Case& c : cases) {
        fs::path dir = c.spool_usable ? spool() : root_ / "plainfile" / "spool";
        setenv("OST_SPOOL_DIR", dir.c_str(), 1);
        HDC dc = Open("PDF", "PDF Printer", c.port);
        kernel::TakeEvents();
        EXPECT_EQ(StartDoc(dc, "x.txt"), SP_ERROR) << c.port;
        std::vector<std::string> boxes;
        for (auto& e : kernel::TakeEvents())
            if (e.get("type").as_string() == "messagebox") boxes.push_back(e.get("text").as_string());
        ASSERT_EQ(boxes.size(), 1u) << c.port;
        EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[0].find(c.not_named), std::string::npos) << boxes[0];
        EXPECT_TRUE(FilesIn(spool()).empty()) << c.port;
        Close(dc);
    }
    setenv("OST_SPOOL_DIR", spool().c_str(), 1);
}

TEST_F(SpoolerTest, PortsWithoutAUsableDestinationFailStartDoc) {
    WriteFile(root_ / "plainfile", "x");
    SetPorts("OUT:=dir:" + out().string() + "\n" + "BAD:=lpt\n" + "NODIR:=dir:" + (root_ / "plainfile" / "sub").string() +
             "\n" + "NOFILE:=file:" + (root_ / "missing" / "f.pdf").string() + "\n" + "FOLDERED:=dir:" +
             (root_ / "made" / "deep").string() + "\n" + "ONE:=file:" + (root_ / "one.pdf").string() + "\n");
    for (const char* port : {"UNLISTED:", "BAD:", "NODIR:", "NOFILE:", ""}) {
        HDC dc = Open("PDF", "PDF Printer", port);
        EXPECT_EQ(StartDoc(dc, "x.txt"), SP_ERROR) << port;
        EXPECT_EQ(Esc(dc, NEWFRAME), SP_ERROR) << port;
    }
    EXPECT_TRUE(FilesIn(spool()).empty());
    // A missing folder is made; a file port writes that file, and the port name's case is ignored.
    HDC dc = Open("PDF", "PDF Printer", "foldered:");
    ASSERT_EQ(PrintPages(dc, "x.txt", 1, {"x"}), 1);
    EXPECT_TRUE(fs::exists(root_ / "made" / "deep" / "x.pdf"));
    dc = Open("PDF", "PDF Printer", "ONE:");
    ASSERT_EQ(PrintPages(dc, "y.txt", 1, {"y"}), 1);
    ASSERT_EQ(PrintPages(dc, "z.txt", 1, {"z"}), 1);
    EXPECT_NE(Shell("pdftotext '" + (root_ / "one.pdf").string() + "' -").find("z"), std::string::npos);
}

// A delivered job's record says which files it placed and in what state: each part of an image
// document into a folder, and through a file port that is a link, the file the link names.
TEST_F(SpoolerTest, DeliveredRecordStampsItsFiles) {
    SetPorts("OUT:=dir:" + out().string() + "\nLINK:=file:" + (root_ / "link.ps").string() + "\n");
    HDC png = Open("PNGPRN", "Image Printer", "OUT:");
    ASSERT_EQ(PrintPages(png, "two.txt", 2, {"page"}), 1);
    WriteFile(root_ / "target.ps", "old");
    fs::create_symlink(root_ / "target.ps", root_ / "link.ps");
    HDC ps = Open("PSCRIPT", "PostScript Printer", "LINK:");
    ASSERT_EQ(PrintPages(ps, "linked.txt", 1, {"page"}), 1);

    auto jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 2u);
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 2u);
    ASSERT_EQ(jobs[0].stamps.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(jobs[0].stamps[i].known());
        EXPECT_EQ(jobs[0].stamps[i], print::StampOf(files[i].string())) << files[i];
    }
    ASSERT_EQ(jobs[1].stamps.size(), 1u);
    EXPECT_EQ(jobs[1].stamps[0], print::StampOf((root_ / "target.ps").string()));
    EXPECT_NE(jobs[1].stamps[0].size, 3);

    // The document written over in place, to the same length, is no longer the one delivered (a
    // moment later: file times advance with the kernel's clock tick).
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string text = ReadFile(files[0]);
    text[text.size() - 1] ^= 1;
    WriteFile(files[0], text);
    EXPECT_NE(jobs[0].stamps[0], print::StampOf(files[0].string()));
}

TEST_F(SpoolerTest, FailedDeliveryKeepsTheSpooledDocument) {
    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    ASSERT_EQ(StartDoc(dc, "precious.txt"), 1);
    ASSERT_EQ(Esc(dc, NEWFRAME), 1);
    // The folder turns into a file before the document ends.
    fs::remove_all(out());
    WriteFile(out(), "in the way");
    EXPECT_EQ(Esc(dc, ENDDOC), SP_ERROR);
    auto jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "failed");
    EXPECT_FALSE(jobs[0].error.empty());
    ASSERT_EQ(jobs[0].spool.size(), 1u);
    std::string kept = jobs[0].spool[0];
    EXPECT_EQ(PdfInfo(kept, "Pages"), "1");
    int jobs_logged = 0, boxes = 0;
    for (auto& e : kernel::TakeEvents()) {
        if (e.get("type").as_string() == "printjob") {
            ++jobs_logged;
            EXPECT_EQ(e.get("status").as_string(), "failed");
            EXPECT_EQ(e.get("delivered").as_string(), kept);
        }
        if (e.get("type").as_string() == "messagebox") {
            ++boxes;
            EXPECT_EQ(e.get("title").as_string(), "Print Spooler");
            EXPECT_NE(e.get("text").as_string().find("kept in " + kept), std::string::npos);
        }
    }
    EXPECT_EQ(jobs_logged, 1);
    EXPECT_EQ(boxes, 1);
    // Deleting the failed job removes the kept data.
    ASSERT_TRUE(print::DeleteJob(jobs[0].id));
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(print::ListJobs().empty());
}

TEST_F(SpoolerTest, QueryEscapesAnswer) {
    HDC dc = Open("PSCRIPT", "PS", "OUT:");
    for (int esc : {NEWFRAME, STARTDOC, ENDDOC, ABORTDOC, SETABORTPROC, QUERYESCSUPPORT, GETPHYSPAGESIZE, GETPRINTINGOFFSET}) {
        int v = esc;
        EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof v, reinterpret_cast<const char*>(&v), nullptr), 1) << esc;
        short s = static_cast<short>(esc);
        EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof s, reinterpret_cast<const char*>(&s), nullptr), 1) << esc;
    }
    int unknown = 4711;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof unknown, reinterpret_cast<const char*>(&unknown), nullptr), 0);
    EXPECT_EQ(Escape(dc, 4711, 0, nullptr, nullptr), 0);
    // ABORTDOC drops a running job.
    ASSERT_EQ(StartDoc(dc, "dropped"), 1);
    EXPECT_EQ(Esc(dc, ABORTDOC), 1);
    EXPECT_EQ(Esc(dc, ENDDOC), SP_ERROR);
    EXPECT_TRUE(FilesIn(out()).empty());
}

TEST_F(SpoolerTest, RecordingDriverScriptsResultsAndRecordsCalls) {
    fs::path log = root_ / "record.log";
    setenv("OST_RECORD_LOG", log.c_str(), 1);
    struct Case {
        const char* script;
        int pages;
        int expected;  // of the first failing escape, or of ENDDOC
        int delivered;
    } cases[] = {
        {"", 2, 1, 1},
        {"startdoc=fail", 2, SP_ERROR, 0},
        {"newframe=2:-4", 3, SP_OUTOFDISK, 0},
        {"newframe=1:-3", 3, SP_USERABORT, 0},
        {"alloc=2", 3, SP_OUTOFMEMORY, 0},
        {"enddoc=fail", 1, SP_ERROR, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(out());
        setenv("OST_RECORD_SCRIPT", c.script, 1);
        HDC dc = Open("RECORD", "Recorder", "OUT:");
        ASSERT_NE(dc, 0) << c.script;
        EXPECT_EQ(PrintPages(dc, "rec.txt", c.pages, {"hello"}), c.expected) << c.script;
        EXPECT_EQ(static_cast<int>(FilesIn(out()).size()), c.delivered) << c.script;
        EXPECT_TRUE(SpoolLeft().empty()) << c.script;
        if (c.expected < 0) {
            EXPECT_EQ(Esc(dc, NEWFRAME), SP_ERROR) << c.script;
        }
    }
    setenv("OST_RECORD_SCRIPT", "createdc=fail", 1);
    EXPECT_EQ(Open("RECORD", "Recorder", "OUT:"), 0);
    std::string rec = ReadFile(log);
    EXPECT_NE(rec.find(R"("call":"Escape","escape":10,"count":7,"document":"rec.txt","result":1)"), std::string::npos) << rec;
    EXPECT_NE(rec.find(R"("call":"DrawText","x":0,"y":0,"text":"hello")"), std::string::npos);
    EXPECT_NE(rec.find(R"("call":"CreateDC","device":"Recorder","port":"OUT:")"), std::string::npos);

    setenv("OST_RECORD_SCRIPT", "faces=250", 1);
    HDC dc = Open("RECORD", "Recorder", "OUT:");
    std::vector<std::string> faces;
    auto collect = [](const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM data) -> int {
        reinterpret_cast<std::vector<std::string>*>(data)->push_back(lf->lfFaceName);
        return 1;
    };
    EnumFonts(dc, nullptr, collect, reinterpret_cast<LPARAM>(&faces));
    ASSERT_EQ(faces.size(), 250u);
    EXPECT_EQ(faces[0], "Record Face 001");
    EXPECT_EQ(faces[249], "Record Face 250");
}

}  // namespace
}  // namespace printtest
