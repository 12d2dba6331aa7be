// Numbers and strings as the page descriptions write them: the same text for every value as the
// general formatting would give, whichever fast path writes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/print/pages/pagesyntax.h"

namespace {

using namespace print::syntax;

std::string IntText(long long v) {
    std::string s;
    Int(s, v);
    return s;
}

std::string RealText(double v, int decimals) {
    std::string s;
    Real(s, v, decimals);
    return s;
}

std::string LiteralText(std::string_view bytes, size_t line = 0) {
    std::string s = "x";  // appended to what is there
    Literal(s, bytes, line);
    return s.substr(1);
}

TEST(PageSyntax, IntegersReadAsPrintfWritesThem) {
    // Every value of the digit-pair path and its edges, and values on both sides of it.
    for (long long v = -1000; v <= 120000; ++v) ASSERT_EQ(IntText(v), std::to_string(v)) << v;
    for (long long v : {999999LL, 1000000LL, 2147483647LL, -2147483648LL, 9223372036854775807LL})
        EXPECT_EQ(IntText(v), std::to_string(v));
    // Written in place, nothing past its end.
    char buf[kNumberRoom];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(Int(buf, 4096) - buf, 4);
    EXPECT_EQ(buf[4], '#');
}

TEST(PageSyntax, RealsAreShortAndExact) {
    struct Case {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0"},          {225, 2, "225"},       {823.68, 2, "823.68"}, {0.24, 3, "0.24"},
        {-0.24, 3, "-0.24"},  {12.5, 2, "12.5"},     {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},  {-3, 2, "-3"},
        {0.004, 2, "0"},      {-0.004, 2, "0"},      {99999.5, 2, "99999.5"}, {100000.25, 2, "100000.25"},
        {1.0 / 3, 8, "0.33333333"}, {1e13, 2, "0"},  {-1e300, 2, "0"},      {0.5, 0, "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(RealText(c.v, c.decimals), c.text) << c.v;
    // Whole values anywhere in a page's range, as the integers are.
    for (int v = -5000; v <= 70000; v += 7) ASSERT_EQ(RealText(v, 2), std::to_string(v));
}

TEST(PageSyntax, LiteralsEscapeDelimitersAndNonPrintingBytes) {
    struct Case {
        std::string bytes;
        size_t line;
        std::string text;
    } cases[] = {
        {"plain text", 0, "(plain text)"},
        {"(a\\b)", 0, "(\\(a\\\\b\\))"},
        {std::string("\x01\x1f\x7f\x80\xff", 5), 0, "(\\001\\037\\177\\200\\377)"},
        {std::string("a\0b", 3), 0, "(a\\000b)"},
        {"", 0, "()"},
        // Broken before a line grows past the limit; a line so begun never starts with %.
        {"abcdef", 4, "(abc\\\ndef)"},
        {"abc%%Page", 4, "(abc\\\n\\045\\\n\\045\\\nPage)"},
        {"((((", 4, "(\\(\\(\\\n\\(\\()"},
    };
    for (const Case& c : cases) EXPECT_EQ(LiteralText(c.bytes, c.line), c.text) << c.bytes;
}

}  // namespace
