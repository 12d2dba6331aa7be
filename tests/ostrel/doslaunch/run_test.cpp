// The launcher started as a program: banners, exit statuses, and what reaches WIN.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel/doslaunch/launcher.h"

namespace fs = std::filesystem;

namespace {

// Starts the launcher as a child process in a fresh temporary folder and checks its exit status,
// its two output streams and the arguments that reach WIN. FakeWin puts a script named WIN into
// the folder's bin, which heads the child's PATH, so FakeWin has to come before Run. RunProgram
// spawns the child, waits for it and returns a Result, while the script leaves its arguments in
// the file argv for the test to read.
struct Result {
    std::string out, err;
    int status = -1;
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the X characters, so this has to be a
        // writable array.
        char tmpl[] = "/tmp/doslaunch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directory(dir_ / "bin");
        probe_ = fs::path(OST_PROBE);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A WIN that records its arguments, one per line, and ends with `status`.
    void FakeWin(int status)
    {
        fs::path win = dir_ / "bin" / "WIN";
        // The stream is a temporary, closed at the end of this statement, so the script is
        // completely written before anything runs it. The quoted "$@" keeps an argument with a
        // blank on one line.
        std::ofstream(win) << "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir_ / "argv").string()
                           << "\"\nexit " << status << "\n";
        fs::permissions(win, fs::perms::owner_all);
    }

    Result Run(std::vector<std::string> args, std::vector<std::string> extraEnv = {})
    {
        return RunProgram(probe_, std::move(args), std::move(extraEnv));
    }

    Result RunProgram(const fs::path& program, std::vector<std::string> args, std::vector<std::string> extraEnv = {})
    {
        // This list is the child's whole environment; nothing of the test's own is inherited.
        std::vector<std::string> env = {"PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        args.insert(args.begin(), program.string());
        std::vector<char*> argv, envp;
        // The loops go by reference because argv and envp point into the strings themselves; args
        // and env must not change from here until the spawn.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // O_TRUNC matters when one test runs the launcher twice: the second result must not
        // contain the first one's output.
        posix_spawn_file_actions_addopen(&fa, 1, (dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, (dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string cwd = fs::current_path();
        fs::current_path(dir_);  // anything a shell might run would land here
        pid_t pid;
        // posix_spawn does no PATH search, and the child starts in dir_, so a relative program
        // path would be looked up there.
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        fs::current_path(cwd);
        posix_spawn_file_actions_destroy(&fa);
        EXPECT_EQ(rc, 0);
        Result r;
        int st = 0;
        waitpid(pid, &st, 0);
        // A child ended by a signal has no exit status and gives -1, which no real exit status
        // equals.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = ReadAll(dir_ / "out");
        r.err = ReadAll(dir_ / "err");
        return r;
    }

    static std::string Upper(std::string s)
    {
        for (auto& c : s)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return s;
    }

    static std::string Banners(bool closing, const std::string& name = "AbcDEF.")
    {
        std::string notice = szNotice;
        std::string s = "\n\nLoading MS Windows and Corvane's " + name + "\n" + notice + " \n\n";
        if (closing)
            s += "\n\nThank you for using Corvane's " + name + "\n" + notice + " \n\n";
        return s;
    }

    fs::path dir_, probe_;
};

TEST_F(Launcher, RunsWinWithItselfAndItsArgumentsBetweenTheBanners)
{
    FakeWin(0);
    Result r = Run({"report.txt", "Two"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Banners(true));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadAll(dir_ / "argv"), Upper(fs::canonical(probe_).string()) + "\nREPORT.TXT\nTWO\n");
}

TEST_F(Launcher, FailingWinEndsWith253AfterTheLoadingBanner)
{
    FakeWin(3);
    Result r = Run({"report.txt"});
    // WIN's own status 3 is not passed on; a failing WIN gives 253 and no closing banner.
    EXPECT_EQ(r.status, 253);
    EXPECT_EQ(r.out, Banners(false));
    EXPECT_EQ(r.err, "Error - error code 253. Terminating\n");

    fs::remove(dir_ / "bin" / "WIN");  // and no WIN to be found at all, only a folder of that name
    // A folder normally has its execute bits set, so a search that tested only those would take it
    // for a program.
    fs::create_directory(dir_ / "bin" / "WIN");
    r = Run({"report.txt"});
    EXPECT_EQ(r.status, 253);
    EXPECT_EQ(r.out, Banners(false));
    EXPECT_EQ(r.err, "Error - error code 253. Terminating\n");
}

TEST_F(Launcher, NoMemoryForTheCommandEndsWith254AndPrintsNothingElse)
{
    FakeWin(0);
    Result r = Run({"report.txt"}, {std::string(DOSLAUNCH_FAILALLOC) + "=1"});
    EXPECT_EQ(r.status, 254);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error - error code 254. Terminating\n");
    // FakeWin installed a working WIN, so the absent record shows that it was not started.
    EXPECT_FALSE(fs::exists(dir_ / "argv"));
}

TEST_F(Launcher, ShellCharactersInAFileNameReachWinAsText)
{
    FakeWin(0);
    // Each piece would create a file if a shell ran the command.
    std::string name = "a;>MARK1;$(>MARK2)`>MARK3`|tee>MARK4&\"q\"'s'\\.txt";
    Result r = Run({name, "b c"});
    EXPECT_EQ(r.status, 0);
    // A blank inside an argument separates words, as it does in the command text.
    EXPECT_EQ(ReadAll(dir_ / "argv"),
              Upper(fs::canonical(probe_).string()) + "\n" + Upper(name) + "\nB\nC\n");
    // The marker names are already in capitals, so they would be the same whether a shell saw the
    // text before or after the case change.
    for (auto f : {"MARK1", "MARK2", "MARK3", "MARK4"})
        EXPECT_FALSE(fs::exists(dir_ / f)) << f;
}

TEST_F(Launcher, TheProgramStartedFromAPlainShellRunsItsLauncher)
{
    FakeWin(0);
    Result r = RunProgram(OST_OSTREL, {"report.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Banners(true, "OstREL"));
    EXPECT_EQ(ReadAll(dir_ / "argv"), Upper(fs::canonical(OST_OSTREL).string()) + "\nREPORT.TXT\n");
}

}  // namespace
