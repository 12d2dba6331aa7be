// Ostrel on a real desktop (the test X server, some with a window manager): what the X server
// shows of the progress dialog is what the program drew, all through a print and while a CUPS
// server is silent, and Abort clicked with the pointer then ends the job; beside the Control
// Panel, only the program with the keyboard looks active; copies on different displays keep
// apart; a beep without a sound device says nothing; four pages a sheet chosen in the printer's
// Setup on the screen. Skipped when no test X server runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/print/driver/dialogs.h"
#include "tests/platform/programs/control/cupsd.h"
#include "tests/system/e2e/ostrel.h"
#include "tests/system/look/picture.h"

namespace e2e {
namespace {

std::string Lines(int n)
{
    std::string text;
    for (int i = 1; i <= n; i++)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

class Desktop : public Ostrel {
protected:
    std::string display;

    void SetUp() override
    {
        const char* x = std::getenv("OST_TEST_X_DISPLAY");
        if (!x || !*x)
            GTEST_SKIP() << "no test X server (OST_TEST_X_DISPLAY unset)";
        display = x;
        Ostrel::SetUp();
        std::string profile = Profile(Out(), "Recorder,RECORD,REC:");
        profile.insert(profile.find("[PrinterPorts]"), "Recorder=RECORD,REC:\n");
        WriteProfile(profile);
    }

    void TearDown() override
    {
        Ostrel::TearDown();
        for (pid_t p : {wm, otherX}) {
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
        }
    }

    // A second X server of this test's own, on a Unix socket only; its display name, or "".
    std::string StartOtherX()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return "";
        otherX = fork();
        if (otherX == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);  // it tells of every display number it finds taken
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
                   (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        return number.empty() ? "" : ":" + number;
    }

    Program::Env OnDesktop(Program::Env more = {}) const
    {
        Program::Env env = {{"WIN_DISPLAY", "sdl"}, {"DISPLAY", display}};
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }

    std::string X(const std::string& cmd) { return e2e::Run("DISPLAY=" + display + " " + cmd + " 2>&1"); }

    // Pixels in which the X server's picture of the window differs from the program's capture.
    int ScreenDiff(Program& p, int hwnd, const std::string& shot)
    {
        std::string ours = (dir / "ours.png").string();
        if (!p.Capture(hwnd, ours))
            return -1;
        return Diff(p, hwnd, ours, shot);
    }

    int Diff(Program& p, int hwnd, const std::string& ours, const std::string& shot)
    {
        json::Value rc, windows = p.Windows();
        for (auto& w : windows.items())
            if (w.get("hwnd").as_int() == hwnd)
                rc = w.get("rect");
        long long left = rc.get("left").as_int(), top = rc.get("top").as_int();
        long long w = rc.get("right").as_int() - left, h = rc.get("bottom").as_int() - top;
        std::string crop = (dir / "crop.png").string();
        e2e::Run("convert " + shot + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(left) + "+" +
            std::to_string(top) + " +repage " + crop);
        std::string diff = e2e::Run("compare -metric AE " + ours + " " + crop + " null: 2>&1");

        return diff.empty() ? -1 : std::atoi(diff.c_str());
    }

    std::string Shot(int n)
    {
        std::string path = (dir / ("screen" + std::to_string(n) + ".png")).string();
        X("import -window root " + path);
        return path;
    }

    void StartWindowManager()
    {
        if (e2e::Run("command -v openbox").empty())
            GTEST_SKIP() << "openbox is not installed";
        // An earlier window manager's announcement stays on the root window after it has gone.
        X("xprop -root -remove _NET_SUPPORTING_WM_CHECK");
        wm = fork();
        if (wm == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
            _exit(127);
        }
        // ready once it has announced itself on the root window, with a window of its own
        for (int i = 0; i < 200; i++) {
            std::string now = X("xprop -root _NET_SUPPORTING_WM_CHECK");
            size_t hash = now.find("# ");
            std::string id = hash == std::string::npos ? "" : now.substr(hash + 2, now.find('\n', hash) - hash - 2);
            if (!id.empty() &&
                X("xprop -id " + id + " _NET_WM_NAME").find("Openbox") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "openbox did not start";
    }

    // A later start of the program on this desktop, which hands its file over and ends.
    int HandOffOnDesktop(const std::string& file)
    {
        auto later = Program::Start("win", {"ostrel", file}, Env(OnDesktop()), 0);
        return later->Wait(15000);
    }

    void Abort(int progress)
    {
        app->Click(progress, 3);
        std::vector<json::Value> events;
        AnswerBoxes(events);
    }

    static json::Value RectOf(Program& p, int hwnd)
    {
        json::Value windows = p.Windows();
        for (auto& w : windows.items())
            if (w.get("hwnd").as_int() == hwnd)
                return w.get("rect");
        return {};
    }

    // A click on the window's caption, through the X server.
    void ClickCaption(Program& p, int hwnd)
    {
        json::Value rc = RectOf(p, hwnd);
        X("xdotool mousemove " + std::to_string(rc.get("left").as_int() + 60) + " " +
          std::to_string(rc.get("top").as_int() + 10) + " click 1");
    }

    // Whether the program's capture of the window has its caption and modal frame in the active
    // colours of the default scheme (navy) or in the inactive ones (white); "" when neither.
    std::string LookOf(Program& p, int hwnd)
    {
        std::string png = (dir / "look.png").string();
        looktest::Picture pic;
        if (!p.Capture(hwnd, png) || !looktest::ReadPng(png, pic) || pic.width < 60)
            return "";
        uint32_t caption = pic.At(24, 6), frame = pic.At(1, pic.height / 2);
        if (caption != frame)
            return "";
        return caption == 0x000080 ? "active" : caption == 0xFFFFFF ? "inactive" : "";
    }

    // The window looks active or inactive in the capture (waiting for the other program to hear
    // of the focus, a few seconds at most), and the X server shows what the capture holds. The
    // caret, which captures leave out, is on the screen only in the active window: there the
    // focused edit field is left out of the comparison.
    void ExpectLook(Program& p, int hwnd, bool active, const std::string& what)
    {
        SCOPED_TRACE(what);
        std::string want = active ? "active" : "inactive", got;
        for (int tries = 0; tries < 60 && (got = LookOf(p, hwnd)) != want; tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(got, want);
        p.WaitIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // presented when it waits
        std::string shot = Shot(shots++), ours = (dir / "ours.png").string(), crop = (dir / "crop.png").string();
        ASSERT_TRUE(p.Capture(hwnd, ours));
        json::Value rc = RectOf(p, hwnd);
        long long left = rc.get("left").as_int(), top = rc.get("top").as_int();
        long long w = rc.get("right").as_int() - left, h = rc.get("bottom").as_int() - top;
        e2e::Run("convert " + shot + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                 std::to_string(left) + "+" + std::to_string(top) + " +repage " + crop);
        if (active) {
            json::Value controls = p.Controls(hwnd);
            for (auto& c : controls.items()) {
                std::string cls = c.get("class").as_string();
                if (!c.get("focus").as_bool() || (cls != "edit" && cls != "combobox"))
                    continue;
                json::Value r = c.get("rect");
                std::string box = std::to_string(r.get("left").as_int() - left) + "," +
                                  std::to_string(r.get("top").as_int() - top) + " " +
                                  std::to_string(r.get("right").as_int() - left - 1) + "," +
                                  std::to_string(r.get("bottom").as_int() - top - 1);
                for (const std::string& f : {ours, crop})
                    e2e::Run("convert " + f + " -fill black -draw 'rectangle " + box + "' " + f);
            }
        }
        std::string diff = e2e::Run("compare -metric AE " + ours + " " + crop + " null: 2>&1");
        EXPECT_EQ(diff, "0") << "the screen does not show what was drawn: " << shot;
    }

    std::string FocusName() { return X("xdotool getwindowfocus getwindowname"); }

    // Ostrel and the Control Panel side by side; the keyboard moves between them by clicks on
    // their captions, by the desktop handing it over, and stays put when Ostrel closes a dialog
    // meanwhile.
    void TwoProgramsShareTheDesktop()
    {
        ASSERT_NO_FATAL_FAILURE(Launch({}, OnDesktop()));
        auto panel = Program::Start("win", {"control.exe"}, Env(OnDesktop()));
        ASSERT_TRUE(panel->connected()) << panel->error();
        int cp = panel->WaitWindow("Control Panel");
        ASSERT_NE(cp, 0);
        panel->WaitIdle();
        json::Value a = RectOf(*app, dlg), b = RectOf(*panel, cp);
        ASSERT_TRUE(a.get("left").as_int() >= b.get("right").as_int() || b.get("left").as_int() >= a.get("right").as_int() ||
                    a.get("top").as_int() >= b.get("bottom").as_int() || b.get("top").as_int() >= a.get("bottom").as_int())
            << "the two windows overlap on this screen";
        ExpectLook(*panel, cp, true, "Control Panel started");
        ExpectLook(*app, dlg, false, "Print File beside it");
        for (int round = 0; round < 2; round++) {
            ClickCaption(*app, dlg);
            ExpectLook(*app, dlg, true, "Print File clicked");
            ExpectLook(*panel, cp, false, "Control Panel beside it");
            ClickCaption(*panel, cp);
            ExpectLook(*panel, cp, true, "Control Panel clicked");
            ExpectLook(*app, dlg, false, "Print File beside it again");
        }

        // Options, a modal dialog of Ostrel's; the keyboard handed by the desktop to the main
        // dialog under it, as a window manager's switcher does, goes on to Options.
        app->Click(dlg, 8018);
        int options = app->WaitWindow("Print File Options");
        ASSERT_NE(options, 0);
        ExpectLook(*app, options, true, "Options");
        ExpectLook(*panel, cp, false, "Control Panel beside Options");
        ClickCaption(*panel, cp);
        ExpectLook(*panel, cp, true, "Control Panel clicked beside Options");
        ExpectLook(*app, options, false, "Options beside the Control Panel");
        std::string main = X("xdotool search --name '^Print File$'");
        ASSERT_NE(main, "");
        X("xdotool windowfocus " + main.substr(0, main.find('\n')));
        ExpectLook(*app, options, true, "Options after the desktop gave Print File the keyboard");
        ExpectLook(*panel, cp, false, "Control Panel after that");
        EXPECT_EQ(FocusName(), "Print File Options\n");

        // Options ends while the Control Panel has the keyboard: the main dialog stays inactive and
        // the Control Panel keeps the keyboard.
        ClickCaption(*panel, cp);
        ExpectLook(*panel, cp, true, "Control Panel clicked again");
        app->Key("esc");
        app->WaitIdle();
        ASSERT_EQ(app->FindWindowByTitle("Print File Options"), 0);
        ExpectLook(*app, dlg, false, "Print File after Options ended");
        ExpectLook(*panel, cp, true, "Control Panel after Options ended");
        EXPECT_EQ(FocusName(), "Control Panel\n");
        ClickCaption(*app, dlg);
        ExpectLook(*app, dlg, true, "Print File clicked at last");
        ExpectLook(*panel, cp, false, "Control Panel at last");
        panel->Stop();
    }

    int shots = 0;

    pid_t wm = -1, otherX = -1;
};

// One second into a print on a slow printer the progress dialog is on the screen as drawn, its
// file name the one now printing, after the first file of All has ended.
TEST_F(Desktop, ProgressDialogOnTheScreenIsWhatTheProgramDrew)
{
    std::string first = WriteText("first.txt", Lines(200));
    std::string second = WriteText("second.txt", Lines(48 * 2000));
    ASSERT_NO_FATAL_FAILURE(Launch({first}, OnDesktop({{"OST_RECORD_SCRIPT", "pause=30"}, {"OST_RECORD_LOG", (dir / "rec.log").string()}})));
    ASSERT_EQ(HandOffOnDesktop(second), 0);
    app->WaitIdle();
    app->Click(dlg, 8);  // All
    int progress = app->WaitWindow("Print File in Progress");
    ASSERT_NE(progress, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::string shot = Shot(0);
    EXPECT_EQ(app->Control(progress, 2000).get("text").as_string(), second);
    EXPECT_EQ(ScreenDiff(*app, progress, shot), 0) << "the screen does not show what was drawn";
    Abort(progress);
}

// Page ends of 400 ms, under a window manager: from the moment the X server shows the dialog at
// all, it shows it whole, although the program first looks at its messages 400 ms after it made
// the dialog.
TEST_F(Desktop, LongPageEndsNeverShowAnUnpaintedDialog)
{
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    std::string file = WriteText("long.txt", Lines(48 * 100));
    ASSERT_NO_FATAL_FAILURE(Launch({file}, OnDesktop({{"OST_RECORD_SCRIPT", "pause=400"}, {"OST_RECORD_LOG", (dir / "rec.log").string()}})));
    app->Click(dlg, 1);
    std::vector<std::string> shots;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end && shots.size() < 10)
        if (!X("xdotool search --onlyvisible --name '^Print File in Progress$'").empty())
            shots.push_back(Shot(static_cast<int>(shots.size())));
    int progress = app->WaitWindow("Print File in Progress");
    ASSERT_NE(progress, 0);
    ASSERT_FALSE(shots.empty()) << "the dialog never reached the screen";
    std::string ours = (dir / "ours.png").string();
    ASSERT_TRUE(app->Capture(progress, ours));
    for (size_t i = 0; i < shots.size(); i++)
        EXPECT_EQ(Diff(*app, progress, ours, shots[i]), 0) << "screenshot " << i << " of " << shots.size();
    Abort(progress);
}

// The delivery of a long job waits on a CUPS server stopped with SIGSTOP: a second into that
// wait the screen shows the progress dialog as drawn, and Abort clicked with the real pointer
// ends the job within a second.
TEST_F(Desktop, SilentCupsServerLeavesTheDialogPaintedAndAbortAnswers)
{
    if (!paneltest::PrivateCups::Installed())
        GTEST_SKIP() << "no cupsd installed";
    paneltest::PrivateCups cups;
    std::string why;
    ASSERT_TRUE(cups.Start(dir / "cups", &why)) << why;
    ASSERT_TRUE(cups.AddQueue("lab"));
    // a transmission retry far longer than the test
    WriteProfile("[windows]\ndevice=Lab,PDF,lab:\n[devices]\nLab=PDF,lab:\n[PrinterPorts]\nLab=PDF,lab:,15,60\n"
                 "[ports]\nlab:=cups:lab\n");
    fs::path spool = dir / "spool";
    std::string file = WriteText("big.txt", Lines(400000));
    ASSERT_NO_FATAL_FAILURE(Launch({file}, OnDesktop({{"CUPS_SERVER", cups.socket()}, {"OST_SPOOL_DIR", spool.string()}})));
    app->Click(dlg, 1);
    int progress = app->WaitWindow("Print File in Progress");
    ASSERT_NE(progress, 0);
    ASSERT_EQ(kill(cups.pid(), SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{cups.pid()};
    auto delivering = [&] {
        for (const std::string& name : SpoolLeft(spool))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".job" &&
                e2e::Run("cat '" + (spool / name).string() + "'").find("\"state\":\"delivering\"") != std::string::npos)
                return true;
        return false;
    };
    for (int tries = 0; tries < 600 && !delivering(); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(delivering());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(ScreenDiff(*app, progress, Shot(0)), 0) << "the screen does not show what was drawn";

    json::Value abort = app->Control(progress, 3);
    json::Value rc = abort.get("rect");
    long long x = (rc.get("left").as_int() + rc.get("right").as_int()) / 2;
    long long y = (rc.get("top").as_int() + rc.get("bottom").as_int()) / 2;
    auto pressed = std::chrono::steady_clock::now();
    X("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    while (app->FindWindowByTitle("Print File in Progress") &&
           std::chrono::steady_clock::now() - pressed < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto ended = std::chrono::steady_clock::now() - pressed;
    EXPECT_LT(ended, std::chrono::seconds(1))
        << "the job took " << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count() << " ms to end";
    std::vector<json::Value> events;
    AnswerBoxes(events);
    auto jobs = EventsOf(events, "printjob");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].get("status").as_string(), "aborted");
}

TEST_F(Desktop, OnlyTheProgramWithTheKeyboardLooksActive)
{
    TwoProgramsShareTheDesktop();
}

TEST_F(Desktop, OnlyTheProgramWithTheKeyboardLooksActiveUnderAWindowManager)
{
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    TwoProgramsShareTheDesktop();
}

// The PDF printer's Setup on the screen, under a window manager: the X server shows the dialog
// as drawn, with its pages-per-sheet choice; four a sheet and the frame, clicked there, put the
// five pages of the file on two framed sheets.
TEST_F(Desktop, PagesPerSheetChosenInTheSetupOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    WriteProfile(Profile(Out()));
    std::string file = WriteText("five.txt", Lines(200));
    ASSERT_NO_FATAL_FAILURE(Launch({file}, OnDesktop()));
    app->Click(dlg, 8020);
    int setup = app->WaitWindow("Printer Setup");
    ASSERT_NE(setup, 0);
    app->WaitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ScreenDiff(*app, setup, Shot(0)), 0) << "the screen does not show what was drawn";
    EXPECT_TRUE(app->Control(setup, IDC_NUP1).get("checked").as_bool());
    app->Click(setup, IDC_NUP4);
    app->Click(setup, IDC_NUPFRAME);
    app->WaitIdle();
    EXPECT_TRUE(app->Control(setup, IDC_NUP4).get("checked").as_bool());
    EXPECT_TRUE(app->Control(setup, IDC_NUPFRAME).get("checked").as_bool());
    app->Click(setup, 1);  // OK
    app->WaitIdle();
    app->Click(dlg, 1);
    std::vector<json::Value> events;
    EXPECT_TRUE(AnswerBoxes(events).empty());
    auto pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(PdfPages(pdfs[0]), 2);
    std::string text = e2e::Run("pdftotext '" + pdfs[0].string() + "' - 2>/dev/null");
    EXPECT_LT(text.find("line 1\n"), text.find("line 200"));
    EXPECT_NE(text.find("line 200"), std::string::npos);
}

// A start on the desktop does not hand its file to a headless copy: it opens its own main
// dialog there and takes the next desktop start's file; a start on another X display opens a
// copy of its own there; the headless copy keeps only its own file.
TEST_F(Desktop, CopiesOnDifferentDisplaysKeepApart)
{
    ASSERT_NO_FATAL_FAILURE(Launch());  // headless
    std::string a = WriteText("a.txt", "a\n"), b = WriteText("b.txt", "b\n"), c = WriteText("c.txt", "c\n");
    std::string d = WriteText("d.txt", "d\n");
    auto desk = Program::Start("win", {"ostrel", a}, Env(OnDesktop()));
    ASSERT_TRUE(desk->connected()) << desk->error();
    int own = desk->WaitWindow("Print File");
    ASSERT_NE(own, 0) << "the desktop start ended instead of opening its own dialog";
    ASSERT_TRUE(desk->WaitIdle());
    EXPECT_NE(X("xdotool search --name '^Print File$'"), "");  // on the X server

    EXPECT_EQ(HandOffOnDesktop(b), 0);
    EXPECT_EQ(HandOff({c}), 0);

    std::string other = StartOtherX();
    ASSERT_NE(other, "") << "no second X server";
    auto there = Program::Start("win", {"ostrel", d}, Env({{"WIN_DISPLAY", "sdl"}, {"DISPLAY", other}}));
    ASSERT_TRUE(there->connected()) << there->error();
    int theirs = there->WaitWindow("Print File");
    ASSERT_NE(theirs, 0) << "the start on the other display ended instead of opening its own dialog";
    there->WaitIdle();

    auto items = [](Program& p, int hwnd) {
        std::vector<std::string> out;
        json::Value queue = p.Control(hwnd, 2000);
        for (auto& v : queue.get("items").items())
            out.push_back(v.as_string());
        return out;
    };
    desk->WaitIdle();
    EXPECT_EQ(items(*desk, own), (std::vector<std::string>{a, b}));
    EXPECT_EQ(items(*there, theirs), (std::vector<std::string>{d}));
    EXPECT_EQ(Items(2000), (std::vector<std::string>{c}));
    there->Stop();
    desk->Stop();
}

// Without a sound card, SDL's sound libraries would complain on every beep.
TEST_F(Desktop, BeepWithoutASoundDeviceSaysNothing)
{
    std::string err = (dir / "stderr").string();
    // standard error of the program, with SDL choosing its own sound driver
    app = Program::Start("/bin/sh", {"-c", "exec \"$0\" ostrel 2>\"$1\"", std::string(std::getenv("OST_BIN_DIR")) + "/win", err},
                         Env(OnDesktop({{"SDL_AUDIODRIVER", ""}})));
    ASSERT_TRUE(app->connected()) << app->error();
    dlg = app->WaitWindow("Print File");
    ASSERT_NE(dlg, 0);
    app->WaitIdle();
    app->Events();
    app->Click(dlg, 1);  // nothing to print: a beep and a message box
    std::vector<json::Value> events;
    EXPECT_EQ(AnswerBoxes(events), (std::vector<std::string>{"No file to print"}));
    EXPECT_EQ(EventsOf(events, "beep").size(), 1u);
    app->Key("esc");
    EXPECT_EQ(app->Wait(), 0);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "");
}

}  // namespace
}  // namespace e2e
