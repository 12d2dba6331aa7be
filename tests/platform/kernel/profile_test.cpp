// WIN.INI: the text grammar on odd files, the API's buffer rules, the file and the default profile.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/profile.h"
#include "win/kernel.h"

namespace {

using kernel::profile::FindValue;
using kernel::profile::KeyNames;
using kernel::profile::SetValue;

std::string Value(std::string_view text, const char* s, const char* k) { return FindValue(text, s, k).value_or("<none>"); }

TEST(ProfileText, NamesIgnoreCaseAndValuesAreTrimmed) {
    const char* text =
        "; leading comment\n"
        "[Windows]\n"
        "  Device =  PDF Printer,PDF,PDF:  \n"
        ";device=commented out\n"
        "Beep=yes ; not a comment\n"
        "[intl]\r\n"
        "sDecimal=,\r\n";
    EXPECT_EQ(Value(text, "windows", "DEVICE"), "PDF Printer,PDF,PDF:");
    // A semicolon starts a comment only at the head of a line; further on it belongs to the value.
    EXPECT_EQ(Value(text, "WINDOWS", "beep"), "yes ; not a comment");
    EXPECT_EQ(Value(text, "intl", "sdecimal"), ",");
    // The search stops at the end of its section: device exists under [Windows] but not under
    // [intl].
    EXPECT_EQ(Value(text, "intl", "device"), "<none>");
    EXPECT_EQ(Value(text, "nosuch", "device"), "<none>");
}

TEST(ProfileText, OddFiles) {
    struct Case {
        const char* what;
        std::string text;
        const char* section;
        const char* key;
        const char* expect;
    } cases[] = {
        {"first of duplicate keys", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        {"first of duplicate sections", "[s]\na=1\n[S]\na=2\nb=3\n", "s", "b", "<none>"},
        {"no final newline", "[s]\nk=last", "s", "k", "last"},
        {"empty value", "[s]\nk=\n", "s", "k", ""},
        {"value with =", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"quoted value keeps its blanks", "[s]\nk=\" a b \"\n", "s", "k", " a b "},
        {"quotes inside stay", "[s]\nk=say \"hi\"\n", "s", "k", "say \"hi\""},
        {"a lone quote stays", "[s]\nk=\"\n", "s", "k", "\""},
        {"section without ]", "[s\nk=v\n", "s", "k", "v"},
        {"line without =", "[s]\njunk\nk=v\n", "s", "k", "v"},
        {"key before any section", "k=v\n[s]\n", "s", "k", "<none>"},
        {"overlong line", "[s]\nk=" + std::string(100000, 'x') + "\nm=ok\n", "s", "m", "ok"},
        {"NUL bytes end lines", std::string("[s]\nk=a\0m=b\n", 12), "s", "m", "b"},
        {"binary garbage", "\x01\xFF\xFE[\x80\n\x1A=\x02\n[s]\nk=v\n", "s", "k", "v"},
        {"empty text", "", "s", "k", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.text, c.section, c.key), c.expect) << c.what;
    // The long value comes back whole; the text level has no line limit, and cutting is left to
    // the API's buffer rules.
    EXPECT_EQ(Value("[s]\nk=" + std::string(100000, 'x') + "\n", "s", "k").size(), 100000u);
}

TEST(ProfileText, KeyNamesInFileOrderOnce) {
    const char* text = "[devices]\nB=1\n; c=x\nA=2\nb=3\n\n[other]\nz=1\n";
    // The later b repeats B with case ignored, so it is dropped and the first spelling stays; the
    // commented c is no key.
    EXPECT_EQ(KeyNames(text, "DEVICES"), (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(KeyNames(text, "missing").empty());
    // A damaged file may hold a huge section; listing it stays linear enough to finish.
    std::string big = "[s]\n";
    // Every name occurs twice, as k0 and K0 and so on: 400000 lines, 200000 names. Comparing each
    // name with all earlier ones would take far too long here.
    for (int i = 0; i < 200000; ++i) big += "k" + std::to_string(i) + "=v\nK" + std::to_string(i) + "=dup\n";
    EXPECT_EQ(KeyNames(big, "s").size(), 200000u);
}

TEST(ProfileText, SetValueKeepsCommentsAndOrder) {
    const char* text = "; top\n[a]\nx=1\n; note\ny=2\n\n[b]\nz=3\n";
    // The line is replaced where it stands and takes the caller's spelling of the key, while the
    // section header keeps its own.
    EXPECT_EQ(SetValue(text, "A", "Y", "20"), "; top\n[a]\nx=1\n; note\nY=20\n\n[b]\nz=3\n");
    // A new key goes after the section's last entry and before the blank line that separates it
    // from the next section.
    EXPECT_EQ(SetValue(text, "a", "w", "0"), "; top\n[a]\nx=1\n; note\ny=2\nw=0\n\n[b]\nz=3\n");
    EXPECT_EQ(SetValue(text, "c", "k", "v"), std::string(text) + "\n[c]\nk=v\n");
    // A null value deletes the entry; the comment beside it stays.
    EXPECT_EQ(SetValue(text, "a", "x", nullptr), "; top\n[a]\n; note\ny=2\n\n[b]\nz=3\n");
    // A null key deletes the whole section, with its comment and the blank line after it, but not
    // the comment above its header.
    EXPECT_EQ(SetValue(text, "a", nullptr, nullptr), "; top\n[b]\nz=3\n");
    // The new line takes over the CR LF of the old one, and the unterminated last line is left
    // unterminated.
    EXPECT_EQ(SetValue("[a]\r\nx=1\r\ny=2", "a", "x", "9"), "[a]\r\nx=9\r\ny=2");
    // The last line has no line feed, so one is added first; otherwise the result would read
    // x=1y=2.
    EXPECT_EQ(SetValue("[a]\nx=1", "a", "y", "2"), "[a]\nx=1\ny=2\n");
    EXPECT_EQ(SetValue("", "a", "y", "2"), "[a]\ny=2\n");
}

// Random damaged texts: whatever the text, an entry just written reads back, and the rest of the
// profile still reads as before.
TEST(ProfileText, WriteThenReadOnRandomText) {
    // The NUL piece is built by count, since a "\0" literal would convert to an empty string.
    const std::string pieces[] = {"[", "]", "=", "\n", "\r\n", ";", std::string(1, '\0'), "a", "B", " ", "s", "k", "\xC3\xA9", "\x1A"};
    const char* names[] = {"s", "S", "a", "k"};
    // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int n = rng() % 40;
        for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
        const char* sec = names[rng() % 4];
        const char* key = names[rng() % 4];
        const char* other = names[rng() % 4];
        // No piece contains a v, so this value cannot already be in the random text; reading it
        // back proves that the write was found.
        std::string value = "v" + std::to_string(round);
        std::string edited = SetValue(text, sec, key, value.c_str());
        ASSERT_EQ(Value(edited, sec, key), value) << "text: " << testing::PrintToString(text);
        // Names differing in case are one key, so "S" must not be treated as untouched when "s"
        // was written.
        if (strcasecmp(other, key) != 0) {
            ASSERT_EQ(Value(edited, sec, other), Value(text, sec, other)) << testing::PrintToString(text);
        }
        std::string removed = SetValue(edited, sec, key, nullptr);
        // An older duplicate may come to light after the removal, so the test asks only that the
        // written value is gone.
        ASSERT_NE(Value(removed, sec, key), value) << testing::PrintToString(text);
        // If the key was absent at first, there is no duplicate to uncover, and it must be absent
        // again.
        if (Value(text, sec, key) == "<none>") {
            ASSERT_EQ(Value(removed, sec, key), "<none>") << testing::PrintToString(text);
        }
    }
}

TEST(ProfileText, DefaultProfileNamesEveryPortItUses) {
    auto text = kernel::profile::DefaultProfile();
    EXPECT_EQ(Value(text, "windows", "device"), "PDF Printer,PDF,PDF:");
    EXPECT_EQ(Value(text, "intl", "sDecimal"), ".");
    for (const auto& name : KeyNames(text, "devices")) {
        std::string dev = Value(text, "devices", name.c_str());
        ASSERT_NE(Value(text, "PrinterPorts", name.c_str()), "<none>") << name;
        // An entry reads driver,port: so the part after the first comma is the port. "TTY,TXT:"
        // gives "TXT:", which must be a key in [ports].
        std::string port = dev.substr(dev.find(',') + 1);
        EXPECT_NE(Value(text, "ports", port.c_str()), "<none>") << port;
    }
    EXPECT_EQ(Value(text, "devices", "Generic / Text Only"), "TTY,TXT:");
    EXPECT_EQ(Value(text, "ports", "LPT1:"), "cups");
    // FILE: is listed with an empty value, which is not the same as being absent.
    EXPECT_EQ(Value(text, "ports", "FILE:"), "");
}

// The API over a WIN.INI in a private directory.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ost-profile-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // Must precede the first profile call of a test, or the call would use the user's own
        // WIN.INI.
        setenv("WINDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("WINDIR");
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Binary mode keeps line ends as given; the stream closes with the statement, so the next API
    // call sees the full text.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name, std::ios::binary) << text; }
    std::string Read(const std::string& name) {
        // A file that cannot be opened reads as an empty string, so a missing file shows up in the
        // comparison that follows.
        std::ifstream f(dir_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(ProfileFile, BuiltInProfileWhenThereIsNoFile) {
    char buf[4096];
    EXPECT_EQ(GetProfileString("windows", "device", "", buf, sizeof buf), 20);
    EXPECT_STREQ(buf, "PDF Printer,PDF,PDF:");
    // All key names: each terminated, the list ended by an empty name.
    int n = GetProfileString("devices", nullptr, "", buf, sizeof buf);
    // The length of 64 is needed because of the inner NULs: 12 + 19 + 20 + 13 bytes, each name
    // counted with its terminator.
    std::string expect("PDF Printer\0PostScript Printer\0Generic / Text Only\0CUPS Printer\0", 64);
    ASSERT_EQ(n, static_cast<int>(expect.size()));
    // One byte more than n is compared, to take in the empty name that ends the list and is not
    // counted.
    EXPECT_EQ(std::string(buf, n + 1), expect + '\0');
}

TEST_F(ProfileFile, BufferRules) {
    Write("win.ini", "[intl]\nsDecimal=,\nsLong=abcdefgh\nnum=123x\nneg=-4\n[e]\n");
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    // The file is found DOS-style: win.ini serves for WIN.INI.
    EXPECT_EQ(GetProfileString("intl", "sLong", ".", buf, 4), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], '#');
    EXPECT_EQ(GetProfileString("intl", "missing", "  .  ", buf, 4), 3) << "default keeps leading blanks only";
    EXPECT_STREQ(buf, "  .");
    // A null default acts as an empty string.
    EXPECT_EQ(GetProfileString("intl", "missing", nullptr, buf, 4), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetProfileString("intl", "sDecimal", ".", buf, 0), 0);
    // A cut list ends with two terminators and counts size - 2.
    std::memset(buf, '#', sizeof buf);
    // The room of 12 takes "sDecimal", its NUL and the first letter of "sLong", 10 bytes, then the
    // two terminators.
    EXPECT_EQ(GetProfileString("intl", nullptr, "", buf, 12), 10);
    EXPECT_EQ(std::string(buf, 12), std::string("sDecimal\0s\0\0", 12));
    EXPECT_EQ(buf[12], '#');
    // The default "x" is not used here: it replaces a missing value, not an empty list of keys.
    EXPECT_EQ(GetProfileString("e", nullptr, "x", buf, sizeof buf), 0) << "empty section, empty list";
    EXPECT_EQ(buf[0], 0);
    // Reading stops at the first character that is no digit, so 123x gives 123.
    EXPECT_EQ(GetProfileInt("intl", "num", 7), 123u);
    EXPECT_EQ(GetProfileInt("intl", "neg", 7), 0u);
    // A value that is present but not a number gives 0; the default 7 is kept for a missing key.
    EXPECT_EQ(GetProfileInt("intl", "sDecimal", 7), 0u);
    EXPECT_EQ(GetProfileInt("intl", "missing", 7), 7u);
}

TEST_F(ProfileFile, WriteCreatesFromTheDefaultThenEditsInPlace) {
    ASSERT_TRUE(WriteProfileString("windows", "device", "Generic / Text Only,TTY,TXT:"));
    std::string first = Read("WIN.INI");
    EXPECT_NE(first.find("[PrinterPorts]"), std::string::npos) << "created from the built-in profile";
    char buf[128];
    GetProfileString("windows", "device", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "Generic / Text Only,TTY,TXT:");
    // An entry the write did not touch still has its built-in value, now read from the new file.
    GetProfileString("intl", "sDecimal", "", buf, sizeof buf);
    EXPECT_STREQ(buf, ".");

    // Replaces the file behind the API's back; the writes that follow must start from this text,
    // not from what was read earlier.
    Write("WIN.INI", "; mine\n[windows]\ndevice=X,Y,Z:\n");
    ASSERT_TRUE(WriteProfileString("Windows", "Device", "A,B,C:"));
    ASSERT_TRUE(WriteProfileString("ports", "COM1:", "cups:laser"));
    EXPECT_EQ(Read("WIN.INI"), "; mine\n[windows]\nDevice=A,B,C:\n\n[ports]\nCOM1:=cups:laser\n");
    // A line feed in a key or value would split the entry into two lines, so such writes are
    // refused.
    EXPECT_FALSE(WriteProfileString("ports", "bad\nkey", "v"));
    EXPECT_FALSE(WriteProfileString("ports", "k", "two\nlines"));
    // Names that begin with a dot are not counted, which leaves out the directory's own two
    // entries; WIN.INI is the one expected.
    int entries = 0;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1) << "no temporary file left behind";
}

TEST_F(ProfileFile, DefaultDirectoryFollowsXdg) {
    unsetenv("WINDIR");
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied, because the pointer from getenv may no longer be valid after the setenv below.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    char buf[512];
    GetWindowsDirectory(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), dir_ + "/ostrel");
    // The test does not create the subfolder itself, so the layer has to have done so for the
    // write to succeed.
    ASSERT_TRUE(WriteProfileString("intl", "sDecimal", ","));
    EXPECT_NE(Read("ostrel/WIN.INI").find("sDecimal=,"), std::string::npos);
    // A variable that was unset is unset again, not left behind as an empty string.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ProfileFile, AByteOrderMarkIsNotPartOfTheFirstSection) {
    const std::string bom = "\xEF\xBB\xBF";
    Write("WIN.INI", bom + "[windows]\r\ndevice=Mine,PDF,PDF:\r\n[intl]\r\nsDecimal=,\r\n");
    char buf[128];
    // With the mark taken as text, the first line would not begin with [ and the section would be
    // missed.
    EXPECT_EQ(GetProfileString("windows", "device", "", buf, sizeof buf), 13);
    EXPECT_STREQ(buf, "Mine,PDF,PDF:");
    int n = GetProfileString(nullptr, nullptr, "", buf, sizeof buf);
    // A null section lists the section names: 8 bytes for "windows" and 5 for "intl", terminators
    // included, and no trace of the mark.
    EXPECT_EQ(std::string(buf, n), std::string("windows\0intl\0", 13));
    // a writer keeps the mark, once, and the file reads the same
    ASSERT_TRUE(WriteProfileString("windows", "device", "Other,TTY,TXT:"));
    EXPECT_EQ(Read("WIN.INI"), bom + "[windows]\r\ndevice=Other,TTY,TXT:\r\n[intl]\r\nsDecimal=,\r\n");
    GetProfileString("intl", "sDecimal", "", buf, sizeof buf);
    EXPECT_STREQ(buf, ",");
}

// The reasons told since the last look.
std::vector<std::string> Told() {
    std::vector<std::string> out;
    // TakeEvents empties the log, so events of other types are dropped here as well.
    for (auto& e : kernel::TakeEvents())
        if (e.get("type").as_string() == "profile") out.push_back(e.get("text").as_string());
    return out;
}

TEST_F(ProfileFile, AWinIniThatIsNotAPlainFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* what;
        const char* kind;  // in the reason told
        void (*make)(const std::string& path);
    } cases[] = {
        {"a FIFO", "a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a FIFO", "a FIFO",
         [](const std::string& p) {
             ASSERT_EQ(mkfifo((p + ".fifo").c_str(), 0600), 0);
             ASSERT_EQ(symlink((p + ".fifo").c_str(), p.c_str()), 0);
         }},
        {"a link to /dev/zero", "a device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
        {"a directory", "a directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"a file of 2 MB", "larger than 1 MB",
         [](const std::string& p) {
             // The file starts with a valid printer entry, so a reader that took just the
             // beginning would return Big instead of the default. The filler is 2 << 20, or
             // 2097152 bytes.
             std::ofstream f(p, std::ios::binary);
             f << "[windows]\ndevice=Big,PDF,PDF:\n" << std::string(2 << 20, ';');
         }},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own Windows directory, so neither the odd file nor a reason already
        // told for it carries over to the next.
        std::string windir = dir_ + "/" + std::to_string(k++);
        ASSERT_EQ(mkdir(windir.c_str(), 0700), 0);
        setenv("WINDIR", windir.c_str(), 1);
        std::string path = windir + "/WIN.INI";
        c.make(path);
        struct stat before, after;
        // lstat describes the link itself; stat would follow it, and a link replaced by a plain
        // file could go unnoticed.
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        // Discards earlier reasons, so that the count below starts from nothing.
        Told();
        char buf[128];
        // neither the file nor the built-in profile: no printer at all
        EXPECT_EQ(GetProfileString("windows", "device", "none", buf, sizeof buf), 4);
        EXPECT_STREQ(buf, "none");
        EXPECT_EQ(GetProfileString("devices", nullptr, "", buf, sizeof buf), 0);
        // The write fails as well, since it would have to replace a file whose contents were not
        // read.
        EXPECT_FALSE(WriteProfileString("intl", "sDecimal", ","));
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        auto told = Told();
        // Two reads and one write were refused for the same path, but the log holds a single
        // reason.
        ASSERT_EQ(told.size(), 1u) << "told once";
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.kind), std::string::npos) << told[0];
    }
}

// Every writer of WIN.INI goes through WriteProfileString; several at once must lose nothing.
TEST_F(ProfileFile, WritersAtTheSameTimeLoseNothing) {
    constexpr int kWriters = 3, kKeys = 200;
    Write("WIN.INI", "[windows]\ndevice=PDF Printer,PDF,PDF:\n");
    // The pipe is a starting gate: nothing is ever written to it, and the children wait for its
    // end of file.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; w++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child inherits the write end too; left open, it would keep the child's own read
            // from ever seeing the end.
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0) _exit(3);  // all start when the pipe closes
            int failed = 0;
            for (int i = 0; i < kKeys; i++) {
                // The key carries writer and index, as in w1k7, so no two writes create the same
                // entry and each lost one lowers the count.
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                // every writer also rewrites one key that all of them share
                failed += !WriteProfileString(i % 2 ? "shared" : ("own" + std::to_string(w)).c_str(), key.c_str(), "v");
                failed += !WriteProfileString("windows", "last", key.c_str());
            }
            // _exit ends the child here; returning would run the fixture's TearDown in it and
            // delete the directory while others still write.
            _exit(failed ? 1 : 0);
        }
        writers.push_back(pid);
    }
    close(go[0]);
    // Closing the parent's write end opens the gate, once the children have closed their copies.
    close(go[1]);
    for (pid_t pid : writers) {
        // Should waitpid fail, -1 stays in place and does not count as a normal exit, so the check
        // below fails.
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    std::string text = Read("WIN.INI");
    size_t keys = KeyNames(text, "shared").size();
    // Odd indexes went to [shared], 3 * 100 keys, and even ones to each writer's own section, 100
    // apiece: 600 in all, which is kWriters * kKeys.
    for (int w = 0; w < kWriters; w++) keys += KeyNames(text, "own" + std::to_string(w)).size();
    EXPECT_EQ(keys, static_cast<size_t>(kWriters * kKeys));
    // The writers kept changing another key of this section, so the entry from before the fork
    // must have survived each rewrite.
    EXPECT_EQ(Value(text, "windows", "device"), "PDF Printer,PDF,PDF:");
}

}  // namespace
