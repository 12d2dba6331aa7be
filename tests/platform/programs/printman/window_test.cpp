// The Print Manager's window, driven through automation as a user would: jobs the spooler left in
// the spool folder, listed, shown in full and deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/print/spool/spooldir.h"
#include "tests/support/program.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;
using ost::test::Program;

// A job record as the spooler leaves one: a failed delivery with its data, or a delivered one.
print::JobRecord MakeJob(const std::string& document, bool delivered) {
    print::JobRecord j;
    j.id = print::ClaimJob()->id;
    j.document = document;
    j.device = "PDF Printer";
    j.port = "PDF:";
    j.pages = 2;
    if (delivered) {
        j.state = "delivered";
        j.delivered = "/home/u/Printed/" + document + ".pdf";
        EXPECT_TRUE(print::FinishJobRecord(j));
        return j;
    }
    j.state = "failed";
    j.error = "the folder is gone";
    j.spool.push_back(print::SpoolFileName(j.id, 0));
    std::ofstream(j.spool[0]) << "%PDF-1.5";
    EXPECT_TRUE(print::WriteJobRecord(j));
    print::ReleaseJob(j.id);
    return j;
}

class PrintManagerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ostpm.XXXXXX";
        spool = mkdtemp(tmpl);
        setenv("OST_SPOOL_DIR", spool.c_str(), 1);
    }
    void TearDown() override {
        if (pm) pm->Kill();
        fs::remove_all(spool);
    }
    int Open() {
        pm = Program::Start("win", {"printman"}, {{"OST_SPOOL_DIR", spool}});
        EXPECT_TRUE(pm->connected()) << pm->error();
        return pm->WaitWindow("Print Manager");
    }
    std::vector<long long> Listed(int dlg) {
        std::vector<long long> ids;
        json::Value list = pm->Control(dlg, 100);
        for (const json::Value& v : list.get("items").items()) ids.push_back(v.as_int());
        return ids;
    }
    std::string spool;
    std::unique_ptr<Program> pm;
};

// A failed delivery waits in the spool directory, a delivered job says where it went; the window
// shows the selected one in full and deletes it, a failed one with its data.
TEST_F(PrintManagerWindow, ListsAndDeletesJobs) {
    print::JobRecord failed = MakeJob("waiting.txt", false);
    print::JobRecord done = MakeJob("sent.txt", true);
    int dlg = Open();
    ASSERT_NE(dlg, 0);
    EXPECT_EQ(Listed(dlg), (std::vector<long long>{failed.id, done.id}));
    EXPECT_TRUE(pm->Key("alt+j"));
    EXPECT_TRUE(pm->Key("down"));
    EXPECT_TRUE(pm->WaitIdle());
    std::string details = pm->Control(dlg, 103).get("text").as_string();
    EXPECT_NE(details.find("waiting.txt"), std::string::npos) << details;
    EXPECT_NE(details.find("Not delivered: the folder is gone. Kept in " + failed.spool[0] + "."), std::string::npos)
        << details;
    EXPECT_TRUE(pm->Key("down"));
    EXPECT_TRUE(pm->WaitIdle());
    details = pm->Control(dlg, 103).get("text").as_string();
    EXPECT_NE(details.find("sent.txt on PDF Printer (port PDF:), 2 pages. Delivered to /home/u/Printed/sent.txt.pdf."),
              std::string::npos)
        << details;

    EXPECT_TRUE(pm->Key("up"));
    EXPECT_TRUE(pm->Click(dlg, 101));
    EXPECT_TRUE(pm->WaitIdle());
    EXPECT_EQ(Listed(dlg), (std::vector<long long>{done.id}));
    EXPECT_FALSE(fs::exists(failed.spool[0]));
    // the delivered one leaves the list; its document is not the spooler's to delete
    EXPECT_TRUE(pm->Key("alt+j"));
    EXPECT_TRUE(pm->Key("down"));
    EXPECT_TRUE(pm->Click(dlg, 101));
    EXPECT_TRUE(pm->WaitIdle());
    EXPECT_TRUE(Listed(dlg).empty());
    EXPECT_TRUE(print::ListJobs().empty());
    EXPECT_TRUE(pm->Click(dlg, IDCANCEL));
    EXPECT_EQ(pm->Wait(), 0);
}

// Far more jobs than the text of a list box can hold: every one is listed, and the last deleted.
TEST_F(PrintManagerWindow, ListsEveryOneOfAThousandJobs) {
    std::string padding(120, 'x');
    std::vector<int> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(MakeJob("job " + std::to_string(i) + " " + padding + ".txt", false).id);
    int dlg = Open();
    ASSERT_NE(dlg, 0);
    std::vector<long long> listed = Listed(dlg);
    ASSERT_EQ(listed.size(), 1000u);
    EXPECT_EQ(listed.front(), ids.front());
    EXPECT_EQ(listed.back(), ids.back());
    EXPECT_TRUE(pm->Key("alt+j"));
    EXPECT_TRUE(pm->Key("end"));
    EXPECT_TRUE(pm->WaitIdle());
    EXPECT_NE(pm->Control(dlg, 103).get("text").as_string().find("job 999 "), std::string::npos);
    EXPECT_TRUE(pm->Click(dlg, 101));
    EXPECT_TRUE(pm->WaitIdle());
    listed = Listed(dlg);
    ASSERT_EQ(listed.size(), 999u);
    EXPECT_EQ(listed.back(), ids[998]);
    EXPECT_FALSE(print::ReadJobRecord(ids.back()));
}

}  // namespace
