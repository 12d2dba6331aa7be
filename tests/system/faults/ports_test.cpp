// Ports and spool folders that cannot take a job: each refuses it at its start with the reason
// and what to do in the spooler's box, before the program's own messages; nothing is printed or
// left in the spool folder, and the file stays queued.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

// Mounts of this test process and the programs it starts only, gone when it ends.
bool PrivateMounts()
{
    static const bool ok = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

struct Broken {
    const char* name;
    // Makes the trouble under `dir`; sets the port's value or the spool folder, and the reason
    // (the spooler's words after the file and port) and what to do. False when it cannot be
    // made here.
    bool (*make)(const fs::path& dir, std::string* port, fs::path* spool, std::string* reason);
    const char* advice;
};

bool MountTmpfs(const fs::path& at, unsigned long flags, const char* options)
{
    fs::create_directories(at);
    return PrivateMounts() && mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
}

// A folder nobody may write: a read-only file system as root (permissions do not stop root), a
// folder without write permission otherwise.
bool ReadOnlyFolder(const fs::path& at, std::string* errtext)
{
    if (geteuid() == 0) {
        *errtext = "Read-only file system";
        return MountTmpfs(at, MS_RDONLY, "size=64k");
    }
    fs::create_directories(at);
    *errtext = "Permission denied";
    return chmod(at.c_str(), 0555) == 0;
}

// A port on the read-only folder DIR/ro, or on a folder `sub` to be made in it.
bool InReadOnlyFolder(const fs::path& d, const char* sub, const char* what, std::string* port, std::string* reason)
{
    std::string err;
    if (!ReadOnlyFolder(d / "ro", &err))
        return false;
    fs::path folder = *sub ? d / "ro" / sub : d / "ro";
    *port = "dir:" + folder.string();
    *reason = "the folder " + folder.string() + " " + what + " (" + err + ")";
    return true;
}

const char kFolderAdvice[] = "Give the port PDF: a folder you can write into in the Control Panel, or choose another printer.";
const char kFullAdvice[] = "Make room in SPOOL, or set OST_SPOOL_DIR to a folder with more room.";

class BrokenPorts : public Ostrel, public ::testing::WithParamInterface<Broken> {
protected:
    std::vector<fs::path> mounts;
    void TearDown() override
    {
        if (app)
            app->Kill();
        app.reset();
        for (auto& m : mounts)
            umount2(m.c_str(), MNT_DETACH);
        for (auto& m : mounts)
            chmod(m.c_str(), 0755);
        Ostrel::TearDown();
    }
};

TEST_P(BrokenPorts, RefuseTheJobSayingWhy)
{
    const Broken& c = GetParam();
    std::string port = "dir:" + Out(), reason;
    fs::path spool = dir / "spool";
    if (!c.make(dir, &port, &spool, &reason))
        GTEST_SKIP() << "cannot be made here: needs root and mounts of its own";
    for (const char* m : {"ro", "full"})
        if (fs::exists(dir / m))
            mounts.push_back(dir / m);
    std::string profile = Profile(Out());
    profile.replace(profile.find("PDF:=dir:" + Out()), 9 + Out().size(), "PDF:=" + port);
    WriteProfile(profile);
    std::string file = WriteText("doc.txt", "not printed\n");
    ASSERT_NO_FATAL_FAILURE(Launch({file}, {{"OST_SPOOL_DIR", spool.string()}}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    std::string advice = c.advice;
    if (size_t at = advice.find("SPOOL"); at != std::string::npos)
        advice.replace(at, 5, spool.string());
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"Cannot print " + file + " (port PDF:): " + reason + ". " + advice,
                                                             "Cannot print " + file, "Cannot print " + file}));
    auto boxes = EventsOf(events, "messagebox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].get("title").as_string(), "Print Spooler");
    EXPECT_TRUE(EventsOf(events, "printjob").empty());
    EXPECT_TRUE(Printed().empty());
    std::vector<std::string> left = SpoolLeft(spool);
    left.erase(std::remove(left.begin(), left.end(), "filler"), left.end());
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(Items(2000), (std::vector<std::string>{file}));
    EXPECT_TRUE(Enabled(1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPorts,
    ::testing::Values(
        Broken{"notCreatable",
               [](const fs::path& d, std::string* port, fs::path*, std::string* reason) {
                   return InReadOnlyFolder(d, "new", "cannot be made", port, reason);
               },
               kFolderAdvice},
        Broken{"readOnly",
               [](const fs::path& d, std::string* port, fs::path*, std::string* reason) {
                   return InReadOnlyFolder(d, "", "cannot be written", port, reason);
               },
               kFolderAdvice},
        Broken{"aFile",
               [](const fs::path& d, std::string* port, fs::path*, std::string* reason) {
                   std::ofstream(d / "plain") << "a file";
                   *port = "dir:" + (d / "plain").string();
                   *reason = (d / "plain").string() + " is a file, not a folder";
                   return true;
               },
               kFolderAdvice},
        Broken{"spoolFull",
               [](const fs::path& d, std::string*, fs::path* spool, std::string* reason) {
                   *spool = d / "full";
                   if (!MountTmpfs(*spool, 0, "size=64k,mode=0700"))
                       return false;
                   std::ofstream filler(*spool / "filler", std::ios::binary);
                   std::string block(4096, 'x');
                   for (int i = 0; i < 64 && filler.write(block.data(), block.size()); i++) {
                   }
                   filler.close();
                   *reason = "the spool folder " + spool->string() + " is full (No space left on device)";
                   return true;
               },
               kFullAdvice}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
