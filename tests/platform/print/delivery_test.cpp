// Delivered documents: made with the user's umask and placed whole, a file port's file replaced
// with its permissions and the link to it kept, a device written into as it is.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/print/spool/background.h"
#include "platform/print/spool/delivery.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t GetUmask() {
    mode_t m = umask(0);
    umask(m);
    return m;
}

// Nothing but documents in a folder: no temporary file left behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& p : FilesIn(dir)) out.push_back(p.filename().string());
    return out;
}

// A delivery into a folder tells of the final names once every part has one and before it ends,
// and not at all when nothing could be placed or it was cancelled.
TEST_F(PrintTest, FolderDeliveryTellsOfThePlacedNames) {
    fs::path parts = root_ / "parts";
    fs::create_directories(parts);
    WriteFile(parts / "1", "page one");
    WriteFile(parts / "2", "page two");
    print::Destination dest;
    dest.kind = print::Destination::Kind::Dir;
    dest.path = out().string();
    print::Output o;
    o.document = "two.txt";
    o.parts = {(parts / "1").string(), (parts / "2").string()};
    o.extension = "png";
    std::vector<std::string> told;
    bool all_there = false;
    o.placed = [&](const std::string& where) {
        told.push_back(where);
        all_there = ReadFile(out() / "two-1.png") == "page one" && ReadFile(out() / "two-2.png") == "page two";
    };
    print::DeliveryResult r = print::Deliver(dest, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(told, std::vector<std::string>{r.where});
    EXPECT_TRUE(all_there);

    told.clear();
    print::CancelFlag cancel;
    cancel.Cancel();
    r = print::Deliver(dest, o, &cancel);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(told.empty());

    dest.path = (out() / "two-1.png").string();  // a file, not a folder
    r = print::Deliver(dest, o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Names(out()), (std::vector<std::string>{"two-1.png", "two-2.png"}));
}

TEST_F(PrintTest, DeliveredDocumentsFollowTheUmask) {
    mode_t saved = umask(022);
    struct Case {
        mode_t mask;
        const char* doc;
    } cases[] = {{022, "a.txt"}, {077, "b.txt"}, {002, "c.txt"}};
    for (const Case& c : cases) {
        umask(c.mask);
        HDC dc = Open("PDF", "PDF Printer", "OUT:");
        ASSERT_EQ(PrintPages(dc, c.doc, 1, {"x"}), 1);
        Close(dc);
        EXPECT_EQ(ModeOf(out() / (std::string(1, c.doc[0]) + ".pdf")), 0666 & ~c.mask) << c.doc;
    }
    umask(saved);
    EXPECT_EQ(Names(out()), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
}

// A folder that gives its files its group (set-group-ID) gives it to a delivered document too,
// however the document got there.
TEST_F(PrintTest, DeliveredDocumentsTakeTheGroupOfASetGroupFolder) {
    fs::create_directories(out());
    gid_t other = getegid() == 0 ? 1 : 0;
    if (chown(out().c_str(), static_cast<uid_t>(-1), other) != 0) GTEST_SKIP() << "cannot give the folder another group";
    ASSERT_EQ(chmod(out().c_str(), 02775), 0);
    HDC dc = Open("PDF", "PDF Printer", "OUT:");
    ASSERT_EQ(PrintPages(dc, "grouped.txt", 1, {"x"}), 1);
    Close(dc);
    struct stat st {};
    ASSERT_EQ(stat((out() / "grouped.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~GetUmask());
}

TEST_F(PrintTest, FilePortReplacesItsFileWhole) {
    fs::path target = root_ / "target.ps", link = root_ / "link.ps";
    WriteFile(target, "old content");
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, link);
    SetPorts("LINK:=file:" + link.string() + "\nDEV:=file:/dev/null\n");
    HDC dc = Open("PSCRIPT", "PS", "LINK:");
    ASSERT_EQ(PrintPages(dc, "new.txt", 1, {"the new document"}), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target).rfind("%!PS", 0), 0u);
    EXPECT_NE(TextOf(target).find("the new document"), std::string::npos);
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"link.ps", "spool", "target.ps", "win"}));
    dc = Open("PSCRIPT", "PS", "DEV:");
    EXPECT_EQ(PrintPages(dc, "gone.txt", 1, {"into the device"}), 1);
}

}  // namespace
}  // namespace printtest
