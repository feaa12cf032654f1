// The key detector against a double-precision model written from the formulas alone
// (reference/KeyReference.h), block by block, on rendered music: what it hears, how it follows the
// tuning, the chroma it folds, the scores and the key it votes for. Each piece runs on the
// processor's own level and on the portable table, whose kernels and FFTs round differently.

#include "dsp/keydetect/CtKeRoN_If.h"

#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/dsp/vector/platform/FakeProcessor.h"
#include "tests/dsp/keydetect/reference/KeyReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using keyMaterial::Instrument;

// Bounds. The detector rounds to single precision (6e-8 relative) where the model does not:
// - tuning: every correction multiplies it by a float factor and rounds; over 16 corrections a
//   block for 16 blocks that is at most 256 half-ulps, 8e-6 relative. 1e-5 of 440 Hz is 4.4 mHz,
//   while a correction made on one side only moves it by up to 0.0256 % (110 mHz).
// - chroma: the tuning difference above moves the bin centres by 1e-5 relative, which at the top
//   bin (1661 Hz, 48 FFT bins from its lower edge) moves a triangular weight by 4e-4; on a peak of
//   up to ln 15 = 2.7, in a chroma normalised by a sum of some 20 such peaks, that is 5e-5 at most,
//   next to which the float spectrum's few 1e-7 do not count. A peak counted on one side only
//   moves a value by 0.03 or more.
// - scores: squares of chroma differences and the triad term, normalised over 24 keys whose raw
//   scores sum to about 15, pass a chroma error reduced about tenfold: 5e-6.
// - the vote's score: within Vote::scoreTolerance of those score errors (each confidence,
//   50 sqrt(gap), is steep near a small gap), exactly equal where every confidence is clamped.
constexpr double tuningBound = 1e-5; // relative
constexpr double chromaBound = 5e-5; // per pitch class, chroma summing to 1
constexpr double scoreBound = 5e-6;  // per key, scores summing to 1

// A best key within twice the score bound of the next may come out either way in float: such
// queries compare only their continuous values, and must stay rare.
constexpr double nearTie = 2.0 * scoreBound;
// The material keeps its tuning corrections and its chroma peaks clear of their thresholds (the
// dead band of 0.005 of the resonators' balance; a maximum on the edge of a bin's range against its
// neighbour outside), by more than the float analysis can move them, which the model checks: there
// a decision taken the other way would make the two drift apart for good.
constexpr double deadBandMargin = 1e-4;
constexpr double peakMargin = 1e-4;

struct Case
{
    const char* name;
    std::vector<keyMaterial::Note> notes;
    Instrument instrument;
    int rate;
    int channels;
    double a4;
    double seconds;
};

double largestDifference(const float* actual, const double* expected, int n)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
    return worst;
}

// The largest difference of one quantity over the run and where it first passed its bound, so that
// a fault reports once per quantity instead of once per block.
struct Tally
{
    double worst = 0.0;
    long firstOver = -1;
    int count = 0;

    void add(double difference, double bound, long where)
    {
        ++count;
        worst = std::max(worst, difference);
        if (!(difference <= bound) && firstOver < 0)
            firstOver = where;
    }
};

void expectWithin(const char* quantity, const Tally& tally, const std::string& bound)
{
    if (tally.firstOver >= 0)
        ADD_FAILURE() << quantity << " differs by up to " << tally.worst << " (bound " << bound
                      << "), first after sample " << tally.firstOver;
}

// Exactly equal where every confidence is clamped at 1; else within what the score errors allow,
// plus the float rounding of the sum.
double voteScoreBound(const keyReference::Vote& vote)
{
    const double tolerance = vote.scoreTolerance(scoreBound);
    return tolerance > 0.0 ? tolerance + 1e-6 : 0.0;
}

struct DestroyDetector
{
    void operator()(CtKeRoN_If* p) const { CtKeRoN_If::DestroyInstance(p); }
};

class KeyDetectorReference : public FakeProcessorTest, public testing::WithParamInterface<std::tuple<Case, bool>>
{
};

TEST_P(KeyDetectorReference, AgreesBlockByBlock)
{
    const auto& [c, portable] = GetParam();
    if (portable)
    {
        cpu.hasCpuid = false; // the detector dispatches again as it is made
        present();
    }
    const auto signal = keyMaterial::render(c.notes, c.instrument, c.rate, c.channels, c.seconds, c.a4);

    CtKeRoN_If* instance = nullptr;
    ASSERT_EQ(CtKeRoN_If::CreateInstance(instance, c.rate, c.channels, 0.0f, false), 0);
    const std::unique_ptr<CtKeRoN_If, DestroyDetector> detector(instance);
    keyReference::KeyDetector reference(c.rate);

    constexpr int hostBlock = 512;
    std::vector<std::vector<float>> scratch(signal.size(), std::vector<float>(hostBlock));
    std::vector<float*> rows;
    for (auto& row : scratch)
        rows.push_back(row.data());
    // Per analysed block, and per host block for the overall key.
    Tally tuning, recentChroma, recentScore, recentKey, blockKey, blockScore;
    Tally overallChroma, keyScores, overallKey, overallScore;
    int ties = 0;

    for (size_t start = 0; start + hostBlock <= signal[0].size(); start += hostBlock)
    {
        std::vector<const float*> input;
        for (size_t ch = 0; ch < signal.size(); ++ch)
        {
            input.push_back(signal[ch].data() + start);
            std::copy_n(input.back(), hostBlock, scratch[ch].begin()); // the detector works in place
        }
        ASSERT_EQ(detector->process(rows.data(), hostBlock), 0);
        const int completed = reference.feed(input, hostBlock);
        ASSERT_LE(completed, 1);
        const auto where = static_cast<long>(start + hostBlock);

        if (completed == 1)
        {
            // The recent key and the vote with this block's own latest scores: asked before
            // getOverallKey, which replaces the latest scores by those of the overall chroma.
            const auto& expected = reference.analysedBlocks().back();
            KeyResult recent{};
            float chroma[12];
            ASSERT_EQ(detector->getKey(&recent, chroma), 0);
            tuning.add(std::abs(recent.tuningFrequency / expected.tuning - 1.0), tuningBound, where);
            recentChroma.add(largestDifference(chroma, expected.recentChroma.data(), 12), chromaBound, where);
            recentScore.add(std::abs(recent.keyScore - expected.recentScore), scoreBound, where);
            if (expected.recentGap >= nearTie)
                recentKey.add(recent.keyIndex == expected.recentKey ? 0.0 : 1.0, 0.0, where);
            const auto& vote = expected.blockVote;
            if (vote.smallestVoterGap >= nearTie)
            {
                blockKey.add(recent.overallKeyIndex == vote.key ? 0.0 : 1.0, 0.0, where);
                blockScore.add(std::abs(recent.overallKeyScore - vote.score), voteScoreBound(vote), where);
            }
        }

        KeyResult overall{};
        float chroma[12] = {};
        float scores[24] = {};
        ASSERT_EQ(detector->getOverallKey(&overall, chroma, scores), 0);
        const auto vote = reference.overall();
        if (vote.key < 0)
        {
            ASSERT_EQ(overall.keyIndex, -1);
            continue;
        }
        overallChroma.add(largestDifference(chroma, reference.overallChroma().data(), 12), chromaBound, where);
        keyScores.add(largestDifference(scores, vote.keyScores.data(), 24), scoreBound, where);
        if (vote.smallestVoterGap < nearTie)
        {
            ++ties;
            continue;
        }
        overallKey.add(overall.keyIndex == vote.key ? 0.0 : 1.0, 0.0, where);
        overallScore.add(std::abs(overall.keyScore - vote.score), voteScoreBound(vote), where);
    }

    expectWithin("the tuning (relative)", tuning, std::to_string(tuningBound));
    expectWithin("the recent chroma", recentChroma, std::to_string(chromaBound));
    expectWithin("the recent key's score", recentScore, std::to_string(scoreBound));
    expectWithin("the recent key (1: another key)", recentKey, "0");
    expectWithin("the block's vote (1: another key)", blockKey, "0");
    expectWithin("the block vote's score", blockScore, "of voteScoreBound");
    expectWithin("the overall chroma", overallChroma, std::to_string(chromaBound));
    expectWithin("the overall key scores", keyScores, std::to_string(scoreBound));
    expectWithin("the overall key (1: another key)", overallKey, "0");
    expectWithin("the overall score", overallScore, "of voteScoreBound");
    EXPECT_GE(tuning.count, 9);
    EXPECT_LE(ties, overallKey.count / 10);
    EXPECT_GE(reference.margins().tuningDeadBand, deadBandMargin);
    EXPECT_GE(reference.margins().peakTest, peakMargin);
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// One block of 4096 samples per 0.5 s, less the resampler's look-ahead: the cadence and the loop
// run over 9 blocks, the melody over 16 (past the 15 frames of the recent chroma). The keys are
// chosen for their margins.
INSTANTIATE_TEST_SUITE_P(
    Music, KeyDetectorReference,
    testing::Combine(testing::Values(Case{"CadenceInFSharpMajor", keyMaterial::cadence({6, true}, 5.0),
                                          Instrument::piano, 48000, 1, 440.0, 5.0},
                                     Case{"MelodyInEbMajorAt446HzStereo", keyMaterial::melody({3, true}, 8.5),
                                          Instrument::strings, 44100, 2, 446.0, 8.5},
                                     Case{"ChordLoopInDMinorAt434HzStereo", keyMaterial::chordLoop({2, false}, 5.0),
                                          Instrument::organ, 48000, 2, 434.0, 5.0}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<Case, bool>>& info)
    { return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Portable" : "ThisProcessor"); });
} // namespace
