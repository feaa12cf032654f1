/*
 * Tests StaticCastConverter between float, int and double, and NullValueConverter, which copies
 * values unchanged. The cases expect float to int to truncate toward zero and to refuse anything
 * int cannot hold, including infinities and NaN. Double to float is expected to refuse only finite
 * values beyond float's range and to pass infinities through.
 */
#include "framework/binding/ValueConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using tavrin::NullValueConverter;
using tavrin::StaticCastConverter;

constexpr auto floatNan = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

TEST(StaticCastConverter, FloatToIntTruncatesTowardsZeroAndRefusesWhatNoIntHolds)
{
    struct Case
    {
        float from;
        bool ok;
        int to;
    };
    // The boundaries: -2147483648.0f is exactly INT_MIN and converts, 2147483648.0f is INT_MAX +
    // 1, and -2147483904.0f is the next float below INT_MIN, 256 further down, so both of the last
    // two are refused.
    const Case cases[] = {
        {2.9f, true, 2},
        {-2.9f, true, -2},
        {-0.5f, true, 0},
        {-2147483648.0f, true, std::numeric_limits<int>::min()},
        // The cast itself would be undefined for these.
        {2147483648.0f, false, 0},
        {-2147483904.0f, false, 0},
        {3e9f, false, 0},
        {infinity, false, 0},
        {-infinity, false, 0},
        {floatNan, false, 0},
    };

    const StaticCastConverter<float, int> converter;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        int to = 0;
        EXPECT_EQ(converter.convert(c.from, to), c.ok);
        // On failure the value written to the output is left unchecked.
        if (c.ok)
        {
            EXPECT_EQ(to, c.to);
        }
    }

    auto back = 0.0f;
    EXPECT_TRUE(converter.convertBack(-7, back));
    EXPECT_EQ(back, -7.0f);
}

TEST(StaticCastConverter, DoubleToFloatRoundsToNearestAndRefusesWhatNoFloatHolds)
{
    const StaticCastConverter<double, float> converter;
    auto to = 0.0f;

    EXPECT_TRUE(converter.convert(0.1, to));
    EXPECT_EQ(to, 0.1f);

    // 1e300 lies far beyond float's largest finite value, about 3.4e38, so it is refused with
    // either sign rather than turned into an infinity.
    EXPECT_FALSE(converter.convert(1e300, to));
    EXPECT_FALSE(converter.convert(-1e300, to));

    // Infinities and NaN exist in both types.
    EXPECT_TRUE(converter.convert(std::numeric_limits<double>::infinity(), to));
    EXPECT_EQ(to, infinity);

    auto back = 0.0;
    EXPECT_TRUE(converter.convertBack(0.1f, back));
    // Widening is exact, so the result equals the float's own value, which differs from the double
    // 0.1.
    EXPECT_EQ(back, static_cast<double>(0.1f));
}

TEST(NullValueConverter, CopiesBothWays)
{
    const NullValueConverter<float> converter;
    auto to = 0.0f;
    EXPECT_TRUE(converter.convert(-3.25f, to));
    EXPECT_EQ(to, -3.25f);
    EXPECT_TRUE(converter.convertBack(8.5f, to));
    EXPECT_EQ(to, 8.5f);
}
} // namespace
