// The resource compiler run as the build runs it: good output compiles elsewhere, bad scripts fail
// with the file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test gets its own scratch directory, writes a script into it, runs the compiler at
// OST_RC_PATH through a shell and judges the run by an Outcome, the exit status with everything
// printed. Scripts go through Compile, which names out.cpp in the same directory as the target, so
// OutputExists and the last test know where to look. Tables of cases pair a broken script or image
// with the fragments its message must hold. Status 1 stands for a rejected script, 0 for success
// and 2 for a run without arguments.
struct Outcome {
    int status;
    std::string output;
};

class Compiler : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ost-rc-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    Outcome Compile(const std::string& script, const std::string& name = "bad.rc") {
        // The temporary stream closes at the end of this statement, so the script is flushed to
        // disk before the compiler opens it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << script;
        // Joining stderr to the pipe puts diagnostics into the output whichever stream carries
        // them.
        std::string cmd = std::string("'") + OST_RC_PATH + "' '" + dir_ + "/" + name + "' -o '" + dir_ + "/out.cpp' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int st = pclose(p);
        // A process ended by a signal has no exit code; -1 stands for that and matches no status
        // the tests expect.
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
    }
    bool OutputExists() { return std::ifstream(dir_ + "/out.cpp").good(); }
    std::string dir_;
};

TEST_F(Compiler, ErrorsNameFileAndLine) {
    struct Case {
        const char* script;
        const char* where;
        const char* says;
    } cases[] = {
        {"A DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", "bad.rc:2:", "unknown name 'WS_NOSUCH'"},
        {"STRINGTABLE\nBEGIN\n1, \"one\"\n1, \"again\"\nEND\n", "bad.rc:4:", "duplicate string id 1"},
        {"STRINGTABLE\nBEGIN\n1, \"open\n\nEND\n", "bad.rc:3:", "unterminated string"},
        {"STRINGTABLE\nBEGIN\n1, \"x\"\n", "bad.rc:4:", "STRINGTABLE has no END"},
        {"A DIALOG 0, 0, 10\nBEGIN\nEND\n", "bad.rc:2:", "expected ','"},
        {"A DIALOG 0,0,1,1\nBEGIN\n  CONTROL \"x\", 1, \"button\", 0, 1, 2, 3\nEND\n", "bad.rc:4:", "expected ','"},
        {"A DIALOG 0,0,1,1\nBEGIN\n  WIDGET \"x\", 1, 1, 2, 3, 4\nEND\n", "bad.rc:3:", "expected a control"},
        {"\n\nA MENU\n", "bad.rc:3:", "unknown resource type 'MENU'"},
        {"A ICON \"missing.ico\"\n", "bad.rc:1:", "cannot read 'missing.ico'"},
        {"A BITMAP \"bad.rc\"\n", "bad.rc:1:", "neither a .bmp nor an .ico"},
        {"A DIALOG 0, 0, 99999, 1\nBEGIN\nEND\n", "bad.rc:1:", "out of range"},
        {"A DIALOG 0,0,1,1\nBEGIN\nEND\na dialog 0,0,1,1\nBEGIN\nEND\n", "bad.rc:4:", "duplicate resource 'a'"},
        {"/* never closed\n", "bad.rc:1:", "unterminated comment"},
        {"A DIALOG 0,0,1,1 @\n", "bad.rc:1:", "unexpected character '@'"},
    };
    for (const auto& c : cases) {
        Outcome r = Compile(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.output.find(c.where), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // The cases share one directory, so an out.cpp left by an earlier case would show up here
        // as well.
        EXPECT_FALSE(OutputExists()) << "no output after an error";
    }
}

TEST_F(Compiler, BrokenImages) {
    struct Case {
        // A std::string with an explicit length keeps the zero bytes of the last case; made from
        // the bare literal it would end after "BM".
        std::string bytes;
        const char* says;
    } cases[] = {
        {"BM short", "cut short"},
        {"not a bitmap at all", "not a .bmp file"},
        {std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x0C\0\0\0", 18), "OS/2"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir_ + "/img.bmp", std::ios::binary) << c.bytes;
        Outcome r = Compile("\n  Pic BITMAP \"img.bmp\"\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("bad.rc:2: 'img.bmp': "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // The length is needed again: the literal begins with a zero byte and would otherwise write an
    // empty file.
    std::ofstream(dir_ + "/img.ico", std::ios::binary) << std::string("\0\0\1\0\0\0", 6);
    Outcome r = Compile("I ICON \"img.ico\"\n");
    EXPECT_NE(r.output.find("holds no image"), std::string::npos) << r.output;
}

TEST_F(Compiler, EmptyScriptAndUsage) {
    Outcome r = Compile("// nothing\n", "empty.rc");
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream f(dir_ + "/out.cpp");
    std::stringstream s;
    s << f.rdbuf();
    // A script without resources still has to produce a source file, one whose directory ends in a
    // null pointer.
    EXPECT_NE(s.str().find("ost_res_directory = {1u, 0u, nullptr}"), std::string::npos) << s.str();
    std::string cmd = std::string("'") + OST_RC_PATH + "' 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(system(cmd.c_str())), 2);
}

}  // namespace
