#include "framework/binding/MinMaxValidation.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace
{
using tavrin::MinMaxValidation;

template <typename T>
struct Case
{
    T min, max;
    int mode;
    T value;
    bool valid, hasCorrection;
    T corrected;
};

TEST(MinMaxValidation, IntegerBoundsInEveryMode)
{
    const Case<int> cases[] = {
        // The input root wraps: one step below 0 lands on 11, one above 11 on 0.
        {0, 11, 2, 12, false, true, 0},
        {0, 11, 2, -1, false, true, 11},
        {0, 11, 2, 0, true, false, 0},
        {0, 11, 2, 11, true, false, 0},
        {0, 11, 2, INT_MIN, false, true, 11},
        // Any mode other than 0 and 1 wraps as well.
        {0, 11, -7, 12, false, true, 0},
        // The transposition: a value beyond a bound is pulled back to it.
        {-24, 24, 1, 25, false, true, 24},
        {-24, 24, 1, INT_MAX, false, true, 24},
        {-24, 24, 1, -25, false, true, -24},
        // Mode 0 rejects without proposing anything.
        {0, 11, 0, 12, false, false, 0},
        {0, 11, 0, -1, false, false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " mode " << c.mode << " value " << c.value);
        const auto result = MinMaxValidation<int>(c.min, c.max, c.mode).validate(c.value);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.hasCorrection, c.hasCorrection);
        EXPECT_EQ(result.corrected, c.corrected);
    }
}

TEST(MinMaxValidation, FloatBoundsInfinitiesAndNaN)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const Case<float> cases[] = {
        {-24, 24, 1, 25, false, true, 24},
        {-24, 24, 1, -24.5f, false, true, -24},
        {-24, 24, 1, 24, true, false, 0},
        {-24, 24, 1, 0.5f, true, false, 0},
        // An infinity is out of range like any other value: refused, with a finite proposal.
        {-24, 24, 1, infinity, false, true, 24},
        {-24, 24, 2, -infinity, false, true, 24},
        {-24, 24, 0, infinity, false, false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value);
        const auto result = MinMaxValidation<float>(c.min, c.max, c.mode).validate(c.value);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.hasCorrection, c.hasCorrection);
        EXPECT_EQ(result.corrected, c.corrected);
    }

    // Neither comparison holds for a NaN, so a plain range check would let it through.
    for (const int mode : {0, 1, 2})
    {
        const auto result = MinMaxValidation<float>(-24, 24, mode).validate(std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE(result.valid) << mode;
        EXPECT_FALSE(result.hasCorrection) << mode;
    }
}

TEST(MinMaxValidation, DescriptionInFixedNotationWithThreeDecimals)
{
    EXPECT_EQ(MinMaxValidation<int>(0, 11, 2).description(), "min 0, max 11");
    EXPECT_EQ(MinMaxValidation<float>(-24, 24, 1).description(), "min -24.000, max 24.000");
}
} // namespace
