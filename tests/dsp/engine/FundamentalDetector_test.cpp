#include "dsp/engine/FundamentalDetector.h"

#include "tests/dsp/engine/ReferenceFundamentalDetector.h"
#include "tests/dsp/engine/TestSignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr float sampleRate = 44100.0f;
constexpr int fftSize = 4096;
constexpr int peakCapacity = fftSize / 4;
constexpr float searchTop = 1000.0f;

// A salience is a float sum of a few dozen products below 10: a handful of roundings of 2^-23.
constexpr float salienceTolerance = 1e-5f;
// A salience near 1 built from two terms: two roundings of 1.
constexpr float nearOneTolerance = 4 * FLT_EPSILON;

struct HandPeak
{
    float hz;
    float magnitude;
};

// Sum of 1/(2h - 1) for h = 1 .. count: what a candidate removes when it wins over count
// full-magnitude harmonics.
double weightSum(int count)
{
    double s = 0.0;
    for (int h = 1; h <= count; ++h)
        s += 1.0 / (2 * h - 1);
    return s;
}

class FundamentalDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.init(fftSize, peakCapacity, 1));
        ASSERT_TRUE(detector.init(sampleRate, peakCapacity, searchTop));
        out.allocate(detector.candidateCapacity());
    }

    // Peak j gets bin j + 1, whose magnitude is the peak's: the detector reads the bin, not the record.
    void setPeaks(const std::vector<HandPeak>& list)
    {
        frame.peaks.clear();
        frame.magnitude.fill(0.0f);
        for (const HandPeak& p : list)
        {
            SpectralPeak peak;
            peak.bin = peak.start = peak.end = static_cast<int>(frame.peaks.size()) + 1;
            peak.frequency = p.hz;
            frame.magnitude[peak.bin] = p.magnitude;
            frame.peaks.push_back(peak);
        }
    }

    // noise: the standard deviation of a white noise floor added to the partials.
    void setSignal(const std::vector<testSignals::Partial>& partials, double noise = 0.0)
    {
        std::vector<float> x = testSignals::sumOfSines(fftSize, sampleRate, partials);
        if (noise > 0.0)
            testSignals::addWhiteNoise(x, noise, 2106u);
        spectrum.analyse(x, frame);
        testSignals::localMaximumPeaks(frame, fftSize, sampleRate);
    }

    std::vector<int> detect()
    {
        int count = -1;
        detector.detect(frame, out, count);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, out.getSize());
        std::vector<int> found(out.getData(), out.getData() + std::max(count, 0));
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()) &&
                    std::adjacent_find(found.begin(), found.end()) == found.end());
        return found;
    }

    int peakAt(float hz) const
    {
        for (int j = 0; j < static_cast<int>(frame.peaks.size()); ++j)
            if (frame.peaks[j].frequency == hz)
                return j;
        ADD_FAILURE() << "no peak at " << hz;
        return -1;
    }

    // The peak whose bin is nearest hz.
    int peakNear(double hz) const
    {
        int best = -1;
        for (int j = 0; j < static_cast<int>(frame.peaks.size()); ++j)
            if (best < 0 || std::abs(frame.peaks[j].frequency - hz) < std::abs(frame.peaks[best].frequency - hz))
                best = j;
        return best;
    }

    int strongest(const std::vector<int>& found) const
    {
        return *std::max_element(found.begin(), found.end(),
                                 [&](int a, int b) { return detector.salienceOf(a) < detector.salienceOf(b); });
    }

    static bool contains(const std::vector<int>& found, int peak)
    {
        return std::find(found.begin(), found.end(), peak) != found.end();
    }

    AnalysisFrame frame;
    FundamentalDetector detector;
    Vector<int> out;
    testSignals::HannSpectrum spectrum{fftSize};
};

TEST(FundamentalDetector, CandidateCapacityFollowsThePeakCapacityAndTheTop)
{
    FundamentalDetector detector;
    ASSERT_TRUE(detector.init(44100.0f, 1024, 1000.0f));
    EXPECT_EQ(detector.candidateCapacity(), 46);
}

TEST(FundamentalDetector, InitRejectsImpossibleSizesAndAnUninitialisedDetectorFindsNothing)
{
    AnalysisFrame frame;
    ASSERT_TRUE(frame.init(fftSize, peakCapacity, 1));
    SpectralPeak peak;
    peak.bin = 10;
    peak.frequency = 200.0f;
    frame.magnitude[10] = 1.0f;
    frame.peaks.push_back(peak);
    Vector<int> out;
    out.allocate(8);

    FundamentalDetector detector;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float rate;
        int peaks;
        float top;
    };
    for (const Case& c :
         {Case{0.0f, 1024, 1000.0f}, Case{-44100.0f, 1024, 1000.0f}, Case{nan, 1024, 1000.0f}, Case{inf, 1024, 1000.0f},
          Case{44100.0f, 0, 1000.0f}, Case{44100.0f, 1024, nan}, Case{44100.0f, 1024, inf}})
        EXPECT_FALSE(detector.init(c.rate, c.peaks, c.top)) << c.rate << ", " << c.peaks << ", " << c.top;

    int count = -1;
    detector.detect(frame, out, count);
    EXPECT_EQ(count, 0);

    // A top at or below 20 Hz still leaves room for the one candidate that is always examined.
    ASSERT_TRUE(detector.init(44100.0f, 1024, 20.0f));
    EXPECT_EQ(detector.candidateCapacity(), 1);
    detector.detect(frame, out, count);
    EXPECT_EQ(count, 1);
}

// A peak is harmonic h of a 100 Hz candidate when the one whole number within +-29 cents of its
// ratio is h. Seen through the candidate's salience: with the 100 Hz peak at 1 and the other at 0.01,
// the candidate wins once, taking 1 + 0.01 / (2h - 1), and the 1 % stop rule ends the search.
struct HarmonicCase
{
    float hz;
    int harmonic; // 0: none
};

class HarmonicNumber : public FundamentalDetectorTest, public ::testing::WithParamInterface<HarmonicCase>
{
};

TEST_P(HarmonicNumber, OfAPeakAgainstA100HzCandidate)
{
    constexpr float quiet = 0.01f;
    setPeaks({{100.0f, 1.0f}, {GetParam().hz, quiet}});
    const std::vector<int> found = detect();
    ASSERT_EQ(found, std::vector<int>{0});
    const int h = GetParam().harmonic;
    const double expected = 1.0 + (h == 0 ? 0.0 : quiet / (2.0 * h - 1.0));
    EXPECT_NEAR(detector.salienceOf(0), expected, nearOneTolerance);
}

float twoHundredPlusCents(double cents)
{
    return static_cast<float>(200.0 * std::pow(2.0, cents / 1200.0));
}

// Exactly 29 cents above 200 Hz in the sieve's own float arithmetic: the ratio to 100 Hz * 2^(29/1200)
// is exactly 2, and the tolerance is inclusive.
float twoHundredPlus29Cents()
{
    return 2.0f * (100.0f * static_cast<float>(std::pow(2.0, 29.0 / 1200.0)));
}

INSTANTIATE_TEST_SUITE_P(
    FundamentalDetector, HarmonicNumber,
    ::testing::Values(HarmonicCase{101.0f, 1}, HarmonicCase{200.0f, 2}, HarmonicCase{twoHundredPlus29Cents(), 2},
                      HarmonicCase{twoHundredPlusCents(28.5), 2}, HarmonicCase{twoHundredPlusCents(-28.5), 2},
                      HarmonicCase{twoHundredPlusCents(29.5), 0}, HarmonicCase{twoHundredPlusCents(-29.5), 0},
                      HarmonicCase{301.0f, 3}, HarmonicCase{305.0f, 3}, HarmonicCase{306.0f, 0},
                      HarmonicCase{3900.0f, 39}, HarmonicCase{3950.0f, 0}, HarmonicCase{4000.0f, 40},
                      HarmonicCase{4100.0f, 0}));

// Hand-made spectra whose saliences follow from the weights alone.
struct SpectrumCase
{
    const char* name;
    std::vector<HandPeak> peaks;
    std::vector<HandPeak> saliences; // expected salience of the peak at each frequency
    float strongestHz;
};

class HandMadeSpectrum : public FundamentalDetectorTest, public ::testing::WithParamInterface<SpectrumCase>
{
};

TEST_P(HandMadeSpectrum, GivesTheSaliencesTheWeightsImply)
{
    setPeaks(GetParam().peaks);
    const std::vector<int> found = detect();
    ASSERT_FALSE(found.empty());
    for (const HandPeak& s : GetParam().saliences)
    {
        const int j = peakAt(s.hz);
        EXPECT_TRUE(contains(found, j)) << s.hz;
        EXPECT_NEAR(detector.salienceOf(j), s.magnitude, salienceTolerance) << s.hz;
    }
    EXPECT_EQ(strongest(found), peakAt(GetParam().strongestHz));
}

std::vector<HandPeak> equalHarmonics(float f0, int first, int last)
{
    std::vector<HandPeak> peaks;
    for (int h = first; h <= last; ++h)
        peaks.push_back({f0 * static_cast<float>(h), 1.0f});
    return peaks;
}

// 100 .. 1000 Hz: the 100 Hz peak wins first and takes sum 1/(2h - 1) over its ten harmonics,
// leaving 1 - 1/(2h - 1) of partial h. The 200 Hz peak wins next with what is left of its own
// peak (2/3) and of its harmonics 400 .. 1000 Hz (partials 4, 6, 8, 10 of 100 Hz); neither
// wins again.
float twoHundredAfterTheFundamental()
{
    double s = 0.0;
    for (int g = 1; g <= 5; ++g)
        s += (1.0 - 1.0 / (2 * (2 * g) - 1)) / (2 * g - 1);
    return static_cast<float>(s);
}

INSTANTIATE_TEST_SUITE_P(
    FundamentalDetector, HandMadeSpectrum,
    ::testing::Values(
        SpectrumCase{"SingleSinusoid", {{200.0f, 0.7f}}, {{200.0f, 0.7f}}, 200.0f},
        // The octave keeps 2/3 after the fundamental's win and takes exactly that next.
        SpectrumCase{"FundamentalAndOctave",
                     {{100.0f, 1.0f}, {200.0f, 1.0f}},
                     {{100.0f, 4.0f / 3.0f}, {200.0f, 2.0f / 3.0f}},
                     100.0f},
        SpectrumCase{"HarmonicTone100To1000",
                     equalHarmonics(100.0f, 1, 10),
                     {{100.0f, static_cast<float>(weightSum(10))}, {200.0f, twoHundredAfterTheFundamental()}},
                     100.0f},
        // Missing fundamental: only present peaks are candidates. 200 Hz collects 200, 400, 600,
        // 800, 1000 Hz as its harmonics 1 .. 5 (300 Hz is 1.5 times it: none) and is strongest.
        SpectrumCase{
            "MissingFundamental", equalHarmonics(100.0f, 2, 10), {{200.0f, static_cast<float>(weightSum(5))}}, 200.0f}),
    [](const ::testing::TestParamInfo<SpectrumCase>& info) { return std::string(info.param.name); });

// Which peaks are candidates at all: from the first at or above 20 Hz to the last at or below the
// top, that first one even when it lies above the top; nothing when it lies above 10 kHz.
struct RangeCase
{
    const char* name;
    std::vector<float> hz;
    float top;
    std::vector<int> expected;
};

class CandidateRange : public FundamentalDetectorTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(CandidateRange, SpansTheFirstPeakFrom20HzToTheTop)
{
    std::vector<HandPeak> peaks;
    for (float hz : GetParam().hz)
        peaks.push_back({hz, 1.0f});
    setPeaks(peaks);
    detector.setF0Top(GetParam().top);
    EXPECT_EQ(detect(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    FundamentalDetector, CandidateRange,
    ::testing::Values(RangeCase{"NoPeaks", {}, 1000.0f, {}},
                      RangeCase{"AllBelow20Hz", {5.0f, 10.0f, 19.99f}, 1000.0f, {}},
                      RangeCase{"TwentyHzIsIn", {19.99f, 20.0f}, 1000.0f, {1}},
                      RangeCase{"OnlyAbove1000Hz", {1500.0f, 3000.0f, 4500.0f}, 1000.0f, {0}},
                      RangeCase{"OnlyAbove1000HzAfterALowOne", {10.0f, 1500.0f, 3000.0f}, 1000.0f, {1}},
                      RangeCase{"FirstAbove10kHz", {10.0f, 12000.0f}, 1000.0f, {}},
                      // 130, 1000 and 1100 Hz are no harmonics of each other: each wins on its own.
                      RangeCase{"TopIsInclusive", {130.0f, 1000.0f, 1100.0f}, 1000.0f, {0, 1}},
                      RangeCase{"RaisedTop", {130.0f, 1000.0f, 1100.0f}, 1100.0f, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// With a top of 300 Hz, 200 and 201 Hz are the candidates. 200 Hz scores itself and 201 Hz (its
// harmonic 1): 2. 201 Hz scores itself and, as its harmonic 2, 407.5 Hz, which lies beyond 200 Hz's
// 29 cents: 1 + 3/3 = 2. The first strictly greater score wins, so 200 Hz takes the tie and both its
// peaks, and never wins again: its salience stays 2. (Had 201 Hz won, 200 Hz would have kept only
// itself, 1.) 201 Hz wins later iterations through 407.5 Hz.
TEST_F(FundamentalDetectorTest, OfEqualScoresTheLowerCandidateWins)
{
    detector.setF0Top(300.0f);
    setPeaks({{200.0f, 1.0f}, {201.0f, 1.0f}, {407.5f, 3.0f}});
    EXPECT_EQ(detect(), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(detector.salienceOf(0), 2.0f);
}

// Ties after the first round go to the lower candidate too. With a top of 500 Hz, 400 Hz claims
// 402 Hz (its harmonic 1) and 801 Hz (harmonic 2); 402 Hz claims 407.5 Hz and 801 Hz. Both score
// 4.5 and 400 Hz takes the first round; 402 Hz the second, with 407.5 Hz and a third of what is
// left of 801 Hz: 0.5 + 4/3. From then on both score a third of 801 Hz's residual alone, a tie in
// every round, and each goes to 400 Hz, so 402 Hz's salience never grows.
TEST_F(FundamentalDetectorTest, LaterTiesGoToTheLowerCandidateToo)
{
    detector.setF0Top(500.0f);
    setPeaks({{400.0f, 0.5f}, {402.0f, 2.0f}, {407.5f, 0.5f}, {801.0f, 6.0f}});
    EXPECT_EQ(detect(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(detector.salienceOf(1), 0.5 + 4.0 / 3.0, salienceTolerance);
}

// With a top of 200 Hz only the 100 Hz peak is a candidate; each win takes a 1/5 of what is left
// of its third harmonic at 300 Hz. Start total 2, so the search stops once that residual is at most
// 0.02: 0.8^17 = 0.0225 still runs an iteration, 0.8^18 = 0.018 ends it.
TEST_F(FundamentalDetectorTest, StopsWhenTheResidualFallsTo1PercentOfTheStart)
{
    setPeaks({{100.0f, 1.0f}, {300.0f, 1.0f}});
    detector.setF0Top(200.0f);
    ASSERT_EQ(detect(), std::vector<int>{0});
    EXPECT_NEAR(detector.salienceOf(0), 1.0 + (1.0 - std::pow(0.8, 18)), salienceTolerance);

    // A residual below 1 % of the start total is never searched; one above it is.
    setPeaks({{100.0f, 1.0f}, {250.0f, 0.005f}});
    detector.setF0Top(1000.0f);
    EXPECT_EQ(detect(), std::vector<int>{0});
    setPeaks({{100.0f, 1.0f}, {250.0f, 0.02f}});
    EXPECT_EQ(detect(), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(detector.salienceOf(1), 0.02f);
}

// The 1 % rule compares with the float sum of the residuals, down to its last bit. 200 Hz (magnitude
// 1) wins the first round and empties its peak; 310 Hz (magnitude x, no harmonic of it) is searched
// next exactly when 0.01 (1 + x) < x in float. The magnitudes step bit by bit across x = 1/99.
TEST_F(FundamentalDetectorTest, TheStopRuleHoldsToTheLastBit)
{
    int searched = 0;
    int stopped = 0;
    float x = 1.0f / 99.0f;
    for (int i = 0; i < 4; ++i)
        x = std::nextafter(x, 0.0f);
    for (int step = 0; step <= 8; ++step, x = std::nextafter(x, 1.0f))
    {
        setPeaks({{200.0f, 1.0f}, {310.0f, x}});
        const bool searchOn = 0.01f * (1.0f + x) < x;
        EXPECT_EQ(detect(), searchOn ? (std::vector<int>{0, 1}) : std::vector<int>{0}) << x;
        ++(searchOn ? searched : stopped);
    }
    EXPECT_GT(searched, 0); // the steps straddle the edge
    EXPECT_GT(stopped, 0);
}

// Harmonic 40 keeps 78/79 of its residual per win, far above 1 %: only the 30-iteration limit ends it.
TEST_F(FundamentalDetectorTest, StopsAfterThirtyIterations)
{
    setPeaks({{100.0f, 1.0f}, {4000.0f, 1.0f}});
    ASSERT_EQ(detect(), std::vector<int>{0});
    EXPECT_NEAR(detector.salienceOf(0), 1.0 + (1.0 - std::pow(78.0 / 79.0, 30)), salienceTolerance);
}

// Real audio: Hann-windowed FFT of N = 4096 at 44100 Hz, every local maximum a peak. Partials sit on
// bins so that bin-centre frequencies are exact. A noise floor 54 dB below a partial of amplitude 0.5
// adds a score of weak peaks below 1000 Hz, which are candidates too.
constexpr double binWidth = sampleRate / fftSize; // 10.77 Hz
constexpr double noiseFloor = 1e-3;

TEST_F(FundamentalDetectorTest, ASinusoidsPeakIsTheStrongestCandidate)
{
    for (double hz : {200.0, 40 * binWidth, 987.0})
    {
        setSignal({{hz, 0.5}}, noiseFloor);
        const std::vector<int> found = detect();
        ASSERT_FALSE(found.empty()) << hz;
        const int peak = peakNear(hz);
        EXPECT_EQ(strongest(found), peak) << hz;
        EXPECT_LE(std::abs(frame.peaks[peak].frequency - hz), binWidth / 2) << hz;
        EXPECT_GE(detector.salienceOf(peak), frame.magnitude[frame.peaks[peak].bin]) << hz;
    }
}

struct ToneCase
{
    const char* name;
    int f0Bin;
    std::vector<double> amplitudes; // of harmonics 1, 2, ...
    double noise;
};

class HarmonicTone : public FundamentalDetectorTest, public ::testing::WithParamInterface<ToneCase>
{
};

TEST_P(HarmonicTone, FundamentalOutweighsItsOctaveAndFifth)
{
    const double f0 = GetParam().f0Bin * binWidth;
    const std::vector<double>& a = GetParam().amplitudes;
    setSignal(testSignals::harmonics(f0, 1, static_cast<int>(a.size()), [&](int h) { return a[h - 1]; }),
              GetParam().noise);
    const std::vector<int> found = detect();
    const int fundamental = peakNear(f0);
    ASSERT_EQ(frame.peaks[fundamental].bin, GetParam().f0Bin);
    ASSERT_TRUE(contains(found, fundamental));
    EXPECT_EQ(strongest(found), fundamental);
    for (int h : {2, 3})
    {
        const int partial = peakNear(h * f0);
        ASSERT_EQ(frame.peaks[partial].bin, h * GetParam().f0Bin);
        EXPECT_GT(detector.salienceOf(fundamental), detector.salienceOf(partial)) << "harmonic " << h;
    }
}

const std::vector<double> voice{1.0, 0.5, 0.33, 0.25, 0.2, 0.17, 0.14, 0.125, 0.11, 0.1};
const std::vector<double> louderOctave{0.8, 1.0, 0.7, 0.5, 0.3, 0.2, 0.1};

INSTANTIATE_TEST_SUITE_P(FundamentalDetector, HarmonicTone,
                         ::testing::Values(ToneCase{"Voice215Hz", 20, voice, 0.0},
                                           ToneCase{"Voice215HzOverNoise", 20, voice, noiseFloor},
                                           ToneCase{"Bright108Hz", 10, std::vector<double>(20, 0.3), 0.0},
                                           ToneCase{"LouderOctave323Hz", 30, louderOctave, 0.0},
                                           ToneCase{"LouderOctave323HzOverNoise", 30, louderOctave, noiseFloor}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

// Partials 2 .. 10 of 215 Hz with no energy at 215 Hz. Without noise no peak below 430 Hz stands
// above the FFT's rounding; over a noise floor a weak peak at 215 Hz can be a candidate and collect the
// partials as its harmonics, but the lowest present partial (430 Hz), which also gathers its own
// harmonics, stays the strongest.
TEST_F(FundamentalDetectorTest, MissingFundamentalMakesTheLowestPartialStrongest)
{
    const double f0 = 20 * binWidth;
    for (double noise : {0.0, noiseFloor})
    {
        setSignal(testSignals::harmonics(f0, 2, 10, [](int h) { return 1.0 / h; }), noise);
        const std::vector<int> found = detect();
        ASSERT_FALSE(found.empty()) << noise;
        const int lowest = peakNear(2 * f0);
        ASSERT_EQ(frame.peaks[lowest].bin, 40) << noise;
        EXPECT_EQ(strongest(found), lowest) << noise;
        if (noise == 0.0)
        {
            // Only the FFT's rounding (about 1e-7 of the partials) can make a peak below 430 Hz.
            for (const int candidate : found)
                if (candidate < lowest)
                {
                    EXPECT_LT(frame.peaks[candidate].magnitude, 1e-5f * frame.peaks[lowest].magnitude) << candidate;
                }
        }
    }
}

// A peak at half a loud partial above the top counts it as its harmonic 2 only while it lies within
// 60 dB of the frame's loudest peak; further below, it is taken for noise and claims nothing, so it
// cannot win a third of the partial and impose its own frequency on it.
TEST_F(FundamentalDetectorTest, APeakFarBelowTheLoudestIsNoCandidate)
{
    struct Case
    {
        float magnitude; // of the 687.25 Hz peak; the 1374.5 Hz partial has 1
        bool candidate;
    };
    for (const Case c : {Case{1.1e-3f, true}, Case{1e-3f, true}, Case{0.9e-3f, false}, Case{1e-6f, false}})
    {
        SCOPED_TRACE(c.magnitude);
        setPeaks({{687.25f, c.magnitude}, {1374.5f, 1.0f}});
        const std::vector<int> found = detect();
        EXPECT_EQ(found, c.candidate ? std::vector<int>{0} : std::vector<int>{});
        if (c.candidate)
        {
            EXPECT_GT(detector.salienceOf(0), 1.0f / 3.0f) << "a third of the partial, and more in later wins";
        }
    }
}

// More peaks between 20 Hz and the top than the candidate tables hold: only the lowest
// candidateCapacity are examined, so the loud 325 Hz peak beyond them is never a candidate.
TEST_F(FundamentalDetectorTest, DenseSpectrumExaminesOnlyTheLowestCandidates)
{
    const int capacity = detector.candidateCapacity();
    for (int peaks : {peakCapacity, peakCapacity + 500})
    {
        std::vector<HandPeak> list;
        for (int j = 0; j < peaks; ++j)
            list.push_back({25.0f + 5.0f * static_cast<float>(j), j == 60 ? 100.0f : 1.0f});
        frame.init(fftSize, peaks, 1); // room for the extra peaks' bins
        setPeaks(list);
        const std::vector<int> found = detect();
        ASSERT_FALSE(found.empty()) << peaks;
        EXPECT_LT(found.back(), capacity) << peaks;
        EXPECT_FALSE(contains(found, 60)) << peaks;
    }

    // An output shorter than the tables bounds the candidates in the same way.
    Vector<int> shortOut;
    shortOut.allocate(5);
    int count = -1;
    detector.detect(frame, shortOut, count);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 5);
    for (int i = 0; i < count; ++i)
        EXPECT_LT(shortOut[i], 5);
}

// A peak whose bin lies outside the frame's spectrum contributes no magnitude instead of a read
// past it.
TEST_F(FundamentalDetectorTest, APeakBinOutsideTheSpectrumCountsAsSilent)
{
    setPeaks({{100.0f, 1.0f}, {200.0f, 1.0f}});
    frame.peaks[1].bin = fftSize; // beyond bin N/2
    EXPECT_EQ(detect(), std::vector<int>{0});
    EXPECT_FLOAT_EQ(detector.salienceOf(0), 1.0f);
}

// The detector skips work that cannot change its result (candidates whose score cannot win, sums
// it can decide from bounds); the plain computation must give the same candidates and the same
// saliences to the last bit.
class AgainstThePlainComputation : public FundamentalDetectorTest
{
protected:
    ::testing::AssertionResult agrees(float top, int outSize)
    {
        detector.setF0Top(top);
        Vector<int> found;
        found.allocate(outSize);
        int count = -1;
        detector.detect(frame, found, count);
        const int slots = std::min(detector.candidateCapacity(), outSize);
        const referenceFundamental::Result expected = referenceFundamental::detect(frame, peakCapacity, slots, top);
        if (count != static_cast<int>(expected.candidates.size()))
            return ::testing::AssertionFailure() << count << " candidates, expected " << expected.candidates.size();
        for (int i = 0; i < count; ++i)
        {
            const int c = expected.candidates[static_cast<std::size_t>(i)];
            const float got = detector.salienceOf(found[i]);
            const float want = expected.salience[static_cast<std::size_t>(c)];
            if (found[i] != c || std::memcmp(&got, &want, sizeof got) != 0)
                return ::testing::AssertionFailure() << "candidate " << i << ": peak " << found[i] << " salience "
                                                     << got << ", expected peak " << c << " salience " << want;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(AgainstThePlainComputation, OnHarmonicTonesOverNoise)
{
    for (const int f0Bin : {10, 18, 20, 30, 57})
        for (const double noise : {0.0, noiseFloor, 3e-2})
        {
            setSignal(testSignals::harmonics(f0Bin * binWidth, 1, 12, [](int h) { return 0.5 / h; }), noise);
            for (const float top : {1000.0f, 400.0f})
                EXPECT_TRUE(agrees(top, detector.candidateCapacity())) << f0Bin << ", " << noise << ", " << top;
        }
}

// Random peak lists with what makes the bookkeeping hard: exact harmonic series and repeated
// magnitudes (equal scores), dense low peaks (more candidates than the tables), silent, negative,
// infinite and NaN magnitudes, NaN frequencies at the end, bins outside the spectrum and outputs
// shorter than the tables.
TEST_F(AgainstThePlainComputation, OnRandomPeakLists)
{
    std::mt19937 random(2106u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float oddMagnitudes[] = {nan, inf, -1.0f, 0.0f, 1e-40f, 3e38f, 1.0f};
    const float edges[] = {20.0f, 1000.0f, 10000.0f, std::nextafter(20.0f, 0.0f), std::nextafter(1000.0f, 2000.0f)};
    int failures = 0;
    for (int trial = 0; trial < 3000 && failures < 5; ++trial)
    {
        const int count = static_cast<int>(random() % (trial % 10 == 0 ? 1100 : 250));
        const float f0 = 20.0f + 600.0f * unit(random);
        std::vector<float> hz(static_cast<std::size_t>(count));
        for (float& f : hz)
        {
            switch (trial % 5)
            {
            case 0:
                f = 12000.0f * unit(random);
                break;
            case 1:
                f = f0 * static_cast<float>(1 + random() % 45);
                break; // exact harmonics
            case 2:
                f = f0 * static_cast<float>(1 + random() % 45) * (1.0f + 0.04f * (unit(random) - 0.5f));
                break;
            case 3:
                f = 10.0f * static_cast<float>(1 + random() % 150);
                break; // repeated frequencies
            default:
                f = random() % 3 == 0 ? edges[random() % 5] : 2.0f * std::exp(10.0f * unit(random));
                break;
            }
        }
        std::sort(hz.begin(), hz.end());
        if (count > 0 && trial % 7 == 0)
            hz.back() = nan;

        std::vector<HandPeak> list;
        for (const float f : hz)
        {
            float m = unit(random);
            if (trial % 3 == 1)
                m = static_cast<float>(random() % 3); // ties
            else if (trial % 3 == 2 && random() % 8 == 0)
                m = oddMagnitudes[random() % 7];
            list.push_back({f, m});
        }
        frame.init(fftSize, std::max(count, 1), 1); // room for every peak's bin
        setPeaks(list);
        if (count > 0 && trial % 11 == 0)
            frame.peaks[random() % static_cast<unsigned>(count)].bin = -3;

        const float tops[] = {1000.0f, 500.0f, 20.0f, 15000.0f, 300.0f + 2000.0f * unit(random)};
        const int outSize = trial % 13 == 0 ? static_cast<int>(random() % 8) : detector.candidateCapacity();
        const ::testing::AssertionResult same = agrees(tops[random() % 5], outSize);
        EXPECT_TRUE(same) << "trial " << trial;
        failures += same ? 0 : 1;
    }
}

TEST_F(FundamentalDetectorTest, DetectAllocatesNothing)
{
    setSignal(testSignals::harmonics(20 * binWidth, 1, 10, [](int h) { return 1.0 / h; }));
    int count = -1;
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        detector.detect(frame, out, count);
        detector.setF0Top(500.0f);
        detector.detect(frame, out, count);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(count, 0);
}
} // namespace
