/*
 * Tests the SizeRange helpers and SizeConstraints, which keeps a declared and a working range per
 * axis, with false meaning width and true meaning height. The cases cover summing and maximising
 * ranges, accumulating children, growing by a border, resolving fractions against an area,
 * restoring the declared limits, and clamping to 999999.
 */
#include "framework/layout/SizeConstraints.h"

#include <gtest/gtest.h>

namespace
{
using namespace tavrin::Layout;

TEST(SizeConstraints, RangesSumAndTakeTheLarger)
{
    EXPECT_EQ(sumRange({3, 10}, {4, 999999}), (SizeRange{7, 999999}));
    // The sum saturates at the 999999 limit instead of overflowing.
    EXPECT_EQ(sumRange({999999, 999999}, {999999, 999999}), (SizeRange{999999, 999999}));
    EXPECT_EQ(maxRange({3, 10}, {4, 5}), (SizeRange{4, 10}));
    // When the larger minimum (30) exceeds the larger maximum (10), the maximum is raised to 30.
    EXPECT_EQ(maxRange({30, 10}, {4, 5}), (SizeRange{30, 30}));

    auto sum = SizeConstraints::zero();
    SizeConstraints a;
    a.setLimit(false, false, 10);
    a.setLimit(false, true, 50);
    a.setLimit(true, false, 5);
    a.setLimit(true, true, 7);
    SizeConstraints b;
    b.setLimit(false, false, 20);
    b.setLimit(false, true, 30);
    b.setLimit(true, false, 1);
    // Accumulating along the height axis takes the larger width range, max(10..50, 20..30) =
    // 20..50, and sums the heights, 5..7 + 1..999999 = 6..999999. b's height maximum is unset and
    // so counts as 999999.
    sum.accumulate(true, a);
    sum.accumulate(true, b);
    EXPECT_EQ(sum.working(false), (SizeRange{20, 50}));
    EXPECT_EQ(sum.working(true), (SizeRange{6, 999999}));
    // Accumulation changes only the working ranges; the declared height keeps the 0..0 of zero().
    EXPECT_EQ(sum.declared(true), (SizeRange{0, 0}));
}

TEST(SizeConstraints, GrowsByABorder)
{
    struct Case
    {
        SizeRange width;
        juce::BorderSize<int> border;
        SizeRange grown;
    };
    const Case cases[] = {
        {{10, 20}, {0, 3, 0, 4}, {17, 27}},
        {{10, 999999}, {0, 3, 0, 4}, {17, 999999}},
        {{-5, -5}, {}, {0, 0}},             // a negative maximum reads as 0..0
        {{10, 20}, {0, -15, 0, 0}, {0, 5}}, // a negative border shrinks, never below 0
    };
    for (const auto& c : cases)
    {
        SizeConstraints s;
        // growBy writes the grown range into both the working and the declared range, as the two
        // checks below confirm.
        s.setWorking(false, c.width);
        s.growBy(c.border);
        EXPECT_EQ(s.working(false), c.grown);
        EXPECT_EQ(s.declared(false), c.grown);
    }
}

TEST(SizeConstraints, ResolvesFractionsAndRestoresTheDeclaredLimits)
{
    SizeConstraints s;
    s.setLimit(true, false, 10);
    s.setLimit(true, true, 90);
    s.setFraction(true, false, 0.5f);
    s.setFraction(true, true, 0.5f);
    s.setFraction(false, true, 0.5f);

    // Ties go to the even neighbour: 0.5 of 7 is 4, 0.5 of 5 is 2.
    s.resolveRelative({0, 0, 5, 7});
    EXPECT_EQ(s.working(true), (SizeRange{4, 4}));
    EXPECT_EQ(s.working(false), (SizeRange{0, 2}));

    // The declared 10..90 height and the unset 0..999999 width come back, and the resolved
    // fractions are discarded.
    s.restoreDeclared();
    EXPECT_EQ(s.working(true), (SizeRange{10, 90}));
    EXPECT_EQ(s.working(false), (SizeRange{0, 999999}));

    // An area without width or height resolves nothing.
    s.resolveRelative({0, 0, 0, 7});
    EXPECT_EQ(s.working(true), (SizeRange{10, 90}));
}

TEST(SizeConstraints, ClampsLimitsAndBorders)
{
    SizeConstraints s;
    s.setLimit(false, false, 5000000);
    EXPECT_EQ(s.working(false), (SizeRange{999999, 999999}));
    // The new maximum of 40 also pulls the clamped minimum of 999999 down to 40.
    s.setLimit(false, true, 40);
    EXPECT_EQ(s.working(false), (SizeRange{40, 40}));
    s.setFraction(false, false, 0.7f);
    // Passing false as the fourth argument keeps the fraction; the default call on the next lines
    // clears it.
    s.setLimit(false, false, 3, false);
    EXPECT_EQ(s.fractions(false).min, 0.7f);
    s.setLimit(false, false, 3);
    EXPECT_FALSE(s.hasFraction(false));

    // Each side is clamped on its own to the range -999999..999999; small values are kept as they
    // are.
    EXPECT_EQ(clampBorder({2147483647, -2147483647, 5, -5}), juce::BorderSize<int>(999999, -999999, 5, -5));
}

} // namespace
