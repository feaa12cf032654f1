/*
 * Tests StringConverter, which reads a number from text and writes a number back as text. Its
 * constructor flag decides whether the whole text must be the number or only a leading number is
 * read. Writing follows the stream defaults, checked against printf's %g.
 */
#include "framework/binding/StringConverter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using tavrin::StringConverter;

TEST(StringConverter, ReadsANumberAndTheWholeTextWhenRequired)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Leading spaces are accepted, but trailing spaces, letters or a fraction fail for int;
    // 99999999999 is beyond int's range and fails.
    const Case cases[] = {
        {"12", true, 12},   {" 12", true, 12}, {"-3", true, -3},  {"12 ", false, 0},         {"12abc", false, 0},
        {"12.5", false, 0}, {"", false, 0},    {"abc", false, 0}, {"99999999999", false, 0},
    };

    // True requires the whole text to be the number.
    const StringConverter<int> converter(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(converter.convert(c.text, value), c.ok);
        // The value is checked only on success.
        if (c.ok)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(StringConverter, IgnoresWhatFollowsTheNumberWhenTheWholeTextIsNotRequired)
{
    // False reads a leading number and ignores the rest: "+2.00 st" gives 2, while text with no
    // leading number fails.
    const StringConverter<float> converter(false);
    auto value = 0.0f;
    EXPECT_TRUE(converter.convert("+2.00 st", value));
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(converter.convert("12abc", value));
    EXPECT_EQ(value, 12.0f);
    EXPECT_FALSE(converter.convert("st", value));
    EXPECT_FALSE(converter.convert("", value));
}

TEST(StringConverter, WritesWithTheStreamDefaults)
{
    std::string text;
    EXPECT_TRUE(StringConverter<int>(true).convertBack(-42, text));
    EXPECT_EQ(text, "-42");

    // Six significant digits in the general notation, as printf's %g writes them.
    for (const double v : {1.0 / 3.0, 1234567.0, -0.000012345678, 2.0})
    {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        EXPECT_TRUE(StringConverter<double>(true).convertBack(v, text));
        EXPECT_EQ(text, expected);
    }
}
} // namespace
