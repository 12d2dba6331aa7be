// The spool folder's watch: it answers "changed" for a name made or moved in, "unchanged"
// otherwise, and "changed" whenever it cannot tell, so that a deletion mark is never missed.
#include <fcntl.h>
#include <unistd.h>

#include "platform/print/spool/folderwatch.h"
#include "tests/platform/print/printtest.h"

namespace printtest {
namespace {

class FolderWatchTest : public PrintTest {};

TEST_F(FolderWatchTest, TellsOfNamesMadeOrMovedIn) {
    fs::path dir = root_ / "watched";
    fs::create_directories(dir);
    WriteFile(root_ / "elsewhere", "x");
    WriteFile(dir / "there", "x");
    print::FolderWatch watch;
    ASSERT_TRUE(watch.Watch(dir.string()));
    EXPECT_TRUE(watch.Changed());  // the first look always looks
    EXPECT_FALSE(watch.Changed());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool changed;
    } steps[] = {
        {"a file made", [&] { WriteFile(dir / "1.deleted", ""); }, true},
        {"a file written into", [&] { WriteFile(dir / "there", "more"); }, false},
        {"a file moved in", [&] { fs::rename(root_ / "elsewhere", dir / "moved"); }, true},
        {"a file removed", [&] { fs::remove(dir / "moved"); }, false},
        {"nothing", [] {}, false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(watch.Changed(), s.changed) << s.what;
        EXPECT_FALSE(watch.Changed()) << "after " << s.what;
    }
}

TEST_F(FolderWatchTest, WithoutAWatchEveryLookLooks) {
    print::FolderWatch none;
    EXPECT_TRUE(none.Changed());
    EXPECT_TRUE(none.Changed());
    print::FolderWatch missing;
    EXPECT_FALSE(missing.Watch((root_ / "no such folder").string()));
    EXPECT_TRUE(missing.Changed());
    EXPECT_TRUE(missing.Changed());
}

}  // namespace
}  // namespace printtest
