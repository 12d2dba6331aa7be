// Delivered documents: made with the user's umask and placed whole, a file port's file replaced
// with its permissions and the link to it kept, a device written into as it is.
#include <sys/stat.h>

#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Nothing but documents in a folder: no temporary file left behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& p : FilesIn(dir)) out.push_back(p.filename().string());
    return out;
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
