/*
 * Checks that DefaultValidation accepts every value it is given, across int, bool and float,
 * without ever offering a correction, and that it describes itself with an empty string.
 */
#include "framework/binding/Validation.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace
{
using tavrin::DefaultValidation;

TEST(DefaultValidation, AcceptsEveryValueWithoutCorrectionAndDescribesItselfAsEmpty)
{
    const DefaultValidation<int> integers;
    // Both ends of the int range and the values around zero are tried, so a rejection at any
    // boundary would show here.
    for (const int v : {INT_MIN, -1, 0, 1, INT_MAX})
    {
        const auto result = integers.validate(v);
        EXPECT_TRUE(result.valid) << v;
        EXPECT_FALSE(result.hasCorrection) << v;
    }

    const DefaultValidation<bool> booleans;
    EXPECT_TRUE(booleans.validate(false).valid);
    EXPECT_TRUE(booleans.validate(true).valid);

    const DefaultValidation<float> floats;
    EXPECT_TRUE(floats.validate(-std::numeric_limits<float>::max()).valid);
    // denorm_min is the smallest positive subnormal float; it is expected to be accepted like any
    // other value.
    EXPECT_TRUE(floats.validate(std::numeric_limits<float>::denorm_min()).valid);

    EXPECT_EQ(integers.description(), "");
    EXPECT_EQ(floats.description(), "");
}
} // namespace
