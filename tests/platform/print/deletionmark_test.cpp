// A running job's deletion mark: made as a second name of the job's lock file, so that the writer
// holding the lock sees it without looking in the folder; other names made in the folder tell it
// nothing; a mark of its own (a folder without hard links) is still found, a little later.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/print/spool/spooldir.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

class DeletionMark : public PrintTest {};

TEST_F(DeletionMark, IsASecondNameOfTheLockThatTheLockSees) {
    auto claim = print::ClaimJob();
    ASSERT_TRUE(claim);
    print::JobRecord j;
    j.id = claim->id;
    j.document = "running.txt";
    j.state = "spooling";
    ASSERT_TRUE(print::WriteJobRecord(j));
    EXPECT_FALSE(claim->lock.MaybeMarked());

    // the folder's other news: records, another job's files, a file named like a mark of another id
    WriteFile(spool() / (std::to_string(j.id + 1) + ".deleted"), "");
    WriteFile(spool() / "notes", "x");
    ASSERT_TRUE(print::WriteJobRecord(j));
    EXPECT_FALSE(claim->lock.MaybeMarked());

    ASSERT_TRUE(print::DeleteJob(j.id));
    EXPECT_TRUE(claim->lock.MaybeMarked());
    EXPECT_TRUE(print::JobDeleted(j.id));
    struct stat lock, mark;
    ASSERT_EQ(stat((spool() / (std::to_string(j.id) + ".lock")).c_str(), &lock), 0);
    ASSERT_EQ(stat((spool() / (std::to_string(j.id) + ".deleted")).c_str(), &mark), 0);
    EXPECT_EQ(lock.st_ino, mark.st_ino);
    EXPECT_FALSE(print::DeleteJob(j.id)) << "marked once";
}

// The printer's page ends: a deletion through the Print Manager ends the job at the next one; a
// mark made as a file of its own, as in a folder without hard links, within a fifth of a second.
TEST_F(DeletionMark, EndsTheJobThatItMarks) {
    for (bool own_file : {false, true}) {
        SCOPED_TRACE(own_file ? "a mark of its own" : "a second name of the lock");
        HDC dc = Open("PDF", "PDF Printer", "OUT:");
        ASSERT_EQ(StartDoc(dc, "marked.txt"), 1);
        TextOut(dc, 0, 0, "x", 1);
        ASSERT_EQ(Esc(dc, NEWFRAME), 1);
        auto jobs = print::ListJobs();
        ASSERT_EQ(jobs.size(), 1u);
        int id = jobs[0].id;
        TextOut(dc, 0, 0, "y", 1);
        ASSERT_EQ(Esc(dc, NEWFRAME), 1) << "nothing marked yet";
        if (own_file) {
            WriteFile(spool() / (std::to_string(id) + ".deleted"), "");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        } else {
            ASSERT_TRUE(print::DeleteJob(id));
        }
        TextOut(dc, 0, 0, "z", 1);
        EXPECT_EQ(Esc(dc, NEWFRAME), SP_USERABORT);
        EXPECT_TRUE(print::ListJobs().empty());
        EXPECT_TRUE(FilesIn(spool()).empty());
        DeleteDC(dc);
    }
}

}  // namespace
}  // namespace printtest
