#include "dsp/engine/SpectralAnalyser.h"

#include "tests/dsp/engine/TestSignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using testSignals::Partial;

// Partials 20 or more bins apart leak below -100 dB into each other, so the phase-vocoder
// frequency of each is within 1e-3 Hz: a ratio centre / f is then good to 1e-5 of itself.
constexpr double ratioTolerance = 1e-5;
// Shares of two float magnitudes against a double DFT: a few float roundings of each.
constexpr double shareTolerance = 1e-5;
// The one-pole factor for 46 ms at 44100 Hz, H 512, is known to four digits (0.5739).
constexpr double givenFactorTolerance = 1e-4;

struct EngineSizes
{
    float sampleRate;
    int fftSize;
    int lookAhead;  // L
    int ringLength; // A
};

// The engine's sizes by rate: N from the factory, L from 55.86 ms of look-ahead, A = L + N/H + the
// hops of 300 ms + 1.
constexpr EngineSizes sizeTable[] = {
    {11025.0f, 2048, 3, 25}, {22050.0f, 2048, 5, 40}, {44100.0f, 4096, 5, 40},
    {48000.0f, 4096, 6, 44}, {96000.0f, 8192, 6, 44}, {192000.0f, 16384, 6, 44},
};

// What the engine sets after init: vibrato 5.9 Hz / 98 cents, Sensitivity 0.25, Transients 1,
// Smoothing 46 ms, PitchCorrect 0.
void applyEngineSettings(SpectralAnalyser& a)
{
    a.setVibratoRate(5.9f);
    a.setVibratoDepth(98.0f);
    a.setTransientWindow(30);
    a.setF0Floor(20.0f);
    a.setF0Top(1000.0f);
    a.setHarmonics(40);
    a.setHarmonicTolerance(25.0f);
    a.setThresholdDb(-10.0f);
    a.setTrackerTolerance(50.0f);
    a.setTrackerHold(23.0f);
    a.setHarmonicLimit(3000.0f);
    a.setTransientThreshold(-0.3f);
    a.setTransientHold(30.0f);
    a.setReleaseGain(1.0f);
    a.setSmoothing(46.0f);
    a.setPitchCorrect(0.0f);
}

// The engine's note grid for references of 440 Hz: note j of octave o at
// 440 * 2^((12 o + j - 45) / 12) Hz (C1 = 32.70 Hz up), up to 3000 Hz, 50 cents either side, ratio
// 2^(shift_j / 12).
std::vector<PitchRegion> noteGrid(const std::array<double, 12>& shifts, const std::array<bool, 12>& enabled)
{
    std::vector<PitchRegion> grid;
    for (int j = 0; j < 12; ++j)
    {
        for (int o = 0; o < 7; ++o)
        {
            const double f = 440.0 * std::exp2((12 * o + j - 45) / 12.0);
            if (f > 3000.0)
                continue;
            grid.push_back({static_cast<float>(f), static_cast<float>(f * std::exp2(-1.0 / 24.0)),
                            static_cast<float>(f * std::exp2(1.0 / 24.0)),
                            static_cast<float>(std::exp2(shifts[static_cast<std::size_t>(j)] / 12.0)),
                            enabled[static_cast<std::size_t>(j)]});
        }
    }
    return grid;
}

constexpr std::array<double, 12> noShifts{};
constexpr std::array<bool, 12> allEnabled{true, true, true, true, true, true, true, true, true, true, true, true};

std::vector<Partial> harmonicTone(double f0, int count)
{
    return testSignals::harmonics(f0, 1, count, [](int h) { return 1.0 / h; });
}

// An analyser set up as the engine sets it, its own pool of frames (one more than the ring, so no
// frame is reused while the ring holds it) and the signal it walks through one hop at a time.
class AnalyserRun
{
public:
    explicit AnalyserRun(float rate = 44100.0f, int n = 4096, int channelCount = 1)
        : sampleRate(rate),
          fftSize(n),
          hopSize(n / 8),
          channels(channelCount)
    {
        SpectralAnalyserConfig config;
        config.sampleRate = rate;
        config.fftSize = n;
        config.hopSize = hopSize;
        config.channels = channels;
        ready = analyser.init(config);
        if (!ready)
            return;
        applyEngineSettings(analyser);
        for (int i = 0; i <= analyser.ringLength(); ++i)
        {
            pool.push_back(std::make_unique<AnalysisFrame>());
            ready = ready && pool.back()->init(n, analyser.peakCapacity(), channels);
        }
        input.reset(new Vector<float>[static_cast<std::size_t>(channels)]);
        for (int c = 0; c < channels; ++c)
            input[c].allocate(n);
    }

    // Samples for `frames` hops of these partials on every channel.
    std::vector<float> signal(int frames, const std::vector<Partial>& partials) const
    {
        return testSignals::sumOfSines((frames - 1) * hopSize + fftSize, sampleRate, partials);
    }

    // Analyses the frame that starts at hop `hops` of the signal (left on channel 0, right on
    // channel 1, or left on both) and returns what the analyser hands back.
    AnalysisFrame* next(const std::vector<float>& left, const std::vector<float>* right = nullptr)
    {
        for (int c = 0; c < channels; ++c)
        {
            const std::vector<float>& s = c == 1 && right != nullptr ? *right : left;
            std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(hops) * hopSize, fftSize, input[c].getData());
        }
        newest = pool[static_cast<std::size_t>(hops) % pool.size()].get();
        ++hops;
        return analyser.analyse(*newest, input.get());
    }

    AnalysisFrame* frameOfHop(int hop) const { return pool[static_cast<std::size_t>(hop) % pool.size()].get(); }

    float sampleRate;
    int fftSize;
    int hopSize;
    int channels;
    bool ready = false;
    SpectralAnalyser analyser;
    std::vector<std::unique_ptr<AnalysisFrame>> pool;
    std::unique_ptr<Vector<float>[]> input;
    AnalysisFrame* newest = nullptr;
    int hops = 0;
};

// The peak of frame nearest to hz.
const SpectralPeak& peakNear(const AnalysisFrame& frame, double hz)
{
    const SpectralPeak* best = nullptr;
    for (const SpectralPeak& p : frame.peaks)
        if (std::isfinite(p.frequency) &&
            (best == nullptr || std::abs(p.frequency - hz) < std::abs(best->frequency - hz)))
            best = &p;
    if (best == nullptr)
        throw std::runtime_error("frame has no peaks");
    return *best;
}

// |X_k| of the Hann-windowed (w_i = (1 - cos(2 pi (i + 1) / (N + 1))) / 2) DFT of x, in double.
double hannDftMagnitude(const std::vector<float>& x, int n, int k)
{
    double re = 0.0;
    double im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i + 1) / (n + 1)));
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) * k / n;
        re += w * x[static_cast<std::size_t>(i)] * std::cos(a);
        im -= w * x[static_cast<std::size_t>(i)] * std::sin(a);
    }
    return std::hypot(re, im);
}

TEST(SpectralAnalyserLookAhead, TimeOfTheVibratoCrossingARegion)
{
    constexpr float givenMsTolerance = 0.005f; // 55.86 ms is given to two decimals
    EXPECT_NEAR(lookAheadMs(50.0f, 98.0f, 5.9f), 55.86f, givenMsTolerance);
    EXPECT_EQ(lookAheadMs(50.0f, 50.0f, 5.9f), 0.0f);
    EXPECT_EQ(lookAheadMs(60.0f, 50.0f, 5.9f), 0.0f);
}

// The vibrato setters move L (the frame whose ratios are decided) but never beyond the L0 the
// ring was sized for, so the frame handed back always has its ratios.
TEST(SpectralAnalyserLookAhead, VibratoSettersMoveLWithinTheRing)
{
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    run.analyser.setVibratoDepth(50.0f); // no deeper than the region: no look-ahead
    EXPECT_EQ(run.analyser.lookAheadFrames(), 0);
    run.analyser.setVibratoDepth(98.0f);
    run.analyser.setVibratoRate(8.0f); // 1/16 s - asin(50/98) / (8 pi) = 41.2 ms: 4 frames
    EXPECT_EQ(run.analyser.lookAheadFrames(), 4);
    run.analyser.setVibratoRate(2.0f); // 164.8 ms would be 15 frames
    EXPECT_EQ(run.analyser.lookAheadFrames(), 5);
    EXPECT_EQ(run.analyser.latency(), 2048 + 5 * 512);
}

class SpectralAnalyserSizes : public ::testing::TestWithParam<EngineSizes>
{
};

TEST_P(SpectralAnalyserSizes, LookAheadRingAndTheFrameHandedBack)
{
    const EngineSizes& s = GetParam();
    AnalyserRun run(s.sampleRate, s.fftSize);
    ASSERT_TRUE(run.ready);
    const int h = s.fftSize / 8;
    EXPECT_EQ(run.analyser.lookAheadFrames(), s.lookAhead);
    EXPECT_EQ(run.analyser.ringLength(), s.ringLength);
    EXPECT_EQ(run.analyser.latency(), s.fftSize / 2 + s.lookAhead * h);
    EXPECT_EQ(run.analyser.peakCapacity(), s.fftSize / 4);

    const std::vector<float> silence(static_cast<std::size_t>(2 * s.lookAhead + 4) * h + s.fftSize);
    for (int k = 0; k < s.lookAhead; ++k)
        ASSERT_EQ(run.next(silence), nullptr) << k;
    EXPECT_EQ(run.next(silence), run.frameOfHop(0));
    EXPECT_EQ(run.next(silence), run.frameOfHop(1));

    // After the ring is emptied, the first L frames again come back as null.
    run.analyser.clearRing();
    const int first = run.hops;
    for (int k = 0; k < s.lookAhead; ++k)
        ASSERT_EQ(run.next(silence), nullptr) << k;
    EXPECT_EQ(run.next(silence), run.frameOfHop(first));
}

INSTANTIATE_TEST_SUITE_P(Rates, SpectralAnalyserSizes, ::testing::ValuesIn(sizeTable),
                         [](const ::testing::TestParamInfo<EngineSizes>& info)
                         { return std::to_string(static_cast<int>(info.param.sampleRate)) + "Hz"; });

TEST(SpectralAnalyserFrames, RefusesAFrameOfAnotherSizeAndChangesNothing)
{
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    AnalysisFrame other;
    ASSERT_TRUE(other.init(2048, 512, 1));
    EXPECT_EQ(run.analyser.analyse(other, run.input.get()), nullptr);
    EXPECT_EQ(run.analyser.analyse(*run.pool[0], nullptr), nullptr);

    const std::vector<float> tone = run.signal(2, {{440.0, 0.5}});
    run.next(tone);
    EXPECT_EQ(run.newest->index, 0); // the refused frames took no slot
}

// Silence has no peaks, hands back frames without peaks, and shows nothing on the display.
TEST(SpectralAnalyserFrames, SilenceHasNoPeaksAndAnEmptyDisplay)
{
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    Vector<float> display;
    display.allocate(12);
    display.fill(1.0f);
    run.analyser.pitchClassDisplay(display, 440.0f);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(display[c], 0.0f) << "before the first frame, class " << c;

    const std::vector<float> silence(static_cast<std::size_t>(run.fftSize * 4));
    for (int k = 0; k < 20; ++k)
    {
        AnalysisFrame* back = run.next(silence);
        EXPECT_TRUE(run.newest->peaks.empty()) << k;
        if (back != nullptr)
        {
            EXPECT_TRUE(back->peaks.empty()) << k;
        }
    }
    run.analyser.pitchClassDisplay(display, 440.0f);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(display[c], 0.0f) << c;
}

// Region bounds around a measured peak frequency f: [low, high) with the mapped ratio expected.
struct BoundCase
{
    const char* name;
    std::vector<std::array<double, 3>> regions; // low / f, high / f, ratio
    float expected;
};

// The same signal analysed twice from a fresh analyser gives the same peak frequency, so regions
// can be bounded exactly at it.
TEST(SpectralAnalyserRegions, LowBoundBelongsHighBoundDoesNot)
{
    const double below = 1.0 / 1.02;
    const double above = 1.02;
    const std::vector<BoundCase> cases{
        {"exactly at low", {{1.0, above, 1.5}}, 1.5f},
        {"exactly at high of the last region", {{below, 1.0, 1.5}}, 1.0f},
        {"at the meeting point of two regions", {{1.0, above, 2.0}, {below, 1.0, 1.5}}, 2.0f},
        {"in a gap between regions", {{below, 1.0, 1.5}, {1.0001, above, 2.0}}, 1.0f},
        {"inside the middle of three",
         {{below * below, below, 1.25}, {below, above, 1.5}, {above, above * above, 2.0}},
         1.5f},
    };
    constexpr int frames = 3;
    float f = 0.0f;
    {
        AnalyserRun probe;
        ASSERT_TRUE(probe.ready);
        const std::vector<float> tone = probe.signal(frames, {{452.0, 0.5}});
        for (int k = 0; k < frames; ++k)
            probe.next(tone);
        f = peakNear(*probe.newest, 452.0).frequency;
        ASSERT_NEAR(f, 452.0f, 0.01f);
    }
    for (const BoundCase& c : cases)
    {
        AnalyserRun run;
        ASSERT_TRUE(run.ready);
        std::vector<PitchRegion> regions;
        for (const auto& r : c.regions)
        {
            // The bound that meets f is f itself; the other is a float product.
            const float low = r[0] == 1.0 ? f : static_cast<float>(f * r[0]);
            const float high = r[1] == 1.0 ? f : static_cast<float>(f * r[1]);
            regions.push_back({std::sqrt(low * high), low, high, static_cast<float>(r[2]), true});
        }
        run.analyser.setRegions(regions.data(), static_cast<int>(regions.size()));
        const std::vector<float> tone = run.signal(frames, {{452.0, 0.5}});
        for (int k = 0; k < frames; ++k)
            run.next(tone);
        const SpectralPeak& p = peakNear(*run.newest, 452.0);
        ASSERT_EQ(p.frequency, f) << c.name;
        EXPECT_EQ(p.ratio, c.expected) << c.name;
    }
}

// Each partial of a 220 Hz tone maps onto the note grid (before any tracking, in the newest frame):
// with PitchCorrect 0 it takes its note's ratio only; with 1 and the note enabled, also the pull
// centre / f; above the last region (3047 Hz) it keeps 1.
TEST(SpectralAnalyserRegions, PartialsTakeTheirNotesRatioAndPull)
{
    std::array<double, 12> shifts{};
    std::array<bool, 12> enabled{};
    for (int j = 0; j < 12; ++j)
    {
        shifts[static_cast<std::size_t>(j)] = 0.25 * (j - 5); // a different ratio on every note
        enabled[static_cast<std::size_t>(j)] = j % 2 == 1;    // C#, D#, F, G, A and B
    }
    const std::vector<PitchRegion> grid = noteGrid(shifts, enabled);
    ASSERT_EQ(grid.size(), 79u);

    for (const float pitchCorrect : {0.0f, 1.0f})
    {
        AnalyserRun run;
        ASSERT_TRUE(run.ready);
        run.analyser.setRegions(grid.data(), static_cast<int>(grid.size()));
        run.analyser.setPitchCorrect(pitchCorrect);
        constexpr int partials = 16;
        const std::vector<float> tone = run.signal(3, harmonicTone(220.0, partials));
        for (int k = 0; k < 3; ++k)
            run.next(tone);

        for (int h = 1; h <= partials; ++h)
        {
            const double hz = 220.0 * h;
            const double note = 69.0 + 12.0 * std::log2(hz / 440.0);
            const double nearest = std::round(note);
            const double centre = 440.0 * std::exp2((nearest - 69.0) / 12.0);
            const int pitchClass = static_cast<int>(nearest) % 12;
            double expected = 1.0;
            if (std::abs(note - nearest) < 0.5 && centre <= 3000.0)
            {
                const double pull =
                    enabled[static_cast<std::size_t>(pitchClass)] ? pitchCorrect * (centre / hz - 1.0) : 0.0;
                expected = std::exp2(shifts[static_cast<std::size_t>(pitchClass)] / 12.0) * (pull + 1.0);
            }
            const SpectralPeak& p = peakNear(*run.newest, hz);
            ASSERT_NEAR(p.frequency, hz, 0.01) << h;
            EXPECT_NEAR(p.ratio, expected, ratioTolerance * expected) << "partial " << h << " pull " << pitchCorrect;
        }
    }
}

// 452 Hz lies in the A region of 440 Hz (427.5 .. 452.9 Hz).
TEST(SpectralAnalyserRegions, A452HzToneInTheARegionIsPulledTo440)
{
    std::array<double, 12> shifts{};
    shifts[9] = 1.0;
    std::array<bool, 12> enabled = allEnabled;
    const std::vector<PitchRegion> grid = noteGrid(shifts, enabled);
    const double aRatio = std::exp2(1.0 / 12.0);
    struct Case
    {
        float pitchCorrect;
        bool aEnabled;
        double expected;
    };
    for (const Case& c : {Case{1.0f, true, aRatio * 440.0 / 452.0}, Case{1.0f, false, aRatio},
                          Case{0.5f, true, aRatio * (0.5 * (440.0 / 452.0 - 1.0) + 1.0)}, Case{0.0f, true, aRatio}})
    {
        std::vector<PitchRegion> regions = grid;
        for (PitchRegion& r : regions)
            if (std::abs(r.centre - 440.0f) < 0.01f)
                r.enabled = c.aEnabled;
        AnalyserRun run;
        ASSERT_TRUE(run.ready);
        run.analyser.setRegions(regions.data(), static_cast<int>(regions.size()));
        run.analyser.setPitchCorrect(c.pitchCorrect);
        const std::vector<float> tone = run.signal(3, {{452.0, 0.5}});
        for (int k = 0; k < 3; ++k)
            run.next(tone);
        EXPECT_NEAR(peakNear(*run.newest, 452.0).ratio, c.expected, ratioTolerance)
            << "pull " << c.pitchCorrect << " enabled " << c.aEnabled;
    }
}

// A steady 452 Hz harmonic tone with PitchCorrect 1 and Smoothing 0: once tracked, the frames handed
// back carry 440/452 on the fundamental and on every harmonic up to the 3000 Hz harmonic limit
// (even where a harmonic's own note would pull it elsewhere, as 1356 Hz towards E6), and 1 above.
TEST(SpectralAnalyserLookAhead, HarmonicsOfATrackedToneTakeItsRatio)
{
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    const std::vector<PitchRegion> grid = noteGrid(noShifts, allEnabled);
    run.analyser.setRegions(grid.data(), static_cast<int>(grid.size()));
    run.analyser.setPitchCorrect(1.0f);
    run.analyser.setSmoothing(0.0f);
    constexpr int frames = 40;
    const std::vector<float> tone = run.signal(frames, harmonicTone(452.0, 8));
    int checked = 0;
    for (int k = 0; k < frames; ++k)
    {
        const AnalysisFrame* back = run.next(tone);
        if (k < frames - 10)
            continue;
        ASSERT_NE(back, nullptr);
        for (int h = 1; h <= 8; ++h)
        {
            const SpectralPeak& p = peakNear(*back, 452.0 * h);
            ASSERT_NEAR(p.frequency, 452.0 * h, 0.01) << h;
            const double expected = 452.0 * h <= 3000.0 ? 440.0 / 452.0 : 1.0;
            EXPECT_NEAR(p.ratio, expected, ratioTolerance) << "frame " << k << " harmonic " << h;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 80);
}

// PitchCorrect switched from 0 to 1 under Smoothing 46 ms: from the next frame handed back on, the
// fundamental's ratio covers 1 - 0.5739 of the remaining way to its target per frame.
TEST(SpectralAnalyserLookAhead, SmoothingFollowsAPitchCorrectChange)
{
    constexpr double h = 0.5739;
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    const std::vector<PitchRegion> grid = noteGrid(noShifts, allEnabled);
    run.analyser.setRegions(grid.data(), static_cast<int>(grid.size()));
    constexpr int frames = 30;
    const std::vector<float> tone = run.signal(frames, harmonicTone(452.0, 4));
    double previous = 0.0;
    int steps = 0;
    for (int k = 0; k < frames; ++k)
    {
        if (k == 20)
            run.analyser.setPitchCorrect(1.0f);
        const AnalysisFrame* back = run.next(tone);
        if (k < 15)
            continue;
        ASSERT_NE(back, nullptr);
        const SpectralPeak& p = peakNear(*back, 452.0);
        if (k < 20)
        {
            EXPECT_EQ(p.ratio, 1.0f) << k;
        }
        else if (k < 25)
        {
            const double target = 440.0 / p.frequency;
            EXPECT_NEAR((p.ratio - target) / (previous - target), h, givenFactorTolerance) << k;
            ++steps;
        }
        previous = p.ratio;
    }
    EXPECT_EQ(steps, 5);
}

// After init no earlier frame exists to compare with: the first frame keeps its peaks steady while
// every bin of it counts as release, so a steady tone's region is in release (with the release gain) for the
// transient hold, ceil(ms / 1000 * 44100 / 512) frames, and steady again one frame later.
TEST(SpectralAnalyserTransients, FirstFrameReleaseLastsTheHoldInWholeFrames)
{
    struct Case
    {
        float holdMs;
        int holdFrames;
    };
    constexpr float releaseGain = 0.5f;
    for (const Case& c : {Case{30.0f, 3}, Case{50.0f, 5}, Case{23.3f, 3}})
    {
        AnalyserRun run;
        ASSERT_TRUE(run.ready);
        run.analyser.setTransientHold(c.holdMs);
        run.analyser.setReleaseGain(releaseGain);
        const int frames = c.holdFrames + 4;
        const std::vector<float> tone = run.signal(frames, harmonicTone(220.0, 10));
        for (int k = 0; k < frames; ++k)
        {
            run.next(tone);
            const SpectralPeak& p = peakNear(*run.newest, 220.0);
            if (k == 0)
            {
                EXPECT_EQ(p.state, peakStateSteady);
                EXPECT_EQ(p.gain, 1.0f);
                for (int b = 0; b < run.newest->binStates.getSize(); ++b)
                    ASSERT_EQ(run.newest->binStates[b], peakStateRelease) << b;
            }
            else if (k <= c.holdFrames)
            {
                EXPECT_EQ(p.state, peakStateRelease) << c.holdMs << " ms, frame " << k;
                EXPECT_EQ(p.gain, releaseGain) << k;
            }
            else
            {
                EXPECT_EQ(p.state, peakStateSteady) << c.holdMs << " ms, frame " << k;
                EXPECT_EQ(p.stateChanged, k == c.holdFrames + 1) << k;
                EXPECT_EQ(p.gain, 1.0f) << k;
            }
        }
    }
}

// The display sums the magnitudes of the kept fundamental candidates by pitch class (C = 0). Of a
// 220 Hz tone with partials 1/h, the fundamental and its octave (about -9 dB of its salience) are
// kept, both A; the fifth, E, stays below -10 dB.
TEST(SpectralAnalyserDisplay, HarmonicToneAt220HzShowsClassA)
{
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    const std::vector<float> tone = run.signal(4, harmonicTone(220.0, 8));
    for (int k = 0; k < 4; ++k)
        run.next(tone);
    Vector<float> display;
    display.allocate(12);
    run.analyser.pitchClassDisplay(display, 440.0f);
    double sum = 0.0;
    for (int c = 0; c < 12; ++c)
        sum += display[c];
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_EQ(display[9], 1.0f);

    // Against a reference of 20 kHz, 220 Hz is 78.07 semitones below note 69: note -9, class 3.
    run.analyser.pitchClassDisplay(display, 20000.0f);
    EXPECT_EQ(display[3], 1.0f);
}

// Two unrelated tones, 220 Hz (A) and 311 Hz (D#) at a fifth of the amplitude (about -13 dB): at
// -10 dB the weaker fundamental is dropped, at -20 dB it stays and the display splits by the two
// peaks' magnitudes.
TEST(SpectralAnalyserDisplay, ThresholdDecidesWhichFundamentalsCount)
{
    for (const float db : {-10.0f, -20.0f})
    {
        AnalyserRun run;
        ASSERT_TRUE(run.ready);
        run.analyser.setThresholdDb(db);
        const std::vector<float> tones = run.signal(4, {{220.0, 0.5}, {311.0, 0.1}});
        for (int k = 0; k < 4; ++k)
            run.next(tones);
        Vector<float> display;
        display.allocate(12);
        run.analyser.pitchClassDisplay(display, 440.0f);
        if (db == -10.0f)
        {
            EXPECT_EQ(display[9], 1.0f);
            EXPECT_EQ(display[3], 0.0f);
            continue;
        }
        // Magnitudes at the peak bins of the newest frame (hop 3), from a double DFT.
        const std::vector<float> frame(tones.begin() + 3 * run.hopSize, tones.begin() + 3 * run.hopSize + run.fftSize);
        const double a = hannDftMagnitude(frame, run.fftSize, peakNear(*run.newest, 220.0).bin);
        const double d = hannDftMagnitude(frame, run.fftSize, peakNear(*run.newest, 311.0).bin);
        EXPECT_NEAR(display[9], a / (a + d), shareTolerance);
        EXPECT_NEAR(display[3], d / (a + d), shareTolerance);
    }
}

// Three samples near the float limit overflow part of the spectrum: for a few frames some bins turn
// infinite or NaN and others not, so peaks carry NaN and finite frequencies side by side. The peaks
// still end sorted, NaN last, and the analyser goes on.
TEST(SpectralAnalyserFrames, OverflowingInputKeepsThePeakOrder)
{
    AnalyserRun run;
    ASSERT_TRUE(run.ready);
    constexpr int frames = 12;
    std::vector<float> tone = run.signal(frames, harmonicTone(220.0, 8));
    for (int i = 0; i < 3; ++i)
        tone[static_cast<std::size_t>(2096 + 7 * i)] = 3e38f;
    int mixed = 0;
    for (int k = 0; k < frames; ++k)
    {
        run.next(tone);
        const std::vector<SpectralPeak>& peaks = run.newest->peaks;
        std::size_t finite = 0;
        while (finite < peaks.size() && !std::isnan(peaks[finite].frequency))
            ++finite;
        for (std::size_t i = finite; i < peaks.size(); ++i)
            ASSERT_TRUE(std::isnan(peaks[i].frequency)) << k << " " << i;
        for (std::size_t i = 1; i < finite; ++i)
            ASSERT_LE(peaks[i - 1].frequency, peaks[i].frequency) << k << " " << i;
        mixed += finite > 0 && finite < peaks.size() ? 1 : 0;
    }
    EXPECT_GT(mixed, 0) << "no frame mixed NaN and finite frequencies";
    EXPECT_GT(peakNear(*run.newest, 220.0).magnitude, 0.0f); // clean frames analyse as before
}

// Many hops of a stereo gliding harmonic tone in noise, with a new note grid and a display read on
// every hop, as the engine runs them.
TEST(SpectralAnalyserAllocation, AnalyseAllocatesNothing)
{
    AnalyserRun run(44100.0f, 4096, 2);
    ASSERT_TRUE(run.ready);
    constexpr int frames = 200;
    const int length = (frames - 1) * run.hopSize + run.fftSize;
    std::vector<std::vector<float>> stereo(2, std::vector<float>(static_cast<std::size_t>(length)));
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double f0 = 200.0 * std::exp2(static_cast<double>(i) / length); // an octave's glide
        phase += 2.0 * std::numbers::pi * f0 / run.sampleRate;
        double s = 0.0;
        for (int h = 1; h <= 10; ++h)
            s += std::sin(h * phase) / h;
        stereo[0][static_cast<std::size_t>(i)] = static_cast<float>(0.3 * s);
        stereo[1][static_cast<std::size_t>(i)] = static_cast<float>(0.1 * std::sin(0.5 * phase));
    }
    testSignals::addWhiteNoise(stereo[0], 1e-3, 1);
    testSignals::addWhiteNoise(stereo[1], 1e-3, 2);
    std::array<double, 12> shifts{};
    shifts[2] = 1.0;
    const std::vector<PitchRegion> grid = noteGrid(shifts, allEnabled);
    run.analyser.setPitchCorrect(1.0f);
    Vector<float> display;
    display.allocate(12);

    int returned = 0;
    int peaks = 0;
    ScopedAllocationCount allocations;
    for (int k = 0; k < frames; ++k)
    {
        run.analyser.setRegions(grid.data(), static_cast<int>(grid.size()));
        returned += run.next(stereo[0], &stereo[1]) != nullptr ? 1 : 0;
        peaks += static_cast<int>(run.newest->peaks.size());
        run.analyser.pitchClassDisplay(display, 440.0f);
    }
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(returned, frames - 5);
    EXPECT_GT(peaks, frames * 10);
}
} // namespace
