// String services and wsprintf in both ANSI code pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/codepage.h"
#include "win/kernel.h"

namespace {

// Runs the string calls, the code page conversions and wsprintf over fixed inputs and compares the
// exact bytes, with non-ASCII text written as hex escapes. The code page set through
// SetAnsiCodePage outlives the call and decides how later calls split bytes into characters, so
// the fixture puts UTF-8 back around each test. A test that switches to Windows-1252 stays there
// until it switches again or ends, so the order of its lines matters.
class Strings : public ::testing::Test {
protected:
    void SetUp() override { kernel::SetAnsiCodePage(kernel::CodePage::Utf8); }
    void TearDown() override { kernel::SetAnsiCodePage(kernel::CodePage::Utf8); }
};

TEST_F(Strings, CopyCatLength) {
    char buf[16];
    EXPECT_EQ(lstrcpy(buf, "abc"), buf);
    EXPECT_STREQ(lstrcat(buf, "de"), "abcde");
    EXPECT_EQ(lstrlen(buf), 5);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcpy(buf, nullptr), nullptr);
    std::memset(buf, 'x', sizeof buf);
    lstrcpyn(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x') << "no byte past the count";
    // A cut never leaves half a UTF-8 character ("é" is two bytes).
    lstrcpyn(buf, "ab\xC3\xA9z", 4);
    // Of the three bytes that fit, the third is only the first half of é, so it is dropped too.
    EXPECT_STREQ(buf, "ab");
    lstrcpyn(buf, "abc", 0);
    EXPECT_EQ(buf[0], 'a') << "size 0 writes nothing";
}

TEST_F(Strings, Compare) {
    struct Case {
        const char* a;
        const char* b;
        // Expected signs. Letters are ordered before case is looked at, and lower case comes first
        // on a tie: "a" sorts before "B", though its byte value 97 is above 66, and "abc" before
        // "ABC". A plain byte comparison would fail these rows.
        int cmp, cmpi;
    } cases[] = {
        {"abc", "abc", 0, 0},   {"abc", "ABC", -1, 0},  {"ABC", "abc", 1, 0},     {"a", "B", -1, -1},
        {"B", "a", 1, 1},       {"ab", "abc", -1, -1},  {"", "a", -1, -1},        {"LPT1:", "lpt1:", 1, 0},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", -1, 0},  // é/É fold together
    };
    for (const auto& c : cases) {
        int r = lstrcmp(c.a, c.b), ri = lstrcmpi(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.cmp) << c.a << " vs " << c.b;
        EXPECT_EQ((ri > 0) - (ri < 0), c.cmpi) << c.a << " vs " << c.b;
    }
}

TEST_F(Strings, AnsiNextStepsWholeCharacters) {
    const char* s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz";  // a é € 😀 invalid-byte z
    std::vector<int> steps;
    for (const char* p = s; *p; p = AnsiNext(p)) steps.push_back(static_cast<int>(AnsiNext(p) - p));
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 1, 1}));
    const char* end = s + std::strlen(s);
    // Standing still on the terminator is what keeps a stepping loop inside the string.
    EXPECT_EQ(AnsiNext(end), end);
    // Offset 3 is where € starts; the step back must skip the second byte of é and land on its
    // first, offset 1.
    EXPECT_EQ(AnsiPrev(s, s + 3), s + 1);
    EXPECT_EQ(AnsiPrev(s, s + 6), s + 3);
    EXPECT_EQ(AnsiPrev(s, s), s);
    // A truncated sequence at the end counts byte by byte, never past the terminator.
    const char cut[] = "\xE2\x82";
    EXPECT_EQ(AnsiNext(cut), cut + 1);

    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    EXPECT_EQ(AnsiNext(s + 1), s + 2);
}

TEST_F(Strings, LowerUpper) {
    // The literals are split before D and d because a hex escape takes in every hex digit that
    // follows: \x93D would be one escape.
    char s[] = "Hello \xC3\x89t\xC3\xA9 \xC5\x81\xC3\x93""D\xC5\xB9 \xD0\x96";  // "Hello Été ŁÓDŹ Ж"
    EXPECT_STREQ(AnsiLower(s), "hello \xC3\xA9t\xC3\xA9 \xC5\x82\xC3\xB3""d\xC5\xBA \xD0\xB6");
    EXPECT_STREQ(AnsiUpper(s), "HELLO \xC3\x89T\xC3\x89 \xC5\x81\xC3\x93""D\xC5\xB9 \xD0\x96");
    // A value below 0x10000 is a single character.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
    // The value itself is the character, and the result comes back the same way; treating it as an
    // address would crash.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{'Q'}))), uintptr_t{'q'});

    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    char w[] = "\xC9t\xE9 \x8A";  // "Été Š" in Windows-1252
    EXPECT_STREQ(AnsiLower(w), "\xE9t\xE9 \x9A");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{0xE9}))), uintptr_t{0xC9});
}

TEST_F(Strings, DecodeForTextOutput) {
    EXPECT_EQ(kernel::DecodeAnsi("a\xC3\xA9\xE2\x82\xAC"), U"a\u00E9\u20AC");
    // An invalid UTF-8 byte reads as its Windows-1252 character.
    EXPECT_EQ(kernel::DecodeAnsi("\xE9t\x80"), U"\u00E9t\u20AC");
    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    EXPECT_EQ(kernel::DecodeAnsi("\xC3\xA9\x80"), U"\u00C3\u00A9\u20AC");
    // € has the code 0x80 in Windows-1252; the other character has none and turns into '?'.
    EXPECT_EQ(kernel::EncodeAnsi(U"\u20AC\u4E2D"), "\x80?");
}

TEST_F(Strings, TextLeavesAsValidUtf8) {
    struct Case {
        kernel::CodePage cp;
        std::string text, utf8;
    } cases[] = {
        {kernel::CodePage::Utf8, "plain a\\b.txt", "plain a\\b.txt"},
        {kernel::CodePage::Utf8, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        // bytes that start no valid sequence: lone, cut short, overlong, a surrogate, past U+10FFFF
        {kernel::CodePage::Utf8, "caf\xE9.txt", "caf\\xE9.txt"},
        {kernel::CodePage::Utf8, "a\xE2\x82", "a\\xE2\\x82"},
        {kernel::CodePage::Utf8, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF",
         "\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80\\xFF"},
        {kernel::CodePage::Windows1252, "caf\xE9 \x80\x81 \xFF", "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81 \xC3\xBF"},
    };
    for (const Case& c : cases) {
        kernel::SetAnsiCodePage(c.cp);
        // An invalid byte comes out as visible escape text, four characters such as \xE9, where
        // DecodeAnsi would read it as a Windows-1252 character. A real backslash is not doubled,
        // so the escapes cannot be told from text that already looks like them.
        EXPECT_EQ(kernel::AnsiToUtf8(c.text), c.utf8) << c.text;
    }
}

TEST_F(Strings, CharacterCountsAgreeWithDecoding) {
    // ASCII runs long enough to be taken eight bytes at a time, next to characters of every length,
    // truncated sequences and invalid bytes.
    const std::string texts[] = {"",
                                 "a",
                                 "0123456789abcdef",
                                 "0123456\xC3\xA9xyz",
                                 "abcdefgh\xE2\x82\xAC",
                                 "\xF0\x9F\x98\x80" "12345678",
                                 "abcdefg\xE2\x82",
                                 "\xFF\xFE" "abcdefghij",
                                 "abcdefgh\x80" "abcdefgh\x7F\x01"};
    for (auto cp : {kernel::CodePage::Utf8, kernel::CodePage::Windows1252}) {
        kernel::SetAnsiCodePage(cp);
        for (const std::string& t : texts) {
            std::u32string decoded;
            size_t steps = 0;
            for (size_t i = 0; i < t.size(); ++steps) {
                size_t n = 0;
                // DecodeChar must report at least one byte even for a broken sequence, or i would
                // stop advancing and the loop would never end.
                decoded += kernel::DecodeChar(std::string_view(t).substr(i), &n);
                EXPECT_EQ(n, kernel::CharLength(std::string_view(t).substr(i))) << t;
                i += n;
            }
            // CountChars and DecodeAnsi take the whole text at once; they must agree with the
            // single steps wherever a run of ASCII ends.
            EXPECT_EQ(kernel::CountChars(t), steps) << t;
            EXPECT_EQ(kernel::DecodeAnsi(t), decoded) << t;
        }
    }
    kernel::SetAnsiCodePage(kernel::CodePage::Utf8);
    EXPECT_EQ(kernel::CountChars("abcdefgh\xE2\x82\xAC" "x"), 10u);
    EXPECT_EQ(kernel::DecodeAnsi("abcdefgh\xC3\xA9"), U"abcdefgh\u00E9");
    kernel::SetAnsiCodePage(kernel::CodePage::Windows1252);
    // The three bytes of € count singly here: 8 + 3 + 1 = 12, against 8 + 1 + 1 = 10 under UTF-8.
    EXPECT_EQ(kernel::CountChars("abcdefgh\xE2\x82\xAC" "x"), 12u);
}

struct Format {
    const char* fmt;
    long arg;
    const char* expect;
};

TEST_F(Strings, WsprintfNumbers) {
    // Without l, numbers are cut to 16 bits: 40000 - 65536 = -25536, and 0x1ABCD keeps abcd. An
    // unknown conversion such as %q prints its letter.
    const Format plain[] = {
        {"%d", -5, "-5"},          {"%i", 42, "42"},          {"%d", 40000, "-25536"},  // 16-bit signed
        {"%u", -1, "65535"},       {"%x", 0x1ABCD, "abcd"},   {"%X", 255, "FF"},
        {"%5d", 42, "   42"},      {"%-5d|", 42, "42   |"},   {"%05d", -42, "-0042"},
        {"%#x", 255, "0xff"},      {"%.3d", 7, "007"},        {"%c", 'A', "A"},
        {"100%%", 0, "100%"},      {"%q", 0, "q"},            {"%3c|", 'z', "  z|"},
    };
    char buf[1024];
    for (const auto& c : plain) {
        wsprintf(buf, c.fmt, static_cast<int>(c.arg));
        EXPECT_STREQ(buf, c.expect) << c.fmt;
    }
    // With l the low 32 bits count, even where long is wider: -1 under %lu gives 4294967295.
    const Format longs[] = {
        {"%ld", -100000, "-100000"}, {"%li", 2147483647, "2147483647"}, {"%lu", -1, "4294967295"},
        {"%lx", 0xDEADBEEF, "deadbeef"}, {"%lX", 0xABCDEF, "ABCDEF"}, {"%08lx", 0x1F, "0000001f"},
    };
    for (const auto& c : longs) {
        wsprintf(buf, c.fmt, c.arg);
        EXPECT_STREQ(buf, c.expect) << c.fmt;
    }
    // A LONG (32-bit, promoted to int) reads correctly through %ld as well.
    wsprintf(buf, "%ld", static_cast<LONG>(-7));
    EXPECT_STREQ(buf, "-7");
    EXPECT_EQ(wsprintf(buf, "%d-%s-%ld", 3, "x", 70000L), 9);
    EXPECT_STREQ(buf, "3-x-70000");
}

TEST_F(Strings, WsprintfStrings) {
    struct Case {
        const char* fmt;
        const char* arg;
        const char* expect;
    } cases[] = {
        {"Can't open the file %s", "a.txt", "Can't open the file a.txt"},
        {"[%8s]", "abc", "[     abc]"},
        {"[%-8s]", "abc", "[abc     ]"},
        {"[%.2s]", "abcdef", "[ab]"},
        {"[%5.2s]", "abcdef", "[   ab]"},
        {"[%.2s]", "\xC3\xA9\xC3\xA9", "[\xC3\xA9]"},
        {"[%s]", nullptr, "[(null)]"},
        {"[%s]", "", "[]"},
    };
    char buf[1024];
    for (const auto& c : cases) {
        // Precision is applied before width, so %5.2s cuts to ab and then pads to 5. It counts
        // bytes: a precision of 2 takes a single é.
        wsprintf(buf, c.fmt, c.arg);
        EXPECT_STREQ(buf, c.expect) << c.fmt;
    }
    // A precision bounds the read: the argument need not be terminated.
    const char name[3] = {'a', 'b', 'c'};
    // name has no terminator, so looking for its length first would read past the array.
    wsprintf(buf, "%.3s!", name);
    EXPECT_STREQ(buf, "abc!");
}

TEST_F(Strings, WsprintfStopsAtItsLimit) {
    std::string huge(5000, 'a');
    // The 64 extra '#' bytes stand guard behind the 1024 that wsprintf may fill.
    std::vector<char> buf(1024 + 64, '#');
    int n = wsprintf(buf.data(), "<%s>", huge.c_str());
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1022], 'a');
    for (size_t i = 1024; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << "wrote past the limit at " << i;
    // A huge width is capped the same way.
    n = wsprintf(buf.data(), "%999999999d%s", 1, "tail");
    EXPECT_EQ(n, 1023);
    for (size_t i = 1024; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#');
    // The cut does not split a UTF-8 character.
    std::string wide;
    for (int i = 0; i < 600; ++i) wide += "\xC3\xA9";
    n = wsprintf(buf.data(), "%s", wide.c_str());
    // 600 é need 1200 bytes. 1023 would fit, but that is odd, so 511 whole characters are kept,
    // 1022 bytes.
    EXPECT_EQ(n, 1022);
}

TEST_F(Strings, WvsprintfTakesAVaList) {
    // A va_list can only be started inside a variadic function, hence the lambda; the result is
    // held in n so that va_end runs before the return.
    auto call = [](char* out, const char* fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        int n = wvsprintf(out, fmt, ap);
        va_end(ap);
        return n;
    };
    char buf[1024];
    EXPECT_EQ(call(buf, "Cannot print %s (%d)", "f.txt", 3), 22);
    EXPECT_STREQ(buf, "Cannot print f.txt (3)");
}

}  // namespace
