// DOS-style program lookup: case ignored, ".exe" optional, ambiguity and non-programs refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>

#include "platform/session/programpath.h"
#include "tests/platform/session/testutil.h"

using session::FindProgram;
using sessiontest::TempDir;

namespace {
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

TEST(ProgramPath, FindsProgramsTheWayDosNamesThem) {
    TempDir t;
    mkdir((t / "bin").c_str(), 0755);
    mkdir((t / "sys").c_str(), 0755);
    sessiontest::WriteFile(t / "bin/ostrel", "#!/bin/sh\n", 0755);
    sessiontest::WriteFile(t / "sys/control", "#!/bin/sh\n", 0755);
    sessiontest::WriteFile(t / "sys/printman.exe", "#!/bin/sh\n", 0755);
    sessiontest::WriteFile(t / "bin/notes.txt", "text", 0644);
    sessiontest::WriteFile(t / "bin/Twin", "", 0755);
    sessiontest::WriteFile(t / "bin/twin", "", 0755);
    mkdir((t / "bin/Viewer").c_str(), 0755);
    sessiontest::WriteFile(t / "bin/viewer.exe", "", 0755);
    sessiontest::WriteFile(t / "bin/tool", "", 0755);
    sessiontest::WriteFile(t / "bin/TOOL.EXE", "", 0755);
    sessiontest::WriteFile(t / "bin/Dup.exe", "", 0755);
    sessiontest::WriteFile(t / "bin/DUP.EXE", "", 0755);
    std::vector<std::string> dirs{t / "bin", t / "sys"};

    struct Case {
        std::string name;
        std::string expect;  // "" = not found
    } cases[] = {
        {"ostrel", t / "bin/ostrel"},
        {"OSTREL", t / "bin/ostrel"},
        {"OSTREL.EXE", t / "bin/ostrel"},
        {"control.exe", t / "sys/control"},
        {"PRINTMAN", t / "sys/printman.exe"},
        {"printman.exe", t / "sys/printman.exe"},
        {"notes.txt", ""},     // not executable
        {"TWIN", ""},          // two names differ only in case
        {"twin", t / "bin/twin"},  // the exact name wins
        {"missing", ""},
        {"VIEWER", t / "bin/viewer.exe"},  // the name without .exe is a folder there
        {"Tool", t / "bin/tool"},          // the name as given comes before its .exe spelling
        {"dup", ""},                       // its .exe spelling differs only in case
        {t.path + "/BIN/OSTREL.EXE", t / "bin/ostrel"},
        {t.path + "\\SYS\\CONTROL", t / "sys/control"},
        {t.path + "/NOPE/OSTREL", ""},
        {upper(t.path + "/bin/ostrel.exe"), t / "bin/ostrel"},  // as the DOS launcher passes it
    };
    for (const Case& c : cases) {
        auto found = FindProgram(c.name, dirs);
        EXPECT_EQ(found.value_or(""), c.expect) << c.name;
    }
}

TEST(ProgramPath, DirectoriesAreSearchedInOrder) {
    TempDir t;
    mkdir((t / "a").c_str(), 0755);
    mkdir((t / "b").c_str(), 0755);
    sessiontest::WriteFile(t / "a/prog", "", 0755);
    sessiontest::WriteFile(t / "b/prog", "", 0755);
    EXPECT_EQ(FindProgram("PROG", {t / "b", t / "a"}).value_or(""), t / "b/prog");
    EXPECT_EQ(FindProgram("PROG", {t / "missing", t / "a"}).value_or(""), t / "a/prog");
}
