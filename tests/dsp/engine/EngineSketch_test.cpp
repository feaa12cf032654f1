#include "tests/dsp/engine/EngineSketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace engineSketch
{
// gtest names a failing run by its scenario, not by its bytes.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name();
}
} // namespace engineSketch

// The engine's output at every processor level this machine offers against its output at level 0,
// and the levels against each other, all computed in this run (see EngineSketch.h).
namespace
{
using namespace engineSketch;

// Where the levels differ. Magnitudes and phases come from the same estimate kernels at every level
// (the engine's complex vectors), so the estimates' own error (1.5 x 2^-12 raw, about 2^-22 after
// their Newton step, and vendor-specific in its last bits) is the same at every level and cancels;
// the levels' FFTs differ by rounding, two of them within 4 FLT_EPSILON log2 N = 5.7e-6 of a frame's
// norm at N = 4096 (the FFT classes' tests).
constexpr double fftAgreement = 4.0 * FLT_EPSILON * 12.0;
// Bounds on the RMS of the difference between two levels' outputs, relative to the signal's, over
// a channel. A wrong bin, sign, scale or window at one level differs by the order of the signal.
// With the ratio smoothed, each partial's phase carries the frames' rounding from hop to hop; at most
// fftAgreement a hop over the 2.5 s run's 234 hops (512 samples at 48 kHz) is 1.3e-3.
constexpr double smoothedAgreement = 234 * fftAgreement;
// With the ratio following each hop's pitch estimate unsmoothed, the estimate's rounding enters
// every hop's phase advance: over one half-second segment (43 hops at 44.1 kHz) a 2 kHz partial
// turns 143 rad a hop, 6150 rad in all, and ends 6150 x 5.7e-6 = 0.035 rad apart, 3.5 % of its
// amplitude; 5 % leaves room for the partials above it.
constexpr double unsmoothedAgreement = 0.05;

// A frame of 4096 samples spans its block and reaches into both neighbours, so rounding in a quiet
// block (a tail after a loud one) scales with the loudest of the three.
double neighbourhoodL1(const std::vector<BlockSketch>& blocks, std::size_t b)
{
    double largest = blocks[b].l1;
    if (b > 0)
        largest = std::max(largest, blocks[b - 1].l1);
    if (b + 1 < blocks.size())
        largest = std::max(largest, blocks[b + 1].l1);
    return largest;
}

struct LevelRun
{
    int level;
    engineRun::Audio out;
    std::vector<std::vector<BlockSketch>> sketches; // per channel
};

LevelRun runAt(const Scenario& s, const engineRun::Audio& in, int level)
{
    LevelRun r{level, runScenario(s, in, level).out, {}};
    for (const std::vector<float>& channel : r.out)
        r.sketches.push_back(sketch(channel));
    return r;
}

// The RMS of a - b over the RMS of b.
double relativeRmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double difference = 0.0;
    double signal = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i)
    {
        const double d = static_cast<double>(a[i]) - b[i];
        difference += d * d;
        signal += static_cast<double>(b[i]) * b[i];
    }
    return std::sqrt(difference / signal);
}

void expectAgreement(const LevelRun& run, const LevelRun& reference, double agreement)
{
    SCOPED_TRACE("level " + std::to_string(run.level) + " against level " + std::to_string(reference.level));
    ASSERT_EQ(run.out.size(), reference.out.size());
    for (std::size_t c = 0; c < run.out.size(); ++c)
    {
        const std::vector<BlockSketch>& now = run.sketches[c];
        const std::vector<BlockSketch>& then = reference.sketches[c];
        ASSERT_EQ(now.size(), then.size());
        for (std::size_t b = 0; b < now.size(); ++b)
        {
            // Silence must stay exactly silent. Elsewhere both the L1 norm and a projection move by at
            // most the L1 norm of the sample differences, `agreement` of the signal around the block.
            const double allowed = then[b].l1 == 0.0 ? 0.0 : agreement * neighbourhoodL1(then, b);
            EXPECT_NEAR(now[b].l1, then[b].l1, allowed) << "channel " << c << " block " << b;
            for (int p = 0; p < projections; ++p)
                EXPECT_NEAR(now[b].projection[p], then[b].projection[p], allowed)
                    << "channel " << c << " block " << b << " projection " << p;
        }
        EXPECT_LE(relativeRmsDifference(run.out[c], reference.out[c]), agreement) << "channel " << c;
    }
}

class EngineSketchTest : public testing::TestWithParam<Scenario>
{
};

TEST_P(EngineSketchTest, EveryLevelAgreesWithLevel0AndTheOthers)
{
    const Scenario s = GetParam();
    const engineRun::Audio in = scenarioInput(s);
    std::vector<LevelRun> runs;
    for (const int level : offeredLevels())
    {
        runs.push_back(runAt(s, in, level));
        ASSERT_EQ(runs.back().out.size(), static_cast<std::size_t>(s.channels)) << "level " << level;
    }

    for (const std::vector<BlockSketch>& blocks : runs.front().sketches)
    {
        double largestL1 = 0.0;
        for (const BlockSketch& b : blocks)
            largestL1 = std::max(largestL1, b.l1);
        EXPECT_GT(largestL1, 100.0) << "the scenario must make sound";
    }

    const double agreement = s.settings->smoothingMs > 0.0f ? smoothedAgreement : unsmoothedAgreement;
    for (std::size_t i = 0; i < runs.size(); ++i)
        for (std::size_t j = i + 1; j < runs.size(); ++j)
            expectAgreement(runs[j], runs[i], agreement);
}

INSTANTIATE_TEST_SUITE_P(Runs, EngineSketchTest, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name(); });
} // namespace
