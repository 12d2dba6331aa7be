// The win command, the two entries of a program, hPrevInstance between real processes, WinExec.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "platform/kernel/eventlog.h"
#include "tests/platform/session/testutil.h"
#include "win/kernel.h"

using sessiontest::BinDir;
using sessiontest::ReadFile;
using sessiontest::TempDir;

namespace {

// Drives the built win, printman and sessprobe programs and judges them by exit status, captured
// output and the report file named in PROBE_OUT. A test first creates a Session, which points the
// environment at a fresh temporary directory; children inherit that environment, so it must be set
// before anything starts. run blocks until its command ends, so tests that need a first program to
// stay alive fork and exec win themselves and then poll the report with wait_for. The WinExec
// tests call the function inside the test process instead.
struct Outcome {
    int status;
    std::string err;
};

// Runs a shell command with its standard error captured.
Outcome run(const std::string& cmd, const TempDir& t) {
    // The redirection binds to the last command of cmd: in "cd X && win Y" it captures win's
    // errors, not those of cd. It truncates the file, so err holds the output of this run alone.
    std::string line = cmd + " 2>'" + (t / "stderr") + "'";
    int status = std::system(line.c_str());
    return {sessiontest::ExitStatus(status), ReadFile(t / "stderr")};
}

// A private registry and report file for each test.
struct Session {
    TempDir t;
    Session() {
        setenv("XDG_RUNTIME_DIR", t.path.c_str(), 1);
        setenv("PROBE_OUT", (t / "out").c_str(), 1);
        setenv("PROBE_STOP", (t / "stop").c_str(), 1);
        unsetenv("WIN_SESSION");
    }
    ~Session() {
        unsetenv("PROBE_OUT");
        unsetenv("PROBE_STOP");
    }
    std::string out() const { return ReadFile(t / "out"); }
    // Polls the report up to 1000 times, 10 ms apart, so about ten seconds before giving up with
    // false. The lines argument counts occurrences of text, not line ends. A report that does not
    // exist yet reads as empty, so this may be called before the program has started.
    bool wait_for(const std::string& text, int lines = 1) const {
        for (int i = 0; i < 1000; ++i) {
            std::string o = out();
            size_t n = 0, pos = 0;
            while ((pos = o.find(text, pos)) != std::string::npos) ++n, ++pos;
            if (n >= size_t(lines)) return true;
            usleep(10000);
        }
        return false;
    }
};

// Single quotes keep a directory with blanks in its name as one shell word.
std::string win() { return "'" + BinDir() + "/win'"; }

}  // namespace

TEST(WinCommand, RunsTheWindowsEntryWithTheJoinedCommandLine) {
    Session s;
    // upper case finds the lower-case file; several blanks between arguments become one
    Outcome r = run("cd '" + BinDir() + "' && " + win() + " SESSPROBE.EXE exit    7", s.t);
    EXPECT_EQ(r.status, 7) << r.err;
    // The Windows entry writes this text; the DOS entry would have written a line beginning with
    // "dos argc=" instead.
    EXPECT_NE(s.out().find("win pid="), std::string::npos);
    EXPECT_NE(s.out().find("prev=0 show=1 cmd=[exit 7]"), std::string::npos) << s.out();
}

TEST(WinCommand, UpperCaseNameIsFoundBesideWinAndThroughPath) {
    Session s;
    // Starting from the root directory means SESSPROBE cannot be found in the current directory,
    // only beside win.
    Outcome r = run("cd / && '" + BinDir() + "/WIN' SESSPROBE exit 3", s.t);
    EXPECT_EQ(r.status, 3) << r.err;
    // PATH is set for this one command, and the shell finds WIN through it. The quotes make 'exit
    // 4' a single argument, which must still act as the two words.
    r = run("cd / && PATH='" + BinDir() + "':/usr/bin:/bin WIN SESSPROBE 'exit 4'", s.t);
    EXPECT_EQ(r.status, 4) << r.err;
}

TEST(WinCommand, MissingOrUnstartableProgramIsReported) {
    Session s;
    Outcome r = run(win() + " NO-SUCH-PROGRAM a b", s.t);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("NO-SUCH-PROGRAM: no such program"), std::string::npos) << r.err;

    // The literal is split because E is a hex digit and would otherwise become part of the \x7f
    // escape. Mode 0755 makes the file executable, so the failure comes from starting it, not from
    // finding it.
    sessiontest::WriteFile(s.t / "broken", "\x7f" "ELF garbage", 0755);
    r = run("cd '" + s.t.path + "' && " + win() + " BROKEN", s.t);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;

    r = run(win(), s.t);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
}

// The command's own options and the display settings it refuses before starting anything.
TEST(WinCommand, OptionsAndSettings) {
    Session s;
    struct Case {
        std::string env;       // assignments put before win
        std::string args;      // after win
        int status;
        std::string out, err;  // found in standard output / error ("" : that stream is empty)
        bool started;          // the program ran
    } cases[] = {
        {"", "--help", 0, "usage: win PROGRAM", "", false},
        {"", "-h", 0, "WIN_DISPLAY", "", false},
        {"", "--version", 0, "win (Ostrel) ", "", false},
        {"", "-x sessprobe", 2, "", "unknown option -x", false},
        {"", "--bogus", 2, "", "usage: win PROGRAM", false},
        {"", "-- sessprobe exit 3", 3, "", "", true},
        {"WIN_DISPLAY=x11", "sessprobe exit 0", 2, "", "WIN_DISPLAY=x11 is not a display", false},
        {"WIN_SCREEN=800x", "sessprobe exit 0", 2, "", "WIN_SCREEN=800x is not a screen size", false},
        {"WIN_DISPLAY=HEADLESS WIN_SCREEN=800x600", "sessprobe exit 4", 4, "", "", true},
        {"", "printman --help", 0, "usage: printman", "", false},
    };
    for (const Case& c : cases) {
        std::string label = c.env + " win " + c.args;
        // The report grows from run to run. Without this removal the case that runs "exit 3" would
        // leave a "win pid=" line, and the refused WIN_DISPLAY=x11 case after it would seem to
        // have started the program.
        std::remove((s.t / "out").c_str());
        // env limits the assignments to this run, and with none it simply starts win. Standard
        // output goes to its own file here while run adds the redirection of standard error, so
        // the two streams can be checked apart.
        Outcome r = run("cd '" + BinDir() + "' && env " + c.env + " " + win() + " " + c.args + " >'" + (s.t / "stdout") + "'", s.t);
        std::string out = ReadFile(s.t / "stdout");
        EXPECT_EQ(r.status, c.status) << label << "\n" << r.err;
        if (c.out.empty()) EXPECT_EQ(out, "") << label;
        else EXPECT_NE(out.find(c.out), std::string::npos) << label << "\n" << out;
        if (c.err.empty()) EXPECT_EQ(r.err, "") << label;
        else EXPECT_NE(r.err.find(c.err), std::string::npos) << label << "\n" << r.err;
        EXPECT_EQ(s.out().find("win pid=") != std::string::npos, c.started) << label;
    }
    // the Print Manager's DOS-prompt part answers --help too
    Outcome r = run("'" + BinDir() + "/printman' --help >'" + (s.t / "stdout") + "'", s.t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(s.t / "stdout").find("usage: printman"), std::string::npos);
}

TEST(TwoEntries, PlainShellRunsTheDosEntry) {
    Session s;
    Outcome r = run("'" + BinDir() + "/sessprobe' one two", s.t);
    EXPECT_EQ(r.status, 9);
    // Comparing the whole report also shows that the Windows entry wrote nothing. The count 3 is
    // the program name plus "one" and "two".
    EXPECT_EQ(s.out(), "dos argc=3\n");
}

// SIGKILL gives the first instance no chance to clean up after itself. The reported prev must
// therefore go from 0 to 1 while it lives and back to 0 once it is dead.
TEST(Instances, KilledFirstInstanceLeavesNoLie) {
    Session s;
    pid_t first = fork();
    if (first == 0) {
        execl((BinDir() + "/win").c_str(), "win", "sessprobe", "stay", (char*)nullptr);
        _exit(127);
    }
    // The first instance must have reported before the second one starts; otherwise the second
    // could win the race and see prev=0.
    ASSERT_TRUE(s.wait_for("cmd=[stay]"));
    EXPECT_NE(s.out().find("prev=0"), std::string::npos);
    Outcome r = run(win() + " sessprobe exit 0", s.t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(s.out().find("prev=1 show=1 cmd=[exit 0]"), std::string::npos) << s.out();

    kill(first, SIGKILL);
    // Waiting makes sure the process is really gone and removes its zombie, whose pid would
    // otherwise still exist during the next start.
    waitpid(first, nullptr, 0);
    r = run(win() + " sessprobe exit 5", s.t);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(s.out().find("prev=0 show=1 cmd=[exit 5]"), std::string::npos) << s.out();
}

TEST(Instances, EachWindowsDirectoryIsASessionOfItsOwn) {
    Session s;
    setenv("WINDIR", (s.t / "one").c_str(), 1);
    pid_t first = fork();
    if (first == 0) {
        execl((BinDir() + "/win").c_str(), "win", "sessprobe", "stay", (char*)nullptr);
        _exit(127);
    }
    ASSERT_TRUE(s.wait_for("cmd=[stay]"));
    // The running first program keeps the WINDIR it got at the fork; the change affects later
    // children only. So "exit 0" runs in a directory with no other instance and gives prev=0,
    // while "exit 1" joins the first program's directory and gives prev=1.
    setenv("WINDIR", (s.t / "two").c_str(), 1);
    EXPECT_EQ(run(win() + " sessprobe exit 0", s.t).status, 0);
    setenv("WINDIR", (s.t / "one").c_str(), 1);
    EXPECT_EQ(run(win() + " sessprobe exit 1", s.t).status, 1);
    // The Session destructor does not touch WINDIR, so it is cleared here to keep it from reaching
    // later tests.
    unsetenv("WINDIR");
    EXPECT_NE(s.out().find("prev=0 show=1 cmd=[exit 0]"), std::string::npos) << s.out();
    EXPECT_NE(s.out().find("prev=1 show=1 cmd=[exit 1]"), std::string::npos) << s.out();
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
}

TEST(WinExec, StartsALayerProgramInTheSession) {
    Session s;
    // Empties the event log, so that the single event expected below is the one from this WinExec.
    kernel::TakeEvents();
    UINT h = WinExec("SESSPROBE.EXE exit  2", 7);
    // WinExec reports success with a value above 31; smaller values are error codes.
    EXPECT_GT(h, 31u);
    // The started program writes its report in its own time, so the test has to poll for it.
    ASSERT_TRUE(s.wait_for("cmd=["));
    // the rest of the command line arrives unchanged, with the show command
    EXPECT_NE(s.out().find("show=7 cmd=[exit  2]"), std::string::npos) << s.out();
    auto events = kernel::TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get("type").as_string(), "exec");
    EXPECT_EQ(events[0].get("program").as_string(), "SESSPROBE.EXE");
    EXPECT_EQ(events[0].get("result").as_int(), h);
}

TEST(WinExec, FailuresReturnWindowsCodes) {
    Session s;
    sessiontest::WriteFile(s.t / "notprog", "\x7f" "ELF garbage", 0755);
    struct Case {
        std::string cmdline;
        UINT expect;
    } cases[] = {
        {"nosuchprogram.exe", 2},
        {"", 2},
        {s.t.path + "/nodir/prog.exe", 3},
        {s.t.path + "/NOTPROG", 11},
    };
    // The codes are 2 for a file not found, which also covers the empty command line, 3 for a
    // missing directory and 11 for a bad program format. NOTPROG gets 11 rather than 2 because the
    // lookup ignores case and finds the file notprog.
    for (const Case& c : cases) EXPECT_EQ(WinExec(c.cmdline.c_str(), 1), c.expect) << c.cmdline;
}
