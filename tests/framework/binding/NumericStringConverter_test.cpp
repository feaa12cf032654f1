/*
 * Checks how the converter writes a number as text, fitting its decimals into a character budget
 * and adding a plus sign when asked. It also checks how text is read back, and that non-finite
 * values can be written.
 */
#include "framework/binding/NumericStringConverter.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace
{
using tavrin::NumericStringConverter;

TEST(NumericStringConverter, WritesAsManyDecimalsAsFitWithAnOptionalSign)
{
    struct Case
    {
        int maxDecimals;
        bool showSign;
        int maxCharacters;
        double value;
        const char* text;
    };
    // The decimals are what the budget leaves after the sign, the integer digits and the point. So
    // 123.456 in 5 characters has 3 digits and a point, leaving one decimal; in 4 characters none
    // are left and the point goes too. Integer digits are never cut, so a budget of 2 still gives
    // 123, and zero gets no plus sign.
    const Case cases[] = {
        // The transposition label's number.
        {2, true, INT_MAX, 1.0, "+1.00"},
        {2, true, INT_MAX, -3.5, "-3.50"},
        {2, true, INT_MAX, 0.0, "0.00"},
        {2, true, INT_MAX, 24.0, "+24.00"},
        // Room for the digits decides: 3 integer digits, a point and one decimal in 5 characters.
        {2, false, 5, 123.456, "123.5"},
        {2, false, 4, 123.456, "123"},
        {2, false, 2, 123.456, "123"},
        {2, true, 5, 123.456, "+123"},
        {2, false, 5, -12.345, "-12.3"},
        // Below 1 counts as one integer digit.
        {3, false, 5, 0.25, "0.250"},
        {3, false, 4, 0.25, "0.25"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        std::string text;
        EXPECT_TRUE(NumericStringConverter<double>(c.maxDecimals, c.showSign, c.maxCharacters, true)
                        .convertBack(c.value, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(NumericStringConverter, WholeNumbersWithSignAndReading)
{
    const NumericStringConverter<double> whole(0, true, INT_MAX, true);
    std::string text;
    whole.convertBack(5.0, text);
    EXPECT_EQ(text, "+5");
    whole.convertBack(-5.0, text);
    EXPECT_EQ(text, "-5");

    auto value = 0.0;
    EXPECT_TRUE(whole.convert("+5", value));
    EXPECT_EQ(value, 5.0);
    // Built with true as its last argument, the converter refuses text with anything after the
    // number; the float one built with false reads the leading +2.00 and skips the unit.
    EXPECT_FALSE(whole.convert("+5 st", value));

    auto single = 0.0f;
    EXPECT_TRUE(NumericStringConverter<float>(2, true, INT_MAX, false).convert("+2.00 st", single));
    EXPECT_EQ(single, 2.0f);
}

TEST(NumericStringConverter, NonFiniteValuesAreWrittenWithoutFailing)
{
    // An infinity has no finite count of integer digits; the decimals must still come out as 0.
    const NumericStringConverter<float> converter(2, true, INT_MAX, false);
    std::string text;
    EXPECT_TRUE(converter.convertBack(std::numeric_limits<float>::infinity(), text));
    EXPECT_EQ(text, "+inf");
    EXPECT_TRUE(converter.convertBack(-std::numeric_limits<float>::infinity(), text));
    EXPECT_EQ(text, "-inf");
}
} // namespace
