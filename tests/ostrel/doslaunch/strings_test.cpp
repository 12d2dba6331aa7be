// The launcher's command text and display name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ostrel/doslaunch/launcher.h"

namespace {

std::string Command(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    char* command = MAKECOMMAND((int)argv.size(), argv.data());
    std::string s = command ? command : "(null)";
    free(command);
    return s;
}

std::string Name(std::string path)
{
    DISPLAYNAME(path.data());
    return path.c_str();
}

TEST(LauncherStrings, Command)
{
    struct Case {
        std::vector<std::string> args;
        const char* want;
    } cases[] = {
        {{"C:\\UTIL\\ABCDEF.EXE", "report.txt"}, "WIN C:\\UTIL\\ABCDEF.EXE REPORT.TXT"},
        {{"C:\\UTIL\\ABCDEF.EXE"}, "WIN C:\\UTIL\\ABCDEF.EXE"},  // no trailing blank
        {{"/usr/bin/ostrel", "a.txt", "b.txt"}, "WIN /USR/BIN/OSTREL A.TXT B.TXT"},
        {{"x", "Mixed-Case_1.Txt"}, "WIN X MIXED-CASE_1.TXT"},
        {{"x", "\xe9t\xe9.txt"}, "WIN X \xe9T\xe9.TXT"},  // only a to z change case
        {{"x", "a;b", "$(c)"}, "WIN X A;B $(C)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Command(c.args), c.want);
}

TEST(LauncherStrings, CommandBufferIsExactlySizedAndTerminated)
{
    char* b = BLANKBUFFER(6);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b, 6), std::string("     \0", 6));
    char* p = APPENDWORD(b, "ab", 2);
    EXPECT_EQ(p, b + 3);
    p = APPENDWORD(p, "cd", 2);
    EXPECT_EQ(p, b + 6);
    EXPECT_STREQ(b, "ab cd");
    free(b);
}

TEST(LauncherStrings, DisplayName)
{
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"C:\\UTIL\\ABCDEF.EXE", "AbcDEF."},
        {"c:\\util\\abcdef.exe", "AbcDEF."},
        {"/work/build/bin/ostrel", "OstREL"},  // either separator, no full stop
        {"ABCDEF.EXE", "AbcDEF."},             // no directory at all
        {"C:\\DIR.X\\NAME", "NamE"},           // the full stop of a directory does not count
        {"mixed/dir\\Tool.Exe", "TooL."},
        {"A.B.C", "A."},
        {"AB", "Ab"},
        {"A", "A"},
        {"C:\\", ""},
        {"X\xc1\xdaZ.EXE", "XazZ."},      // high bit cleared on the second and third characters
        {"X\xb1\xc1Z", "X1aZ"},
        {"\xc1\xc1\xc1\xc1", "\xc1" "aa\xc1"},  // not on the first nor the fourth
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(c.path), c.want) << c.path;
}

TEST(LauncherStrings, NoticeIsOneFixedTextOf171Characters)
{
    std::string notice = szNotice;
    EXPECT_EQ(notice.size(), 171u);
    for (char c : {'\n', '\r', '\t'})
        EXPECT_NE(notice.find(c), std::string::npos) << int(c);
}

}  // namespace
