// DOS-style name resolution and the text-mode reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "win/kernel.h"

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ost-files-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string Make(const std::string& rel, const std::string& text = "") {
        std::string p = dir_ + "/" + rel;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    void MkDir(const std::string& rel) { ASSERT_EQ(mkdir((dir_ + "/" + rel).c_str(), 0755), 0); }
    std::string Resolve(const std::string& rel) {
        auto r = kernel::ResolveDosName(dir_ + "/" + rel);
        return r ? r->substr(dir_.size() + 1) : "<none>";
    }
    std::string ReadAll(const std::string& path, int room = 256) {
        TEXTFILE* f = TextOpen(path.c_str(), "r");
        if (!f) return "<cannot open>";
        std::string all;
        std::vector<char> buf(room);
        while (TextGets(buf.data(), room, f)) all += buf.data() + std::string("|");
        EXPECT_FALSE(TextError(f));
        EXPECT_TRUE(TextEof(f));
        TextClose(f);
        return all;
    }
    std::string dir_;
};

TEST_F(Files, DosNames) {
    MkDir("Docs");
    Make("Docs/Report.TXT");
    Make("PDF.DRV");
    Make("pellum.dll");
    Make("Twin.txt");
    Make("TWIN.TXT");
    Make("back\\slash.txt");  // Linux names may hold a backslash
    MkDir("Other");
    Make("Other/Name.txt");
    Make("Other\\Name.txt");
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {
        {"PDF.DRV", "PDF.DRV"},
        {"pdf.drv", "PDF.DRV"},
        {"PELLUM.DLL", "pellum.dll"},
        {"DOCS\\REPORT.txt", "Docs/Report.TXT"},
        {"docs/./report.txt", "Docs/./Report.TXT"},
        {"Twin.txt", "Twin.txt"},      // an exact name wins
        {"twin.txt", "<none>"},        // two entries match with case ignored
        {"missing.txt", "<none>"},
        {"PDF.DRV/inner", "<none>"},   // a file is not a directory
        {"back\\slash.txt", "back\\slash.txt"},  // the name as given exists
        {"Other\\Name.txt", "Other\\Name.txt"},  // ... and wins over the file it would name in DOS
        {"other\\name.txt", "Other/Name.txt"},   // only names that do not exist are resolved
        {"BACK\\SLASH.TXT", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Resolve(c.name), c.expect) << c.name;

    char out[512];
    EXPECT_TRUE(ResolveDosPath((dir_ + "\\docs\\report.txt").c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), dir_ + "/Docs/Report.TXT");
    EXPECT_FALSE(ResolveDosPath((dir_ + "/docs/report.txt").c_str(), out, 8)) << "too small a buffer";

    auto created = kernel::ResolveDosNameForCreate(dir_ + "/DOCS/new.pdf");
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, dir_ + "/Docs/new.pdf");
    EXPECT_EQ(kernel::ResolveDosNameForCreate(dir_ + "/nodir/new.pdf"), std::nullopt);
    EXPECT_EQ(kernel::ResolveDosNameForCreate(dir_ + "/back\\slash.txt"), dir_ + "/back\\slash.txt");

    // The reader opens such a file by its name.
    Make("read\\me.txt", "as given\n");
    EXPECT_EQ(ReadAll(dir_ + "/read\\me.txt"), "as given\n|");
}

TEST_F(Files, ExpandUserPath) {
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    EXPECT_EQ(kernel::ExpandUserPath("~/Printed"), home + "/Printed");
    EXPECT_EQ(kernel::ExpandUserPath("~"), home);
    EXPECT_EQ(kernel::ExpandUserPath("~other/x"), "~other/x");
    EXPECT_EQ(kernel::ExpandUserPath("/abs/~"), "/abs/~");
}

TEST_F(Files, TextMode) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* lines;
    } cases[] = {
        {"CR LF reads as LF", "one\r\ntwo\r\n", "one\n|two\n|"},
        {"a lone CR stays", "a\rb\n\r", "a\rb\n|\r|"},
        {"Ctrl+Z ends the file", "keep\n\x1Agone\n", "keep\n|"},
        {"Ctrl+Z mid-line", "ke\x1Ap", "ke|"},
        {"no final newline", "last", "last|"},
        {"empty file", "", ""},
        {"NUL bytes pass through", std::string("a\0b\n", 4), "a|"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(Make("t.txt", c.bytes)), c.lines) << c.what;
}

TEST_F(Files, LinesLongerThanTheRoomAndCrLfAcrossBlocks) {
    // A CR at the end of one read block and its LF at the start of the next still make one LF.
    std::string text(16383, 'x');
    text += "\r\nend";
    std::string got = ReadAll(Make("big.txt", text), 20000);
    EXPECT_EQ(got, std::string(16383, 'x') + "\n|end|");
    EXPECT_EQ(ReadAll(Make("s.txt", "abcdefg\n"), 4), "abc|def|g\n|");
}

// The text-mode rules applied one byte at a time, then cut into pieces as TextGets cuts them.
std::string ReferencePieces(const std::string& bytes, int room, bool text) {
    std::string chars;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (text && bytes[i] == 26) break;
        if (text && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        chars += bytes[i];
    }
    // The only character of several bytes in these files is C3 A9: a piece that fills its room
    // with a C3 at its end hands that byte on to the next piece, unless it is all the piece holds.
    std::string all;
    for (size_t at = 0; at < chars.size();) {
        std::string piece;
        for (int n = 0; n < room - 1 && at < chars.size(); ++n)
            if ((piece += chars[at++]).back() == '\n') break;
        if (static_cast<int>(piece.size()) == room - 1 && piece.size() > 1 && piece.back() == '\xC3') {
            piece.pop_back();
            --at;
        }
        all += piece + '|';
    }
    return all;
}

TEST_F(Files, TextAndBinaryModeAgreeWithTheByteRules) {
    // Line ends, carriage returns, Ctrl+Z and tabs at every position of a word, around block ends
    // and room limits.
    const char alphabet[] = {'a', 'b', '\r', '\n', '\t', '\xC3', '\xA9', ' '};
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 8; };
    for (int file = 0; file < 300; ++file) {
        size_t length = file < 280 ? next() % 120 : file < 290 ? 16374 + next() % 20 : 16390 + next() % 10;
        std::string bytes;
        for (size_t i = 0; i < length; ++i) bytes += next() % 300 == 0 ? '\x1A' : alphabet[next() % sizeof alphabet];
        if (file >= 290) bytes.replace(16383, 2, "\r\n");  // split by the reader's block end
        std::string path = Make("p.txt", bytes);
        for (int room : {2, 3, 9, 17, 512, 20000}) {
            for (bool text : {true, false}) {
                TEXTFILE* f = TextOpen(path.c_str(), text ? "r" : "rb");
                ASSERT_NE(f, nullptr);
                std::string got;
                std::vector<char> buf(static_cast<size_t>(room));
                while (TextGets(buf.data(), room, f)) got += buf.data() + std::string("|");
                EXPECT_FALSE(TextError(f));
                TextClose(f);
                ASSERT_EQ(got, ReferencePieces(bytes, room, text)) << "file " << file << " room " << room << " text " << text;
            }
        }
    }
}

TEST_F(Files, PiecesOfALongLineEndBetweenCharacters) {
    const std::string copyright = "\xC2\xA9", han = "\xE6\x97\xA5", emoji = "\xF0\x9F\x98\x80";
    struct Case {
        const char* what;
        std::string line;
        std::vector<size_t> pieces;  // bytes of each piece, its line feed counted
    } cases[] = {
        {"two-byte characters", [&] { std::string s; for (int i = 0; i < 300; ++i) s += copyright; return s; }(), {510, 90 + 1}},
        {"three-byte characters", [&] { std::string s; for (int i = 0; i < 200; ++i) s += han; return s; }(), {510, 90 + 1}},
        {"four-byte characters after two bytes", "xy" + [&] { std::string s; for (int i = 0; i < 150; ++i) s += emoji; return s; }(), {510, 92 + 1}},
        {"ASCII is cut at the room", std::string(600, 'w'), {511, 89 + 1}},
        // bytes that cannot start a character are no reason to stop early
        {"stray continuation bytes", std::string(510, 'w') + "\xA9\xA9", {511, 1 + 1}},
        {"a lead byte without its continuation", std::string(509, 'w') + "\xC2" + "w" + "zz", {511, 2 + 1}},
    };
    for (const auto& c : cases) {
        std::string path = Make("long.txt", c.line + "\n");
        TEXTFILE* f = TextOpen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buf[512];
        std::string joined;
        std::vector<size_t> sizes;
        while (TextGets(buf, sizeof buf, f)) {
            sizes.push_back(std::strlen(buf));
            joined += buf;
        }
        TextClose(f);
        EXPECT_EQ(sizes, c.pieces) << c.what;
        EXPECT_EQ(joined, c.line + "\n") << c.what;
    }

    // A character split by the reader's block end and by the room alike: its first byte is the
    // last of one block (16384 bytes), the piece's room ends after its second.
    {
        std::string text = std::string(15873, 'w') + "\n" + std::string(509, 'w') + han + "tail\n";
        TEXTFILE* f = TextOpen(Make("blocks.txt", text).c_str(), "r");
        char buf[512];
        std::vector<std::string> pieces;
        while (TextGets(buf, sizeof buf, f)) pieces.push_back(buf);
        TextClose(f);
        ASSERT_GE(pieces.size(), 2u);
        EXPECT_EQ(pieces[pieces.size() - 2], std::string(509, 'w'));
        EXPECT_EQ(pieces.back(), han + "tail\n");
    }

    // A character that cannot fit a piece at all is not held back for ever.
    std::string path = Make("tiny.txt", han + "\n");
    TEXTFILE* f = TextOpen(path.c_str(), "r");
    char two[3];
    std::string joined;
    while (TextGets(two, sizeof two, f)) joined += two;
    TextClose(f);
    EXPECT_EQ(joined, han + "\n");

    // Windows-1252 has no characters of several bytes: every byte is a character.
    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    path = Make("ansi.txt", std::string(510, 'w') + "\xC2\xA9\n");
    f = TextOpen(path.c_str(), "r");
    char buf[512];
    ASSERT_NE(TextGets(buf, sizeof buf, f), nullptr);
    EXPECT_EQ(std::strlen(buf), 511u);
    TextClose(f);
    kernel::SetAnsiCodePage(kernel::CodePage::Utf8);
}

TEST_F(Files, ReadErrorIsNotEndOfFile) {
    MkDir("folder");
    TEXTFILE* f = TextOpen((dir_ + "/FOLDER").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64];
    EXPECT_EQ(TextGets(buf, sizeof buf, f), nullptr);
    EXPECT_TRUE(TextError(f));
    EXPECT_FALSE(TextEof(f));
    TextClose(f);
    EXPECT_EQ(TextOpen((dir_ + "/none.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(TextOpen(Make("w.txt").c_str(), "w"), nullptr) << "read only";
}

TEST_F(Files, PipesAndDevicesAreNotOpened) {
    // a pipe without a writer would block the open itself; a device may never end
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir_ + "/zero").c_str()), 0);
    for (const char* name : {"/pipe", "/zero"}) EXPECT_EQ(TextOpen((dir_ + name).c_str(), "r"), nullptr) << name;
}

}  // namespace
