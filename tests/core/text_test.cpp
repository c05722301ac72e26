#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace platewise::text {
namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"  abc  ", "abc"},
        {"\t\r\nabc\v\f", "abc"},
        {"\xC2\xA0"
         "abc"
         "\xE2\x80\xAF",
         "abc"}, // no-break spaces, which iswspace misses
        {"\xE3\x80\x80"
         "abc"
         "\xC2\x85",
         "abc"}, // ideographic space, next line
        {"\xE2\x80\x8B"
         "abc",
         "\xE2\x80\x8B"
         "abc"}, // zero-width space is not White_Space
        {"a b", "a b"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trim(c.input), c.expected);
    }
}

TEST(Text, ClassesAndLowerCase)
{
    EXPECT_TRUE(is_decimal_digit(U'\u0663'));  // ARABIC-INDIC DIGIT THREE
    EXPECT_FALSE(is_decimal_digit(U'\u00B2')); // superscript two is not Nd
    EXPECT_TRUE(is_letter(U'\u00E9'));
    EXPECT_TRUE(is_word_char(U'_'));
    EXPECT_FALSE(is_word_char(U'-'));
    EXPECT_EQ(to_lower("ABC_\xC3\x89T\xC3\x89"), "abc_\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(code_point_count("\xC3\xA9t\xC3\xA9"), 3u);
}

TEST(Text, DropInvalidUtf8)
{
    EXPECT_EQ(drop_invalid_utf8("a\xFF"
                                "b\xC3"
                                "c\xC3\xA9"),
              "abc\xC3\xA9");
    EXPECT_TRUE(is_valid_utf8("\xC3\xA9"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80")); // a UTF-16 surrogate is not UTF-8
}

} // namespace
} // namespace platewise::text
