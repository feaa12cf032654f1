/*
 * Tests a scale that maps plain values to a 0..1 normalised range through a list of points,
 * interpolating linearly between neighbours and clamping beyond the ends. Two shared scales drive
 * the cases: one symmetric with equal segments, and one whose segments cover unequal shares of the
 * normalised range. Further tests check point access, out-of-range indices, copying, and that
 * empty, single-point, flat-segment and NaN inputs all give fixed results.
 */
#include "framework/binding/ScaleDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using tavrin::ScaleDescription;
using Point = ScaleDescription::Point;

// Linear interpolation in float over values of this size: a few ulps.
constexpr float scaleTolerance = 1e-5f;
// Used to show that a NaN input still yields a defined end value.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Two equal segments: -24..0 fills 0..0.5 and 0..24 fills 0.5..1.
const ScaleDescription transpose({{-24.0f, 0.0f}, {0.0f, 0.5f}, {24.0f, 1.0f}}, "Transpose");
// Unequal segments: 0..100 fills the first quarter and 100..1000 the rest.
const ScaleDescription frequency({{0.0f, 0.0f}, {100.0f, 0.25f}, {1000.0f, 1.0f}}, "Frequency");

struct DescriptionCase
{
    const ScaleDescription* scale;
    float plain;
    float normalised;
};

TEST(ScaleDescriptionTest, PlainToNormalised)
{
    // Out-of-range plain values clamp: -30 gives 0 and 30 gives 1. For example, -12 lies halfway
    // along the first segment, so it maps to 0.25, and 6 maps to 0.5 + 6/24 * 0.5 = 0.625.
    const DescriptionCase cases[] = {
        {&transpose, -30.0f, 0.0f},   {&transpose, -24.0f, 0.0f},  {&transpose, -12.0f, 0.25f},
        {&transpose, 0.0f, 0.5f},     {&transpose, 6.0f, 0.625f},  {&transpose, 24.0f, 1.0f},
        {&transpose, 30.0f, 1.0f},    {&frequency, 50.0f, 0.125f}, {&frequency, 100.0f, 0.25f},
        {&frequency, 550.0f, 0.625f}, // 0.25 + 450 / 900 * 0.75
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.scale->toNormalised(c.plain), c.normalised, scaleTolerance)
            << c.scale->getName() << " " << c.plain;
}

TEST(ScaleDescriptionTest, NormalisedToPlain)
{
    // Out-of-range normalised values clamp to the ends (-0.5 gives -24, 2.0 gives 24), and NaN
    // gives the minimum, -24.
    const DescriptionCase cases[] = {
        {&transpose, -24.0f, -0.5f}, {&transpose, -24.0f, 0.0f},  {&transpose, -12.0f, 0.25f},
        {&transpose, 6.0f, 0.625f},  {&transpose, 24.0f, 1.0f},   {&transpose, 24.0f, 2.0f},
        {&transpose, -24.0f, nan},   {&frequency, 50.0f, 0.125f}, {&frequency, 550.0f, 0.625f},
        {&frequency, 280.0f, 0.4f}, // 100 + 0.15 / 0.75 * 900
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.scale->toPlain(c.normalised), c.plain, scaleTolerance)
            << c.scale->getName() << " " << c.normalised;
}

TEST(ScaleDescriptionTest, PointsAndEnds)
{
    EXPECT_EQ(transpose.getNumPoints(), 3);
    EXPECT_EQ(transpose.getMinimum(), -24.0f);
    EXPECT_EQ(transpose.getMaximum(), 24.0f);
    EXPECT_EQ(transpose.getPoint(1).plain, 0.0f);
    // An index outside 0..2 yields a marker point with plain 0 and normalised -1, not an error.
    for (const int outOfRange : {-1, 3})
    {
        EXPECT_EQ(transpose.getPoint(outOfRange).plain, 0.0f);
        EXPECT_EQ(transpose.getPoint(outOfRange).normalised, -1.0f);
    }
    EXPECT_FALSE(transpose.getPoint(0).isAboveBottom());
    EXPECT_TRUE(transpose.getPoint(1).isAboveBottom() && transpose.getPoint(1).isBelowTop());
    EXPECT_FALSE(transpose.getPoint(2).isBelowTop());

    // A copy keeps both the name and the points.
    const ScaleDescription copy = frequency;
    EXPECT_EQ(copy.getName(), "Frequency");
    EXPECT_EQ(copy.getPoint(2).plain, 1000.0f);
}

TEST(ScaleDescriptionTest, DegenerateScalesGiveDefinedResults)
{
    // With no points, every conversion and both ends are 0.
    const ScaleDescription empty;
    EXPECT_EQ(empty.toNormalised(5.0f), 0.0f);
    EXPECT_EQ(empty.toPlain(0.5f), 0.0f);
    EXPECT_EQ(empty.getMinimum(), 0.0f);
    EXPECT_EQ(empty.getMaximum(), 0.0f);

    const ScaleDescription single({{3.0f, 0.0f}}, "single");
    // A single point forms no segment to interpolate on, so the result is 0, not that point's
    // plain value.
    EXPECT_EQ(single.toPlain(0.5f), 0.0f); // no pair of points

    // The first two points share normalised 0; toPlain(0) yields the first of them, 3, even though
    // that segment has zero normalised width.
    const ScaleDescription flatStart({{3.0f, 0.0f}, {4.0f, 0.0f}, {10.0f, 1.0f}}, "flat");
    EXPECT_EQ(flatStart.toPlain(0.0f), 3.0f);
    EXPECT_EQ(transpose.toNormalised(nan), 0.0f);
}
} // namespace
