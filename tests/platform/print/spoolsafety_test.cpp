// The spool folder trusts no one: a folder of another user's or open to others is refused, names
// planted in it are replaced rather than followed, records naming files elsewhere are not
// honoured, a dead writer is known by its lock whatever its pid, and a folder removed mid-job
// is never said to keep the document.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/print/spool/spooldir.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

class SpoolSafety : public PrintTest {
protected:
    // The texts of the spooler's boxes since the last look.
    static std::vector<std::string> SpoolerBoxes() {
        std::vector<std::string> out;
        for (auto& e : kernel::TakeEvents())
            if (e.get("type").as_string() == "messagebox" && e.get("title").as_string() == "Print Spooler")
                out.push_back(e.get("text").as_string());
        return out;
    }
    // A job started and one page spooled; its id.
    int RunningJob(HDC dc, const std::string& doc) {
        EXPECT_EQ(StartDoc(dc, doc), 1);
        TextOut(dc, 0, 0, "x", 1);
        EXPECT_EQ(Esc(dc, NEWFRAME), 1);
        auto jobs = print::ListJobs();
        return jobs.empty() ? 0 : jobs.back().id;
    }
    fs::path Victim(const std::string& name) {
        fs::path v = root_ / name;
        WriteFile(v, "precious");
        return v;
    }
};

struct Untrusted {
    const char* name;
    void (*make)(const fs::path& dir);
    const char* reason;  // DIR stands for the folder
};

class UntrustedSpoolFolder : public SpoolSafety, public ::testing::WithParamInterface<Untrusted> {};

// The job is refused before anything is written there, and the spooler's box says why; the Print
// Manager says so too and deletes nothing there.
TEST_P(UntrustedSpoolFolder, IsRefused) {
    const Untrusted& c = GetParam();
    if (std::string(c.name) == "otheruser" && geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    fs::path dir = root_ / "shared" / "spool";
    fs::create_directories(dir.parent_path());
    c.make(dir);
    if (HasFatalFailure()) return;
    setenv("OST_SPOOL_DIR", dir.c_str(), 1);
    std::string reason = c.reason;
    reason.replace(reason.find("DIR"), 3, dir.string());
    std::string why;
    EXPECT_EQ(print::SpoolDirectory(&why), "");
    EXPECT_EQ(why, reason);

    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    kernel::TakeEvents();
    EXPECT_EQ(StartDoc(dc, "secret.txt"), SP_ERROR);
    EXPECT_EQ(SpoolerBoxes(), (std::vector<std::string>{"Cannot print secret.txt (port OUT:): " + reason +
                                                        ". Set OST_SPOOL_DIR to a folder of your own that only you "
                                                        "can write."}));
    if (fs::is_directory(dir)) {
        for (auto& e : fs::directory_iterator(dir)) {
            EXPECT_EQ(e.path().filename(), "1.job") << "only what was planted";
        }
    }
    std::string printman = BinDir() + "/printman";
    EXPECT_EQ(Shell(printman + " --list 2>&1"), "printman: " + reason + "\n");
    EXPECT_NE(std::system((printman + " --delete 1 2>/dev/null").c_str()), 0);
    if (fs::exists(dir / "1.job")) {
        EXPECT_TRUE(fs::exists(root_ / "shared" / "victim"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UntrustedSpoolFolder,
    ::testing::Values(
        Untrusted{"openToAll",
                  [](const fs::path& d) {
                      fs::create_directory(d);
                      chmod(d.c_str(), 0777);
                  },
                  "other users can write into the spool folder DIR"},
        Untrusted{"groupWritable",
                  [](const fs::path& d) {
                      fs::create_directory(d);
                      chmod(d.c_str(), 0770);
                  },
                  "other users can write into the spool folder DIR"},
        Untrusted{"aFile", [](const fs::path& d) { WriteFile(d, "x"); }, "the spool folder DIR is not a folder"},
        // made by another user, with a record of a job whose data is a file of ours
        Untrusted{"otheruser",
                  [](const fs::path& d) {
                      chmod(d.parent_path().parent_path().c_str(), 0711);
                      chmod(d.parent_path().c_str(), 01777);
                      WriteFile(d.parent_path() / "victim", "mine");
                      pid_t pid = fork();
                      if (pid == 0) {
                          if (setgid(65534) != 0 || setuid(65534) != 0 || mkdir(d.c_str(), 0777) != 0) _exit(1);
                          chmod(d.c_str(), 0700);
                          std::string victim = (d.parent_path() / "victim").string();
                          WriteFile(d / "1.job", "{\"id\":1,\"state\":\"failed\",\"spool\":[\"" + victim + "\"]}\n");
                          _exit(0);
                      }
                      int status = -1;
                      waitpid(pid, &status, 0);
                      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user made no folder";
                  },
                  "the spool folder DIR belongs to another user"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpoolSafety, MissingFolderIsMadePrivate) {
    fs::path dir = root_ / "made" / "spool";
    setenv("OST_SPOOL_DIR", dir.c_str(), 1);
    EXPECT_EQ(print::SpoolDirectory(), dir.string());
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(dir.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Links and hard links put at the names a running job writes next are replaced, never written
// through: the files they lead to keep their content.
TEST_F(SpoolSafety, PlantedNamesAreReplacedNotFollowed) {
    for (const char* driver : {"PSCRIPT", "PNGPRN"}) {
        HDC dc = Open(driver, "P", "OUT:");
        int id = RunningJob(dc, std::string(driver) + ".txt");
        ASSERT_GT(id, 0) << driver;
        fs::path base = spool() / std::to_string(id);
        fs::path link_victim = Victim("linked"), hard_victim = Victim("hard");
        // the record's next copy, the next page's file of an image printer, the rewritten document
        fs::create_symlink(link_victim, base.string() + ".job.tmp");
        fs::create_hard_link(hard_victim, base.string() + ".spl.3");
        fs::create_symlink(link_victim, base.string() + ".spl.new");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the record is due again
        TextOut(dc, 0, 0, "y", 1);
        ASSERT_EQ(Esc(dc, NEWFRAME), 1) << driver;
        TextOut(dc, 0, 0, "z", 1);
        ASSERT_EQ(Esc(dc, ENDDOC), 1) << driver;
        EXPECT_EQ(ReadFile(link_victim), "precious") << driver;
        EXPECT_EQ(ReadFile(hard_victim), "precious") << driver;
        Close(dc);
    }
    auto files = FilesIn(out());
    ASSERT_EQ(files.size(), 4u);  // PNGPRN-1..3.png and PSCRIPT.ps
    EXPECT_NE(TextOf(out() / "PSCRIPT.ps").find("z"), std::string::npos);
}

// Records another hand wrote: one naming files outside the folder, one that is a link. Neither is
// listed nor makes the Print Manager delete anything but the record's own names.
TEST_F(SpoolSafety, PlantedRecordsAreNotHonoured) {
    fs::create_directories(spool());
    chmod(spool().c_str(), 0700);
    fs::path victim = Victim("victim"), elsewhere = Victim("elsewhere.job");
    WriteFile(spool() / "7.job", "{\"id\":7,\"document\":\"x\",\"state\":\"failed\",\"spool\":[\"" + victim.string() +
                                     "\"],\"error\":\"\"}\n");
    WriteFile(spool() / "8.job",
              "{\"id\":8,\"state\":\"failed\",\"spool\":[\"" + (spool() / ".." / "victim").string() + "\"]}\n");
    fs::create_symlink(elsewhere, spool() / "9.job");
    EXPECT_FALSE(print::ReadJobRecord(7));
    EXPECT_FALSE(print::ReadJobRecord(9));
    EXPECT_TRUE(print::ListJobs().empty());
    for (int id : {7, 8, 9}) EXPECT_FALSE(print::DeleteJob(id)) << id;
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_EQ(ReadFile(elsewhere), "precious");
    EXPECT_TRUE(FilesIn(spool()).empty()) << "the planted records themselves are dropped";
}

// A job whose writer died while spooling, with its pid now taken by a live process, is known for
// dead by its lock: listed as stale, and deleting it frees its data, record and lock.
TEST_F(SpoolSafety, ReusedPidDoesNotMakeADeadJobLookAlive) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        HDC dc = CreateDC("PDF", "PDF Printer", "OUT:", nullptr);
        StartDoc(dc, "orphan.txt");
        Esc(dc, NEWFRAME);
        _exit(0);
    }
    waitpid(writer, nullptr, 0);
    auto jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "stale");
    // the record as the dead writer left it, but naming a pid that lives now: this test's own
    print::JobRecord j = *print::ReadJobRecord(jobs[0].id);
    EXPECT_EQ(j.state, "spooling");
    j.pid = getpid();
    ASSERT_TRUE(print::WriteJobRecord(j));
    jobs = print::ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "stale");
    EXPECT_FALSE(print::JobAlive(j.id));
    EXPECT_TRUE(print::DeleteJob(j.id));
    EXPECT_TRUE(FilesIn(spool()).empty());

    // a live writer is alive whatever pid its record names
    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    int id = RunningJob(dc, "alive.txt");
    ASSERT_GT(id, 0);
    j = *print::ReadJobRecord(id);
    j.pid = writer;  // dead
    ASSERT_TRUE(print::WriteJobRecord(j));
    EXPECT_TRUE(print::JobAlive(id));
    EXPECT_EQ(print::ListJobs()[0].state, "spooling");
    EXPECT_TRUE(print::DeleteJob(id));
    EXPECT_EQ(Esc(dc, NEWFRAME), SP_USERABORT);
    EXPECT_TRUE(FilesIn(spool()).empty());
}

// A record written ahead, to be put in place later: the job keeps its old record until then,
// nothing is left of one never placed, and once its temporary name holds another's file it is
// neither placed nor does it remove that file.
TEST_F(SpoolSafety, PreparedRecordIsPlacedWholeOrLeavesNothing) {
    fs::create_directories(spool());
    chmod(spool().c_str(), 0700);
    std::optional<print::JobClaim> claim = print::ClaimJob();
    ASSERT_TRUE(claim);
    print::JobRecord j;
    j.id = claim->id;
    j.document = "ahead.txt";
    j.state = "spooling";
    j.pid = getpid();
    ASSERT_TRUE(print::WriteJobRecord(j));
    fs::path tmp = spool() / (std::to_string(j.id) + ".job.tmp");
    auto state = [&] { return print::ReadJobRecord(j.id).value_or(print::JobRecord{}).state; };

    j.state = "delivering";
    {
        print::PreparedRecord r = print::PrepareJobRecord(j);
        EXPECT_TRUE(fs::exists(tmp));
        EXPECT_EQ(state(), "spooling");
        ASSERT_TRUE(r.Place());
        EXPECT_EQ(state(), "delivering");
        EXPECT_FALSE(r.Place()) << "placed once only";
    }
    EXPECT_FALSE(fs::exists(tmp));

    j.state = "failed";
    { print::PreparedRecord r = print::PrepareJobRecord(j); }
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(state(), "delivering");

    {
        print::PreparedRecord r = print::PrepareJobRecord(j);
        print::PreparedRecord moved = std::move(r);
        ASSERT_TRUE(fs::remove(tmp));
        WriteFile(tmp, "another's");
        EXPECT_FALSE(moved.Place());
        EXPECT_FALSE(r.Place());
    }
    EXPECT_EQ(ReadFile(tmp), "another's");
    EXPECT_EQ(state(), "delivering");
    print::RemoveJob(j.id);
    EXPECT_TRUE(FilesIn(spool()).empty());
}

// The spool folder removed, or replaced by another, while a job runs: the job fails at its next
// look at the folder, its box says the data has gone (never that it is kept), and no job without
// data is listed.
TEST_F(SpoolSafety, FolderRemovedOrReplacedMidJob) {
    struct Case {
        const char* name;
        bool before_enddoc;  // else between pages
        bool replace;
    } cases[] = {{"removed between pages", false, false},
                 {"replaced between pages", false, true},
                 {"removed before the end", true, false},
                 {"replaced before the end", true, true}};
    for (const Case& c : cases) {
        HDC dc = Open("PDF", "PDF Printer", "OUT:");
        ASSERT_GT(RunningJob(dc, "gone.txt"), 0) << c.name;
        kernel::TakeEvents();
        fs::remove_all(spool());
        if (c.replace) fs::create_directory(spool(), root_);
        if (c.replace) chmod(spool().c_str(), 0700);
        int r;
        if (c.before_enddoc) {
            r = Esc(dc, ENDDOC);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            r = Esc(dc, NEWFRAME);
        }
        EXPECT_EQ(r, SP_ERROR) << c.name;
        std::vector<std::string> boxes = SpoolerBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].find("was removed or replaced while it printed"), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[0].find("kept in"), std::string::npos) << boxes[0];
        EXPECT_TRUE(print::ListJobs().empty()) << c.name;
        EXPECT_TRUE(FilesIn(out()).empty()) << c.name;
        Close(dc);
        fs::remove_all(spool());
    }
}

}  // namespace
}  // namespace printtest
