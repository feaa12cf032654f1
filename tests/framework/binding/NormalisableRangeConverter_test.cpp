/*
 * Checks that the converter maps 0..1 into a juce::NormalisableRange and back, with input past
 * either side ending at the nearest bound.
 */
#include "framework/binding/NormalisableRangeConverter.h"

#include <gtest/gtest.h>

namespace
{
using tavrin::NormalisableRangeConverter;

// The transposition range in float arithmetic: exact to a few ulps of 24.
constexpr float rangeTolerance = 1e-5f;

TEST(NormalisableRangeConverter, MapsBetweenUnitAndPlainAndLimitsTheUnitSide)
{
    const NormalisableRangeConverter<float> converter(juce::NormalisableRange<float>(-24.0f, 24.0f));

    struct Case
    {
        float normalised, plain;
    };
    // Over -24..24, 0.25 gives -24 + 0.25 × 48 = -12, while 1.5 and -0.5 come out at 24 and -24.
    const Case toPlain[] = {{0.25f, -12.0f}, {0.5f, 0.0f}, {1.0f, 24.0f}, {1.5f, 24.0f}, {-0.5f, -24.0f}};
    for (const auto& c : toPlain)
    {
        auto plain = 99.0f;
        EXPECT_TRUE(converter.convert(c.normalised, plain));
        EXPECT_NEAR(plain, c.plain, rangeTolerance) << c.normalised;
    }

    // 30 and -30 lie past the plain range and come back as 1 and 0; 12 gives (12 + 24) / 48 =
    // 0.75.
    const Case toNormalised[] = {{0.5f, 0.0f}, {1.0f, 30.0f}, {0.0f, -30.0f}, {0.75f, 12.0f}};
    for (const auto& c : toNormalised)
    {
        auto normalised = 99.0f;
        EXPECT_TRUE(converter.convertBack(c.plain, normalised));
        EXPECT_NEAR(normalised, c.normalised, rangeTolerance) << c.plain;
    }
}
} // namespace
