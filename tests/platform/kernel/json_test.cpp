// The JSON reader and writer of the automation protocol.
#include <gtest/gtest.h>

#include "platform/kernel/json.h"

// Parses protocol messages, reads members through typed getters and writes the value back, so that
// reader and writer are checked against each other.
TEST(Json, RoundTripKeepsMemberOrderAndEscapes) {
    auto v = json::parse(R"({"op":"click","hwnd":42,"double":true,"text":"a\"b\\c\n\u00e9","list":[1,-2.5,null]})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->get("op").as_string(), "click");
    EXPECT_EQ(v->get("hwnd").as_int(), 42);
    EXPECT_TRUE(v->get("double").as_bool());
    EXPECT_EQ(v->get("text").as_string(), "a\"b\\c\n\xC3\xA9");
    EXPECT_EQ(v->get("list").size(), 3u);
    EXPECT_EQ(v->get("list")[1].as_number(), -2.5);
    EXPECT_EQ(v->dump(), R"({"op":"click","hwnd":42,"double":true,"text":"a\"b\\c\né","list":[1,-2.5,null]})");
}

TEST(Json, NumbersOutsideTheIntegerRangeAreNoIntegers) {
    auto v = json::parse(R"({"big":8.4e66,"small":-1e19,"edge":-9223372036854775808,"frac":-7.9})");
    ASSERT_TRUE(v);
    // Out of range, as_int gives the caller's fallback instead of a wrapped or clamped value.
    EXPECT_EQ(v->get("big").as_int(-1), -1);
    EXPECT_EQ(v->get("small").as_int(-1), -1);
    EXPECT_EQ(v->get("edge").as_int(), INT64_MIN);
    // The fraction is cut towards zero: -7.9 gives -7, where rounding down would give -8.
    EXPECT_EQ(v->get("frac").as_int(), -7);
}

TEST(Json, MalformedInputIsRefusedWithAReason) {
    const char* bad[] = {"", "{", "{\"a\":}", "[1,]", "\"abc", "{\"a\" 1}", "tru", "1 2", "{\"a\":\"\x01\"}"};
    for (const char* text : bad) {
        std::string err;
        EXPECT_FALSE(json::parse(text, &err)) << text;
        EXPECT_FALSE(err.empty()) << text;
    }
    std::string deep(1000, '[');
    EXPECT_FALSE(json::parse(deep));
}
