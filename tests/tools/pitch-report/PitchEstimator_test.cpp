/*
 * Checks estimateFundamentalHz on tones built from chosen partial levels: each must be found
 * within a quarter cent, and a brief stretch at another pitch must not move the answer. Silence,
 * noise or a 1000-sample stretch must give no value. centsBetween, used for every check, is tested
 * on its own at 1200 cents per octave.
 */
#include "tools/pitch-report/PitchEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using melvora::tools::centsBetween;
using melvora::tools::estimateFundamentalHz;

constexpr double rate = 44100.0;
// The example's pass mark is 5 cents: the measuring stick must be at least twenty times finer.
constexpr double toleranceCents = 0.25;

struct ToneCase
{
    const char* label;
    double hz;
    std::vector<double> partials; // level of partial 1, 2, ...
};

// Sums partial k+1 at k+1 times hz, at its given level and a random start phase, then scales the
// sum by 0.2. Seed 7 gives every call with the same partial count the same phases. The voice
// levels add up to 2.95, so its samples stay within ±0.59.
std::vector<float> tone(double hz, const std::vector<double>& partials, double seconds)
{
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    std::vector<double> phases(partials.size());
    for (double& p : phases)
        p = phase(random);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        double s = 0.0;
        for (std::size_t k = 0; k < partials.size(); ++k)
            s += partials[k] *
                 std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k + 1) * static_cast<double>(n) / rate +
                          phases[k]);
        x[n] = static_cast<float>(0.2 * s);
    }
    return x;
}

class PitchEstimatorTone : public testing::TestWithParam<ToneCase>
{
};

TEST_P(PitchEstimatorTone, FindsTheFundamentalWithinAQuarterCent)
{
    const auto& c = GetParam();
    // 0.4 s is 17640 samples at 44100 Hz.
    const auto x = tone(c.hz, c.partials, 0.4);
    const auto hz = estimateFundamentalHz(x, rate);
    ASSERT_TRUE(hz.has_value());
    EXPECT_NEAR(centsBetween(*hz, c.hz), 0.0, toleranceCents);
}

const std::vector<double> voice{1.0, 0.7, 0.5, 0.35, 0.25, 0.15};

// The voice cases sit 35 to 40 cents off the named notes, so an estimate snapped to a note would
// miss by far more than the tolerance.
INSTANTIATE_TEST_SUITE_P(Tones, PitchEstimatorTone,
                         testing::Values(ToneCase{"Sine82", 82.41, {1.0}},
                                         ToneCase{"VoiceC4Minus40", 261.63 * std::exp2(-40.0 / 1200.0), voice},
                                         ToneCase{"VoiceA4Plus35", 440.0 * std::exp2(35.0 / 1200.0), voice},
                                         ToneCase{"VoiceC5Plus40", 523.25 * std::exp2(40.0 / 1200.0), voice},
                                         // A weak fundamental under a strong second partial must not read an octave up.
                                         ToneCase{"StrongSecondPartial", 196.0, {0.3, 1.0, 0.6, 0.3}},
                                         ToneCase{"Sine1000", 1000.0, {1.0}}),
                         [](const testing::TestParamInfo<ToneCase>& info) { return info.param.label; });

TEST(PitchEstimator, TheMedianOutvotesAShortStretchAtAnotherPitch)
{
    auto x = tone(300.0, voice, 0.4);
    const auto other = tone(330.0, voice, 0.08);
    // The first 0.08 s, 3528 samples, become a tone at 330 Hz, about 165 cents up. The remaining
    // 0.32 s at 300 Hz must still win.
    std::copy(other.begin(), other.end(), x.begin());
    const auto hz = estimateFundamentalHz(x, rate);
    ASSERT_TRUE(hz.has_value());
    EXPECT_NEAR(centsBetween(*hz, 300.0), 0.0, toleranceCents);
}

TEST(PitchEstimator, ReportsNothingForSilenceNoiseOrTooShortAStretch)
{
    EXPECT_FALSE(estimateFundamentalHz(std::vector<float>(20000, 0.0f), rate).has_value());

    std::vector<float> noise(20000);
    std::mt19937 random(3);
    std::normal_distribution<float> gauss(0.0f, 0.1f);
    for (float& s : noise)
        s = gauss(random);
    EXPECT_FALSE(estimateFundamentalHz(noise, rate).has_value());

    const auto x = tone(440.0, voice, 0.4);
    // 1000 samples is about 22.7 ms of audio.
    EXPECT_FALSE(estimateFundamentalHz(std::span(x).first(1000), rate).has_value());
}

TEST(PitchEstimator, CentsAreTwelveHundredPerOctave)
{
    // The first argument is measured against the second, so an octave above gives +1200 and a
    // quarter semitone below gives -25.
    EXPECT_DOUBLE_EQ(centsBetween(880.0, 440.0), 1200.0);
    EXPECT_NEAR(centsBetween(440.0 * std::exp2(-0.25 / 12.0), 440.0), -25.0, 1e-9);
}
} // namespace
