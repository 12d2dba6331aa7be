// The header and footer composer: codes, sections, clipping, against a fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ostrel/print/print.h"
#include "ostrel/shell/shell.h"

namespace {

// Monday 6 January 1992, ten past nine in the morning.
void FixedClock(struct tm* t)
{
    *t = {};
    // Years count from 1900 and months from 0. The weekday is set by hand, since nothing here
    // works it out from the date.
    t->tm_year = 92;
    t->tm_mon = 0;
    t->tm_mday = 6;
    t->tm_wday = 1;
    t->tm_hour = 9;
    t->tm_min = 10;
    t->tm_sec = 0;
}

// A line of `width` blanks with the given texts at the given positions.
std::string Line(int width, std::vector<std::pair<int, std::string>> parts)
{
    std::string s(width, ' ');
    // The text replaces as many blanks as it has characters, so the width stays the same as long
    // as it fits. Later parts overwrite earlier ones: 50 b's placed at 28 leave only 28 of the a's
    // before them.
    for (auto& [at, text] : parts)
        s.replace(at, text.size(), text);
    return s;
}

std::string Compose(const char* templ, int width = 78, uint16_t page = 3, const char* file = "C:\\DOCS\\README.TXT")
{
    // FORMATHEADER is passed only the template and the buffer; clock, width, page and file name
    // come from these globals and must be set before the call.
    lpfnClock = FixedClock;
    layout.nCharsPerLine = (int16_t)width;
    printJob.nPage = page;
    lstrcpy(szFileName, file);
    // One byte more than the line and its terminator: width 78 gives 80 bytes with zeros at 78 and
    // 79. A character written too far shows in byte 79, and an X in the line is a column never
    // written. A width of 0 or less gives two zeros.
    std::vector<char> buf(width > 0 ? width + 2 : 2, 'X');
    buf[buf.size() - 1] = buf[buf.size() - 2] = '\0';
    int16_t n = FORMATHEADER(templ, buf.data());
    std::string line(buf.data());
    EXPECT_EQ(n, (int)line.size());
    EXPECT_EQ(buf[buf.size() - 1], '\0');
    return line;
}

struct HeaderCase {
    std::string templ;
    std::string expected;
};

class FormatHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(FormatHeader, Composes)
{
    EXPECT_EQ(Compose(GetParam().templ.c_str()), GetParam().expected) << GetParam().templ;
}

// Text before a section code is centred, at (width - length) / 2 rounded down: the 3 characters of
// "end" start at 37. Text for one section accumulates, and the right section is laid over the
// left. An unknown code and a lone & at the end vanish. The last argument numbers the cases,
// because the templates would not make valid test names.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatHeader,
    ::testing::Values(
        HeaderCase{"&F", Line(78, {{34, "README.TXT"}})},
        HeaderCase{"Page &p", Line(78, {{36, "Page 3"}})},
        HeaderCase{"&lPrinted &d&rPage &p", Line(78, {{0, "Printed Mon Jan 06 1992"}, {72, "Page 3"}})},
        HeaderCase{"&t", Line(78, {{35, "09:10:00"}})},
        HeaderCase{"&P &T &D &F", Line(78, {{20, "3 09:10:00 Mon Jan 06 1992 README.TXT"}})},
        HeaderCase{"&p+10", Line(78, {{38, "13"}})},
        HeaderCase{"&p+", Line(78, {{38, "3"}})},
        HeaderCase{"&p+2x", Line(78, {{38, "5x"}})},
        HeaderCase{"&&p", Line(78, {{38, "&p"}})},
        HeaderCase{"a&xb", Line(78, {{38, "ab"}})},
        HeaderCase{"end&", Line(78, {{37, "end"}})},
        HeaderCase{"", Line(78, {})},
        HeaderCase{"mid&lL1&rR&lL2&cC", Line(78, {{0, "L1L2"}, {37, "midC"}, {77, "R"}})},
        HeaderCase{"&l" + std::string(50, 'a') + "&r" + std::string(50, 'b'),
                   Line(78, {{0, std::string(50, 'a')}, {28, std::string(50, 'b')}})}),
    [](const auto&) { static int n; return std::to_string(n++); });

TEST(FormatHeaderFileName, FilePartAfterTheLastSeparator)
{
    struct {
        const char* file;
        std::string part;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"C:\\DOCS\\", ""},
        {"A:README.TXT", "A:README.TXT"},
        {"/home/ann/notes.txt", "notes.txt"},
        {"C:\\mixed/dir\\x.txt", "x.txt"},
    };
    for (auto& c : cases) {
        // README.TXT has 10 characters and starts at column 5. A drive's colon is no separator, so
        // A:README.TXT keeps all 12 and starts at 4.
        int at = (20 - (int)c.part.size()) / 2;
        EXPECT_EQ(Compose("&f", 20, 1, c.file), Line(20, {{at, c.part}})) << c.file;
    }
}

TEST(FormatHeaderLimits, SectionsAreClippedToTheLine)
{
    std::string name(149, 'n');
    EXPECT_EQ(Compose("&f", 20, 1, name.c_str()), std::string(20, 'n'));
    EXPECT_EQ(Compose("&r&f", 20, 1, name.c_str()), std::string(20, 'n'));
    // three long names overflow a section's 299 characters; the rest is dropped
    std::string wide = Compose("&f&f&f", 400, 1, name.c_str());
    // The three names have 447 characters, of which 299 stay. Centred in 400 columns they leave
    // 101 / 2 = 50 blanks in front.
    EXPECT_EQ(wide.find_first_not_of(' '), (400 - 299) / 2u);
    EXPECT_EQ(std::count(wide.begin(), wide.end(), 'n'), 299);
}

TEST(FormatHeaderLimits, NoLineWithoutCharacters)
{
    EXPECT_EQ(Compose("&f", 0), "");
    EXPECT_EQ(Compose("Page &p", -4), "");
}

TEST(FormatHeaderLimits, HugePageOffsetDoesNotOverflow)
{
    // 65535 is the largest page a uint16_t holds, and the offset does not fit 64 bits. The
    // resulting number is left open; it must have digits and no minus sign.
    std::string line = Compose("&p+99999999999999999999", 40, 65535);
    EXPECT_EQ(line.find('-'), std::string::npos);
    EXPECT_NE(line.find_first_of("0123456789"), std::string::npos);
}

}  // namespace
