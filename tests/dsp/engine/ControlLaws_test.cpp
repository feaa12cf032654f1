#include "dsp/engine/ControlLaws.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The published values carry three or four significant digits.
constexpr double publishedRelative = 2e-3;
// Values published as whole numbers (dB, cents, ms, Hz) that the law reaches up to float rounding.
constexpr double wholeAbsolute = 1e-2;

struct SensitivityCase
{
    float x;
    double thresholdDb;
    double toleranceCents;
    double holdMs;
    double limitHz;
};

TEST(ControlLaws, SensitivityGivesThePublishedSettings)
{
    const SensitivityCase cases[] = {
        {0.25f, -10.0, 50.0, 23.0, 3000.0}, {0.0f, 0.0, 80.0, 80.0, 16000.0},  {0.5f, -20.0, 40.0, 20.0, 3000.0},
        {0.75f, -30.0, 40.0, 20.0, 3000.0}, {1.0f, -40.0, 40.0, 20.0, 3000.0},
    };
    for (const SensitivityCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        const SensitivitySettings s = sensitivitySettings(c.x);
        EXPECT_NEAR(s.thresholdDb, c.thresholdDb, wholeAbsolute);
        EXPECT_NEAR(s.trackerToleranceCents, c.toleranceCents, wholeAbsolute);
        EXPECT_NEAR(s.trackerHoldMs, c.holdMs, wholeAbsolute);
        EXPECT_NEAR(s.harmonicLimitHz, c.limitHz, wholeAbsolute);
    }
}

struct TransientCase
{
    float x;
    double threshold;
    double holdMs;
    double releaseGain;
};

TEST(ControlLaws, TransientsGiveThePublishedSettings)
{
    const TransientCase cases[] = {
        {0.0f, -0.15, 50.0, 0.3548},
        {1.0f, -0.3, 30.0, 1.0},
        {1.5f, -0.18, 10.0, 2.818},
    };
    for (const TransientCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        const TransientSettings s = transientSettings(c.x);
        EXPECT_NEAR(s.threshold, c.threshold, std::abs(c.threshold) * publishedRelative);
        EXPECT_NEAR(s.holdMs, c.holdMs, c.holdMs * publishedRelative);
        EXPECT_NEAR(s.releaseGain, c.releaseGain, c.releaseGain * publishedRelative);
    }
}

// Over the accepted ranges no setting leaves the band its receiver accepts, which is why the
// engine's setters reject only values outside those ranges.
TEST(ControlLaws, EverySettingStaysInItsBandOverTheAcceptedRange)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const float x = static_cast<float>(i) / 1000.0f;
        const SensitivitySettings s = sensitivitySettings(x);
        ASSERT_LE(s.thresholdDb, 0.0f) << x;
        ASSERT_GT(s.trackerToleranceCents, 0.0f) << x;
        ASSERT_GT(s.trackerHoldMs, 0.0f) << x;
        ASSERT_GT(s.harmonicLimitHz, 0.0f) << x;
    }
    for (int i = 0; i <= 1500; ++i)
    {
        const float x = static_cast<float>(i) / 1000.0f;
        const TransientSettings t = transientSettings(x);
        ASSERT_GE(t.threshold, -1.0f) << x;
        ASSERT_LE(t.threshold, 0.0f) << x;
        ASSERT_GT(t.holdMs, 0.0f) << x;
        ASSERT_GT(t.releaseGain, 0.0f) << x;
    }
}

struct PullCase
{
    float pitchCorrect;
    bool enabled;
    double expected; // the ratio asked of a 452 Hz peak in the A4 region, whose own ratio is 1.25
};

// Double-precision ratios: the pull takes the peak to the centre at 1, half way (as a ratio) at 0.5,
// and never moves a peak of a note that is not corrected.
TEST(ControlLaws, PitchCorrectPullsAPeakTowardsItsRegionsCentre)
{
    constexpr double regionRatio = 1.25;
    constexpr double centre = 440.0;
    constexpr double peakHz = 452.0;
    const PullCase cases[] = {
        {0.0f, true, regionRatio},
        {0.0f, false, regionRatio},
        {1.0f, false, regionRatio},
        {1.0f, true, regionRatio * centre / peakHz},
        {0.5f, true, regionRatio * (1.0 + (centre / peakHz - 1.0) * 0.5)},
    };
    PitchRegion region;
    region.centre = static_cast<float>(centre);
    region.ratio = static_cast<float>(regionRatio);
    for (const PullCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pitchCorrect << (c.enabled ? " enabled" : " disabled"));
        region.enabled = c.enabled;
        // A few float roundings of values near 1; a pull that is off by a cent misses by 6e-4.
        EXPECT_NEAR(correctedRatio(region, static_cast<float>(peakHz), c.pitchCorrect), c.expected, 1e-6 * c.expected);
    }
}
} // namespace
