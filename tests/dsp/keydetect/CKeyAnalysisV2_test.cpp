/*
 * Checks the key analysis: create's validation and its derived sizes, single tones each landing in
 * one pitch class, tuning tracking a 445 Hz reference, silence, and the overall chroma across a
 * change of note. The Analysis helper creates an analysis at 8192 Hz with 4096-sample blocks, and
 * run feeds it whole blocks while collecting the tuning returned after each one. CResonantFilter
 * and CMovingAverage get their own checks at the end.
 */
#include "dsp/keydetect/CKeyAnalysisV2.h"

#include "dsp/keydetect/CMovingAverage.h"
#include "dsp/keydetect/CResonantFilter.h"
#include "dsp/vector/platform/Status.h"
#include "tests/dsp/keydetect/KeySignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace tvrtKeRoN;

constexpr int analysisRate = 8192;
constexpr int block = 4096;

struct Analysis
{
    CKeyAnalysisV2* analysis = nullptr;
    explicit Analysis(float tuning = 440.0f)
    {
        // The fourth argument is 4 here; the first test shows that 8 in that position is refused
        // because the top octave would pass half the rate.
        EXPECT_EQ(CKeyAnalysisV2::create(analysis, analysisRate, block, 4, tuning), 0);
    }
    ~Analysis() { CKeyAnalysisV2::release(analysis); }

    // Returns the tuning after every block of x.
    std::vector<float> run(const std::vector<float>& x, std::array<float, 12>& chroma)
    {
        std::vector<float> tunings;
        // Only whole blocks are fed, so a trailing partial block is dropped; 17 * block gives 17
        // calls.
        for (size_t start = 0; start + block <= x.size(); start += block)
            tunings.push_back(analysis->processBlock(x.data() + start, block, chroma.data()));
        return tunings;
    }
};

TEST(CKeyAnalysisV2, CreateRefusesATopOctaveAboveHalfTheRate)
{
    CKeyAnalysisV2* analysis = nullptr;
    EXPECT_EQ(CKeyAnalysisV2::create(analysis, analysisRate, block, 8, 440.0f), tvrfStatus::invalidArgument);
    EXPECT_EQ(analysis, nullptr);
    // release on a null pointer reports invalidArgument.
    EXPECT_EQ(CKeyAnalysisV2::release(analysis), tvrfStatus::invalidArgument);
    Analysis made;
    // 256 is the 4096-sample block split into 16 sub-blocks.
    EXPECT_EQ(made.analysis->getSubBlockSize(), 256);
    EXPECT_FLOAT_EQ(made.analysis->getAnalysisDelay(), 4.0f);
    // Bin 47 is 110 * 2^(47/12), about 1661 Hz, the last of 48 bins across four octaves of twelve.
    EXPECT_NEAR(made.analysis->getBinFrequencies()[0], 110.0f, 1e-4f); // A2 at 1 Hz per FFT bin
    EXPECT_NEAR(made.analysis->getBinFrequencies()[47], 110.0 * std::pow(2.0, 47.0 / 12.0), 0.01);
}

// Classes count from A: a steady pure tone at an equal-tempered pitch lands in its class and no other
// (17 blocks, so that the 15 averaged frames all lie after the tone's onset). The tones lie within
// the resonator bank (A3 .. G#5), which then holds the tuning still.
class SingleTone : public testing::TestWithParam<int>
{
};

TEST_P(SingleTone, AddsOnlyToItsPitchClass)
{
    const int semitonesFromA4 = GetParam();
    // For example, -9 gives 440 * 2^-0.75, about 261.6 Hz.
    const double hz = 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
    Analysis made;
    std::array<float, 12> chroma{};
    made.run(keySignals::sine(hz, analysisRate, 17 * block, 0.5), chroma);
    // The double modulo maps negative offsets into 0 to 11: -9 becomes 3 and -12 becomes 0.
    const int expected = ((semitonesFromA4 % 12) + 12) % 12;
    for (int c = 0; c < 12; ++c)
        if (c == expected)
            EXPECT_GT(chroma[static_cast<size_t>(c)], 0.0f);
        else
            EXPECT_EQ(chroma[static_cast<size_t>(c)], 0.0f) << "class " << c << " for " << hz << " Hz";
    std::array<float, 12> normalised{};
    made.analysis->getChroma(normalised.data());
    // getChroma scales its result so that the sole active class reads exactly 1.
    EXPECT_FLOAT_EQ(normalised[static_cast<size_t>(expected)], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(AcrossTheBank, SingleTone, testing::Values(-12, -9, -5, -1, 0, 1, 5, 8, 11));

TEST(CKeyAnalysisV2, TuningFollowsA445ReferenceAtMostOneStepPerSubBlock)
{
    Analysis made;
    std::array<float, 12> chroma{};
    const auto tunings = made.run(keySignals::sine(445.0, analysisRate, 30 * block, 0.5), chroma);
    // That is about 1.0041 per block, while 445 / 440 is about 1.0114, so reaching the new
    // reference takes at least three blocks.
    const double mostPerBlock = std::pow(1.000256, 16.0); // 16 sub-blocks of 256 samples
    float previous = 440.0f;
    for (const float tuning : tunings)
    {
        // Only upward steps are bounded, since the tuning only has to rise here.
        EXPECT_LE(tuning / previous, mostPerBlock * (1.0 + 1e-6));
        previous = tuning;
    }
    EXPECT_GT(tunings[3], 440.0f);
    EXPECT_NEAR(tunings.back(), 445.0f, 0.5f);
}

TEST(CKeyAnalysisV2, SilenceLeavesTheTuningAndGivesZeroChroma)
{
    Analysis made(442.0f);
    std::array<float, 12> chroma{};
    // Filling with ones shows that processBlock overwrites every class with zero on silence.
    chroma.fill(1.0f);
    const auto tunings = made.run(std::vector<float>(10 * block, 0.0f), chroma);
    for (const float tuning : tunings)
        EXPECT_EQ(tuning, 442.0f);
    for (const float c : chroma)
        EXPECT_EQ(c, 0.0f);
    made.analysis->getOverallChroma(chroma.data());
    for (const float c : chroma)
        EXPECT_EQ(c, 0.0f);
}

TEST(CKeyAnalysisV2, OverallChromaAveragesEveryFrame)
{
    Analysis made;
    std::array<float, 12> chroma{};
    auto x = keySignals::sine(440.0, analysisRate, 20 * block, 0.5); // A for 20 blocks
    // 523.25 Hz is C, which is class 3 when classes count from A.
    const auto c = keySignals::sine(523.25, analysisRate, 20 * block, 0.5);
    x.insert(x.end(), c.begin(), c.end()); // then C for 20
    made.run(x, chroma);
    made.analysis->getChroma(chroma.data());
    EXPECT_EQ(chroma[0], 0.0f); // the last 15 frames hold C only
    made.analysis->getOverallChroma(chroma.data());
    // Half of all frames hold A and half hold C, so each averages to about 0.5.
    EXPECT_NEAR(chroma[0], 0.5f, 0.05f);
    EXPECT_NEAR(chroma[3], 0.5f, 0.05f);
}

TEST(CResonantFilter, HasUnityGainAtItsOwnFrequency)
{
    tavrin::CResonantFilter resonator(analysisRate);
    resonator.design(440.0, std::exp(-5.0265484 * 2.0 / analysisRate));
    auto x = keySignals::sine(440.0, analysisRate, 8 * analysisRate);
    resonator.process(x.data(), x.data(), static_cast<int>(x.size()));
    // The amplitude is measured on the filtered tone after it has had time to settle.
    EXPECT_NEAR(keySignals::toneAmplitude(x, 440.0, analysisRate, 6 * analysisRate), 1.0, 2e-3);
}

TEST(CMovingAverage, WindowedAndRunningMeans)
{
    // A window of three frames with two values each.
    CMovingAverage average(3, 2, CMovingAverage::uniform);
    float out[2];
    for (const float v : {3.0f, 6.0f, 9.0f, 12.0f})
    {
        const float values[2] = {v, -v};
        average.push(values);
    }
    average.weightedAverage(out);
    EXPECT_FLOAT_EQ(out[0], 9.0f); // (6 + 9 + 12) / 3
    EXPECT_FLOAT_EQ(out[1], -9.0f);
    // The running mean covers all four pushes: (3 + 6 + 9 + 12) / 4 = 7.5.
    EXPECT_FLOAT_EQ(average.getMeans()[0], 7.5f);

    CMovingAverage triangular(20, 1, CMovingAverage::triangular);
    const float* w = triangular.getWeights();
    EXPECT_EQ(w[0], 0.0f);
    // The triangular window is zero at both ends and peaks equally at the two middle entries, 9
    // and 10.
    EXPECT_EQ(w[19], 0.0f);
    EXPECT_FLOAT_EQ(w[9], 18.0f / 180.0f); // 2 (0 + 2 + .. + 18) = 180
    EXPECT_FLOAT_EQ(w[10], w[9]);
}
} // namespace
