#include "dsp/engine/TrackSmoother.h"

#include "tests/dsp/engine/HandFrames.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using handFrames::Peak;
using handFrames::region;

constexpr int smootherRingSize = 40;
constexpr int smootherCandidateCapacity = 46;
constexpr int smootherPeakCapacity = 64;
constexpr int smootherTrackCapacity = 46 * 7;

// A ratio is a handful of float operations on values near 1: a few roundings of 2^-24.
constexpr double smootherRatioTolerance = 1e-6;
// The smoothing factor is known to four digits (0.5739), which bounds each step's error by
// 5e-5 of the distance to the target.
constexpr double smootherFactorTolerance = 1e-4;

class TrackSmootherTest : public ::testing::Test
{
protected:
    void SetUp() override { configure(5); }

    void configure(int lookAhead)
    {
        ASSERT_TRUE(tracker.init({smootherCandidateCapacity, smootherPeakCapacity, smootherTrackCapacity}, feed.ring));
        ASSERT_TRUE(smoother.init(smootherPeakCapacity, smootherTrackCapacity, smootherRingSize));
        tracker.setHoldFrames(2);
        tracker.setToleranceCents(50.0f);
        tracker.setLookAheadFrames(lookAhead);
        settings.lookAheadFrames = lookAhead;
    }

    // One hop of the analyser's last step; returns the frame L hops old, null while there is none.
    AnalysisFrame* step(const std::vector<Peak>& peaks, const std::vector<PitchRegion>& regions)
    {
        AnalysisFrame& frame = feed.push(peaks);
        tracker.update(frame, feed.candidates, feed.count);
        smoother.smoothAndApply(feed.ring, tracker, regions, settings);
        return feed.ring.at(feed.ring.newestIndex() - settings.lookAheadFrames);
    }

    // The track whose peak in slot qi is at hz.
    const Track* trackAt(int qi, float hz) const
    {
        for (int i = 0; i < tracker.inUseCount(); ++i)
            if (tracker.trackAt(i).trackFrequency[qi] == hz)
                return &tracker.trackAt(i);
        return nullptr;
    }

    static float ratioOf(const AnalysisFrame& q, float hz)
    {
        for (const SpectralPeak& p : q.peaks)
            if (p.frequency == hz)
                return p.ratio;
        ADD_FAILURE() << "no peak at " << hz;
        return 0.0f;
    }

    handFrames::FrameFeed feed{smootherRingSize, smootherPeakCapacity, smootherCandidateCapacity};
    PartialTracker tracker;
    TrackSmoother smoother;
    SmoothingSettings settings{5, 44100.0f, 512, 0.0f, 0.0f, 40, 3000.0f, 25.0f};
};

// 452 Hz lies in the A region (427.5 .. 452.9 Hz): the target is ratio * ((440/452 - 1) * pull + 1).
struct TargetCase
{
    float pitchCorrect;
    float regionRatio;
    bool enabled;
};

class TrackSmootherTarget : public TrackSmootherTest, public ::testing::WithParamInterface<TargetCase>
{
};

TEST_P(TrackSmootherTarget, WithoutSmoothingEveryFrameTakesTheTarget)
{
    const TargetCase& c = GetParam();
    settings.pitchCorrect = c.pitchCorrect;
    const std::vector<PitchRegion> regions{region(415.3047, 1.0f), region(440.0, c.regionRatio, c.enabled),
                                           region(466.1638, 1.0f)};
    const double pull = c.enabled ? c.pitchCorrect : 0.0;
    const double expected = c.regionRatio * ((regions[1].centre / 452.0 - 1.0) * pull + 1.0);

    for (int k = 0; k < 30; ++k)
    {
        AnalysisFrame* q = step({{452.0f, 1.0f}, {904.0f, 0.5f, false}, {1356.0f, 0.3f, false}}, regions);
        if (k < settings.lookAheadFrames)
        {
            ASSERT_EQ(q, nullptr);
            continue;
        }
        ASSERT_NE(q, nullptr);
        const Track* t = trackAt(q->index, 452.0f);
        ASSERT_NE(t, nullptr) << k;
        ASSERT_NEAR(t->smoothedRatio[q->index], expected, smootherRatioTolerance) << k;
        for (const float hz : {452.0f, 904.0f, 1356.0f})
            ASSERT_EQ(ratioOf(*q, hz), t->smoothedRatio[q->index]) << k << " " << hz;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackSmootherTarget,
                         ::testing::Values(TargetCase{1.0f, 1.0f, true}, TargetCase{0.5f, 1.0594631f, true},
                                           TargetCase{0.0f, 0.9438743f, true}, TargetCase{1.0f, 1.0594631f, false}));

// 46 ms at 44100 Hz with hops of 512: h = 0.5739, each frame covers 42.6 % of the remaining way.
TEST_F(TrackSmootherTest, SmoothingFollowsTheTargetWithTheOnePoleFactor)
{
    constexpr double h = 0.5739;
    settings.smoothingMs = 46.0f;
    const float shifted = 1.122462f; // two semitones up
    const std::vector<PitchRegion> unity{region(440.0, 1.0f)};
    const std::vector<PitchRegion> up{region(440.0, shifted)};

    double expected = 0.0;
    bool first = true;
    for (int k = 0; k < 40; ++k)
    {
        const bool changed = k >= 20;
        AnalysisFrame* q = step({{440.0f}}, changed ? up : unity);
        if (q == nullptr)
            continue;
        const double target = changed ? shifted : 1.0;
        const double before = expected;
        expected = first ? target : h * expected + (1.0 - h) * target;
        first = false;
        const Track* t = trackAt(q->index, 440.0f);
        ASSERT_NE(t, nullptr) << k;
        const float got = t->smoothedRatio[q->index];
        ASSERT_NEAR(got, expected, smootherFactorTolerance) << k;
        ASSERT_EQ(ratioOf(*q, 440.0f), got) << k;
        if (k == 20)
        {
            EXPECT_NEAR((got - before) / (shifted - before), 0.4261, smootherFactorTolerance);
        }
    }
    EXPECT_NEAR(expected, shifted, 1e-4); // the run was long enough to arrive
}

// A track starts with a glide; L = 4. In the track's first frame the window holds that frame and the
// four after it (median: the third value), in its second frame one before and four after (an even
// count: the mean of the middle two). Regions: A (440 Hz, ratio 1, 427.5 .. 452.9 Hz) and A#
// (466.16 Hz, ratio 0.9, from 452.9 Hz). The median picks the region; the pull (0.5) uses the
// frame's own frequency. In the first two cases the frame's own frequency lies in the other region;
// in the last two the middle values of the even window lie either side of 452.9 Hz, so only their
// mean picks the right region.
struct MedianCase
{
    const char* name;
    float hz[6];
    int regionOfFirst;
    double medianOfFirst;
    int regionOfSecond;
    double medianOfSecond;
};

class TrackSmootherMedian : public TrackSmootherTest, public ::testing::WithParamInterface<MedianCase>
{
};

TEST_P(TrackSmootherMedian, MedianOfTheWindowSelectsTheRegionAndTheFrameFrequencyPulls)
{
    const MedianCase& c = GetParam();
    configure(4);
    settings.pitchCorrect = 0.5f;
    const std::vector<PitchRegion> regions{region(440.0, 1.0f), region(466.1638, 0.9f)};

    std::vector<AnalysisFrame*> qs;
    for (const float hz : c.hz)
        if (AnalysisFrame* q = step({{hz}}, regions))
            qs.push_back(q);
    ASSERT_EQ(qs.size(), 2u);
    const struct
    {
        int regionIndex;
        double median;
    } picked[2] = {{c.regionOfFirst, c.medianOfFirst}, {c.regionOfSecond, c.medianOfSecond}};
    for (std::size_t n = 0; n < 2; ++n)
    {
        const PitchRegion& r = regions[static_cast<std::size_t>(picked[n].regionIndex)];
        ASSERT_TRUE(picked[n].median >= r.low && picked[n].median < r.high) << "the case's own arithmetic";
        const float own = c.hz[n];
        const double expected = r.ratio * ((r.centre / static_cast<double>(own) - 1.0) * 0.5 + 1.0);
        const Track* t = trackAt(qs[n]->index, own);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->smoothedRatio[qs[n]->index], expected, smootherRatioTolerance) << n;
        EXPECT_NEAR(ratioOf(*qs[n], own), expected, smootherRatioTolerance) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSmootherMedian,
    ::testing::Values(
        MedianCase{"RisingIntoASharp", {450.0f, 452.0f, 454.0f, 456.0f, 458.0f, 460.0f}, 1, 454.0, 1, 455.0},
        MedianCase{"FallingIntoA", {455.0f, 453.0f, 451.0f, 449.0f, 447.0f, 445.0f}, 0, 451.0, 0, 450.0},
        MedianCase{"MeanBelowTheUpperMiddle", {447.0f, 449.0f, 451.0f, 454.5f, 457.0f, 459.0f}, 0, 451.0, 0, 452.75},
        MedianCase{"MeanAboveTheLowerMiddle", {447.5f, 449.5f, 451.5f, 454.5f, 457.0f, 459.0f}, 0, 451.5, 1, 453.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A 200 Hz track shifted by 1.2 (its region's ratio, no pull). Harmonics within 25 cents and up to
// the limit take the ratio; others keep 1.
struct SmoothedHarmonicCase
{
    float limitHz;
    bool highestTaken; // 3200 Hz, harmonic 16
};

class TrackSmootherHarmonics : public TrackSmootherTest, public ::testing::WithParamInterface<SmoothedHarmonicCase>
{
};

TEST_P(TrackSmootherHarmonics, HarmonicsTakeTheFundamentalsRatio)
{
    settings.harmonicLimitHz = GetParam().limitHz;
    const std::vector<PitchRegion> regions{region(200.0, 1.2f)};
    const float sharp2 = static_cast<float>(handFrames::cents(400.0, 10.0));
    const float flat3 = static_cast<float>(handFrames::cents(600.0, -20.0));
    const float off4 = static_cast<float>(handFrames::cents(800.0, 30.0));
    const std::vector<Peak> peaks{{200.0f},
                                  {sharp2, 0.5f, false},
                                  {500.0f, 0.5f, false},
                                  {flat3, 0.4f, false},
                                  {off4, 0.3f, false},
                                  {2800.0f, 0.1f, false},
                                  {3200.0f, 0.1f, false}};
    AnalysisFrame* q = nullptr;
    for (int k = 0; k < 8; ++k)
        q = step(peaks, regions);
    ASSERT_NE(q, nullptr);

    EXPECT_EQ(ratioOf(*q, 200.0f), 1.2f);
    EXPECT_EQ(ratioOf(*q, sharp2), 1.2f);
    EXPECT_EQ(ratioOf(*q, flat3), 1.2f);
    EXPECT_EQ(ratioOf(*q, 2800.0f), 1.2f);
    EXPECT_EQ(ratioOf(*q, 500.0f), 1.0f); // no harmonic
    EXPECT_EQ(ratioOf(*q, off4), 1.0f);   // 30 cents off harmonic 4
    EXPECT_EQ(ratioOf(*q, 3200.0f), GetParam().highestTaken ? 1.2f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackSmootherHarmonics,
                         ::testing::Values(SmoothedHarmonicCase{3000.0f, false}, SmoothedHarmonicCase{4000.0f, true}));

// Tracks at 200 and 300 Hz with the ratios of their regions (no pull). 600 Hz is harmonic 3 of 200
// and 2 of 300, 1200 Hz harmonic 6 and 4: the 300 Hz track wins both, whichever goes last. 400 Hz
// belongs to 200 alone, 900 Hz to 300 alone. Tracks with ratio 1 go first, the others in frequency
// order.
struct CollisionCase
{
    const char* name;
    float ratio200;
    float ratio300;
};

class TrackSmootherCollision : public TrackSmootherTest, public ::testing::WithParamInterface<CollisionCase>
{
};

TEST_P(TrackSmootherCollision, LowestHarmonicNumberWins)
{
    const CollisionCase& c = GetParam();
    const std::vector<PitchRegion> regions{region(200.0, c.ratio200), region(300.0, c.ratio300)};
    const std::vector<Peak> peaks{{200.0f},
                                  {300.0f},
                                  {400.0f, 0.5f, false},
                                  {600.0f, 0.5f, false},
                                  {900.0f, 0.3f, false},
                                  {1200.0f, 0.2f, false}};
    AnalysisFrame* q = nullptr;
    for (int k = 0; k < 8; ++k)
        q = step(peaks, regions);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(ratioOf(*q, 200.0f), c.ratio200);
    EXPECT_EQ(ratioOf(*q, 400.0f), c.ratio200);
    EXPECT_EQ(ratioOf(*q, 300.0f), c.ratio300);
    EXPECT_EQ(ratioOf(*q, 600.0f), c.ratio300);
    EXPECT_EQ(ratioOf(*q, 900.0f), c.ratio300);
    EXPECT_EQ(ratioOf(*q, 1200.0f), c.ratio300);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackSmootherCollision,
                         ::testing::Values(CollisionCase{"BothShifted", 1.1f, 0.9f},
                                           CollisionCase{"LowerTrackShiftedGoesLast", 1.1f, 1.0f},
                                           CollisionCase{"HigherTrackShiftedGoesLast", 1.0f, 0.9f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shifted 200 Hz track (1.1) and an unshifted 400 Hz track whose peak is the other's harmonic 2.
// The unshifted track goes first: its peak (not claimed as anyone's harmonic) and its harmonic 800 Hz
// (claimed as its harmonic 2) take 1; then the 200 Hz track claims 400 Hz as harmonic 2, while
// 800 Hz, its harmonic 4, stays with the lower number.
TEST_F(TrackSmootherTest, ShiftedTrackGoesLastAndTakesAnUnshiftedTracksPeak)
{
    const std::vector<PitchRegion> regions{region(200.0, 1.1f), region(400.0, 1.0f)};
    const std::vector<Peak> peaks{{200.0f}, {400.0f}, {600.0f, 0.3f, false}, {800.0f, 0.2f, false}};
    AnalysisFrame* q = nullptr;
    for (int k = 0; k < 8; ++k)
        q = step(peaks, regions);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(tracker.inUseCount(), 2);
    EXPECT_EQ(ratioOf(*q, 200.0f), 1.1f);
    EXPECT_EQ(ratioOf(*q, 400.0f), 1.1f);
    EXPECT_EQ(ratioOf(*q, 600.0f), 1.1f);
    EXPECT_EQ(ratioOf(*q, 800.0f), 1.0f);
}

// Regions G3 and A3 with ratio 1.5: a median in no region (below, between, above the last) gives 1.
struct OutsideCase
{
    float hz;
    float expected;
};

class TrackSmootherOutside : public TrackSmootherTest, public ::testing::WithParamInterface<OutsideCase>
{
};

TEST_P(TrackSmootherOutside, MedianInNoRegionGivesRatioOne)
{
    const OutsideCase& c = GetParam();
    const std::vector<PitchRegion> regions{region(195.9977, 1.5f), region(220.0, 1.5f)};
    AnalysisFrame* q = nullptr;
    for (int k = 0; k < 8; ++k)
    {
        AnalysisFrame& frame = feed.push({{c.hz}});
        frame.peaks[0].ratio = 7.0f; // as if mapped before: the smoother must overwrite it
        tracker.update(frame, feed.candidates, feed.count);
        smoother.smoothAndApply(feed.ring, tracker, regions, settings);
        q = feed.ring.at(feed.ring.newestIndex() - settings.lookAheadFrames);
    }
    ASSERT_NE(q, nullptr);
    const Track* t = trackAt(q->index, c.hz);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->smoothedRatio[q->index], c.expected);
    EXPECT_EQ(q->peaks[0].ratio, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackSmootherOutside,
                         ::testing::Values(OutsideCase{220.0f, 1.5f}, OutsideCase{440.0f, 1.0f},
                                           OutsideCase{100.0f, 1.0f}, OutsideCase{207.0f, 1.0f}));

// Dense random frames (full peak capacity, every candidate slot, the pool filled), every track
// smoothed and its harmonics applied: after init nothing is allocated.
TEST(TrackSmootherAllocation, UpdateAndSmoothAllocateNothingAfterInit)
{
    constexpr int capacity = 12;
    constexpr int peaks = 48;
    constexpr int tracks = capacity * 3;
    handFrames::FrameFeed feed(smootherRingSize, peaks, capacity);
    PartialTracker tracker;
    TrackSmoother smoother;
    ASSERT_TRUE(tracker.init({capacity, peaks, tracks}, feed.ring));
    ASSERT_TRUE(smoother.init(peaks, tracks, smootherRingSize));
    tracker.setHoldFrames(2);
    tracker.setLookAheadFrames(5);
    tracker.setToleranceCents(80.0f);
    const SmoothingSettings settings{5, 44100.0f, 512, 0.7f, 46.0f, 40, 16000.0f, 25.0f};
    std::vector<PitchRegion> regions;
    for (int n = 0; n < 60; ++n)
        regions.push_back(region(32.703 * std::exp2(n / 12.0), n % 2 == 0 ? 1.0f : 1.05f));

    std::mt19937 random(11);
    int allocations = 0;
    int shifted = 0;
    for (int k = 0; k < 400; ++k)
    {
        AnalysisFrame& frame = feed.push(handFrames::randomPeaks(random, peaks));
        {
            ScopedAllocationCount counter;
            tracker.update(frame, feed.candidates, feed.count);
            smoother.smoothAndApply(feed.ring, tracker, regions, settings);
            allocations += counter.count();
        }
        if (AnalysisFrame* q = feed.ring.at(feed.ring.newestIndex() - 5))
            for (const SpectralPeak& p : q->peaks)
                shifted += p.ratio != 1.0f;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(shifted, 0); // the run did reach the smoothing and the harmonics
}
} // namespace
