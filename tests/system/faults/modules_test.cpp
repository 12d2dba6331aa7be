// The layer without its modules: the desktop's display driver and the CUPS client are loaded only
// by a process that uses them; when one is missing, what needs it says why, and the rest runs.
#include <stdlib.h>

#include "tests/system/e2e/ostrel.h"

namespace e2e {
namespace {

class MissingModules : public Ostrel {
protected:
    fs::path bin;
    std::string saved_bin;

    // The runnable tree, less the SDL and CUPS modules. The test tree links most of its pieces
    // to the runnable tree: the files themselves are taken, so that the programs, which look
    // beside themselves for the layer's libraries and modules, find this tree's.
    void SetUp() override
    {
        Ostrel::SetUp();
        saved_bin = std::getenv("OST_BIN_DIR");
        bin = dir / "bin";
        fs::create_directory(bin);
        for (auto& e : fs::directory_iterator(saved_bin)) {
            std::string name = e.path().filename().string();
            if (!e.is_regular_file() || name == "libwinsdl.so" || name == "libwincups.so")
                continue;
            fs::path file = fs::canonical(e.path());
            std::error_code ec;
            fs::create_hard_link(file, bin / name, ec);
            if (ec)
                fs::copy_file(file, bin / name);
        }
        setenv("OST_BIN_DIR", bin.c_str(), 1);
    }

    void TearDown() override
    {
        setenv("OST_BIN_DIR", saved_bin.c_str(), 1);
        Ostrel::TearDown();
    }
};

TEST_F(MissingModules, ACupsPortRefusesTheJobWithTheReason)
{
    WriteProfile("[windows]\ndevice=Lab,PDF,lab:\n[devices]\nLab=PDF,lab:\n[ports]\nlab:=cups:lab\n");
    std::string file = WriteText("doc.txt", "not printed\n");
    fs::path spool = dir / "spool";
    ASSERT_NO_FATAL_FAILURE(Launch({file}, {{"OST_SPOOL_DIR", spool.string()}}));
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    std::vector<std::string> boxes = AnswerBoxes(events);
    ASSERT_EQ(boxes.size(), 3u);
    std::string reason = "Cannot print " + file + " (port lab:): the CUPS client cannot be loaded (" + (bin / "libwincups.so").string() + ": ";
    EXPECT_EQ(boxes[0].rfind(reason, 0), 0u) << boxes[0];
    EXPECT_EQ(EventsOf(events, "messagebox")[0].get("title").as_string(), "Print Spooler");
    EXPECT_TRUE(EventsOf(events, "printjob").empty());
    EXPECT_TRUE(SpoolLeft(spool).empty());
    EXPECT_TRUE(Enabled(1));
}

// Headless, the program above ran without the display driver; on a desktop it does not start, and
// says why.
TEST_F(MissingModules, TheDesktopSaysItsDriverCannotBeLoaded)
{
    std::string out = e2e::Run("env -u WIN_DISPLAY -u WAYLAND_DISPLAY DISPLAY=:59 WINDIR='" + (dir / "windows").string() +
                          "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' '" + (bin / "win").string() +
                          "' ostrel 2>&1; echo status=$?");
    EXPECT_NE(out.find("win: no desktop can be opened on DISPLAY=:59: the desktop display driver cannot be loaded (" +
                       (bin / "libwinsdl.so").string() + ": "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("status=1\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace e2e
