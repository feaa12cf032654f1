#include "dsp/engine/PartialTracker.h"

#include "tests/dsp/engine/HandFrames.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using handFrames::Peak;

constexpr int ringSize = 40;  // A at 44100 Hz
constexpr int lookAhead = 5;  // L at 44100 Hz
constexpr int holdFrames = 2; // 23 ms at 44100 Hz, hop 512
constexpr int candidateCapacity = 46;
constexpr int trackerPeakCapacity = 64;
constexpr int trackCapacity = candidateCapacity * (lookAhead + holdFrames);
constexpr double trackerRate = 44100.0;
constexpr int hop = 512;

// growth and predicted come out of four float operations on values near 1 and a few hundred Hz.
constexpr double growthTolerance = 1e-6;

class PartialTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override { configure(trackCapacity, 50.0f, holdFrames); }

    void configure(int capacity, float toleranceCents, int hold)
    {
        ASSERT_TRUE(tracker.init({candidateCapacity, trackerPeakCapacity, capacity}, feed.ring));
        tracker.setToleranceCents(toleranceCents);
        tracker.setHoldFrames(hold);
        tracker.setLookAheadFrames(lookAhead);
        tracker.setTopHz(1000.0f);
    }

    // Pushes and tracks one frame; returns its ring slot.
    int step(const std::vector<Peak>& peaks)
    {
        AnalysisFrame& frame = feed.push(peaks);
        tracker.update(frame, feed.candidates, feed.count);
        return frame.index;
    }

    std::vector<const Track*> tracks() const
    {
        std::vector<const Track*> list;
        for (int i = 0; i < tracker.inUseCount(); ++i)
            list.push_back(&tracker.trackAt(i));
        return list;
    }

    handFrames::FrameFeed feed{ringSize, trackerPeakCapacity, candidateCapacity};
    PartialTracker tracker;
};

TEST_F(PartialTrackerTest, SteadyToneIsOneMatchedTrackInEverySlot)
{
    const int frames = ringSize + 7;
    for (int k = 0; k < frames; ++k)
        step({{220.0f, 1.0f}, {440.0f, 0.5f, false}, {660.0f, 0.3f, false}});

    ASSERT_EQ(tracker.inUseCount(), 1);
    const Track& t = tracker.trackAt(0);
    EXPECT_EQ(t.age, frames - 1);
    EXPECT_EQ(t.gapStart, -1);
    EXPECT_EQ(t.endAge, -1);
    EXPECT_EQ(t.growth, 1.0f);
    EXPECT_EQ(t.predicted, 220.0f);
    for (int s = 0; s < ringSize; ++s)
    {
        EXPECT_EQ(t.slotState[s], trackSlotMatched) << s;
        EXPECT_EQ(t.peakIndex[s], 0) << s;
        EXPECT_EQ(t.trackFrequency[s], 220.0f) << s;
        EXPECT_EQ(t.trackMagnitude[s], 1.0f) << s;
    }
}

// 200 -> 260 Hz over three seconds, exponentially, with four harmonics that are not candidates.
TEST_F(PartialTrackerTest, GlideIsFollowedByOneTrackWhoseGrowthFollowsIt)
{
    const int frames = static_cast<int>(std::ceil(3.0 * trackerRate / hop));
    const auto hzAt = [&](int k) { return static_cast<float>(200.0 * std::pow(1.3, k * hop / trackerRate / 3.0)); };
    const Track* first = nullptr;
    for (int k = 0; k < frames; ++k)
    {
        const float f = hzAt(k);
        std::vector<Peak> peaks{{f, 1.0f}};
        for (int h = 2; h <= 5; ++h)
            peaks.push_back({h * f, 1.0f / h, false});
        const int s = step(peaks);

        ASSERT_EQ(tracker.inUseCount(), 1) << "frame " << k;
        const Track& t = tracker.trackAt(0);
        if (first == nullptr)
            first = &t;
        ASSERT_EQ(&t, first) << "frame " << k;
        ASSERT_EQ(t.slotState[s], trackSlotMatched) << "frame " << k;
        ASSERT_EQ(t.trackFrequency[s], f) << "frame " << k;
        if (k >= 2)
        {
            const double ratio = static_cast<double>(f) / hzAt(k - 1);
            ASSERT_NEAR(t.growth, ratio, growthTolerance) << "frame " << k;
            ASSERT_NEAR(t.predicted / f, ratio, growthTolerance) << "frame " << k;
        }
    }
    EXPECT_GT(first->growth, 1.0f);
}

// Two tones cross: up from 200.5 Hz and down from 299.5 Hz, 1 Hz per frame, never equal in a frame.
// Both tracks start in frame 0 in candidate order, so track 0 is the rising one. Near the crossing
// both candidates lie inside both windows (1 Hz apart, windows about +-7 Hz), and the cost
// |dm| * |df| decides:
// - equal magnitudes: every cost is 0, and a cost replaces a held one only when strictly smaller,
//   so track 0, searching first from below, keeps the lower candidate and track 1 the upper one:
//   after the crossing track 0 follows the falling tone (the tracks bounce);
// - magnitudes 1 and 0.25: each track's own tone costs 0 and the other's more, so each keeps its
//   tone through the crossing.
struct CrossingCase
{
    const char* name;
    float risingMagnitude;
    float fallingMagnitude;
    bool identitiesKept;
};

class PartialTrackerCrossing : public PartialTrackerTest, public ::testing::WithParamInterface<CrossingCase>
{
};

TEST_P(PartialTrackerCrossing, MatchingRuleDecidesWhichTrackTakesWhichTone)
{
    const CrossingCase& c = GetParam();
    for (int k = 0; k < 100; ++k)
    {
        const float rising = 200.5f + static_cast<float>(k);
        const float falling = 299.5f - static_cast<float>(k);
        const int s = step({{rising, c.risingMagnitude}, {falling, c.fallingMagnitude}});
        ASSERT_EQ(tracker.inUseCount(), 2) << "frame " << k;
        const Track& t0 = tracker.trackAt(0);
        const Track& t1 = tracker.trackAt(1);
        ASSERT_EQ(t0.slotState[s], trackSlotMatched) << "frame " << k;
        ASSERT_EQ(t1.slotState[s], trackSlotMatched) << "frame " << k;
        const float expected0 = c.identitiesKept ? rising : std::min(rising, falling);
        const float expected1 = c.identitiesKept ? falling : std::max(rising, falling);
        ASSERT_EQ(t0.trackFrequency[s], expected0) << "frame " << k;
        ASSERT_EQ(t1.trackFrequency[s], expected1) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PartialTrackerCrossing,
                         ::testing::Values(CrossingCase{"EqualMagnitudesBounce", 1.0f, 1.0f, false},
                                           CrossingCase{"DistinctMagnitudesCross", 1.0f, 0.25f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A steady track at 300 Hz (predicted exactly 300) meets a candidate c cents away.
struct ToleranceCase
{
    float toleranceCents;
    double jumpCents;
    bool continues;
};

class PartialTrackerTolerance : public PartialTrackerTest, public ::testing::WithParamInterface<ToleranceCase>
{
};

TEST_P(PartialTrackerTolerance, CandidateOutsideTheWindowStartsANewTrack)
{
    const ToleranceCase& c = GetParam();
    configure(trackCapacity, c.toleranceCents, holdFrames);
    for (int k = 0; k < 3; ++k)
        step({{300.0f}});
    const Track* old = &tracker.trackAt(0);
    const float jumped = static_cast<float>(handFrames::cents(300.0, c.jumpCents));
    const int s = step({{jumped}});

    if (c.continues)
    {
        ASSERT_EQ(tracker.inUseCount(), 1);
        EXPECT_EQ(old->slotState[s], trackSlotMatched);
        EXPECT_EQ(old->trackFrequency[s], jumped);
    }
    else
    {
        ASSERT_EQ(tracker.inUseCount(), 2);
        EXPECT_EQ(old->slotState[s], trackSlotHeld);
        const Track& fresh = tracker.trackAt(1);
        EXPECT_EQ(fresh.age, 0);
        EXPECT_EQ(fresh.slotState[s], trackSlotMatched);
        EXPECT_EQ(fresh.trackFrequency[s], jumped);
        EXPECT_EQ(fresh.predicted, jumped);
    }
}

// 50 cents at Sensitivity 0.25, 80 at Sensitivity 0, 40 from Sensitivity 0.5 up.
INSTANTIATE_TEST_SUITE_P(Cases, PartialTrackerTolerance,
                         ::testing::Values(ToleranceCase{50.0f, 45.0, true}, ToleranceCase{50.0f, -45.0, true},
                                           ToleranceCase{50.0f, 55.0, false}, ToleranceCase{50.0f, -55.0, false},
                                           ToleranceCase{80.0f, 75.0, true}, ToleranceCase{40.0f, 45.0, false}));

// Track A at 300 Hz (magnitude 1) and track B at 306 or 310 Hz (magnitude 0.5), windows +-50 cents
// (A: 291.2 .. 308.8 Hz; B at 306: 297.0 .. 315.0, at 310: 300.9 .. 319.1). The next frame has three
// candidates; A searches first, the cost is |m - previous m| * |f - predicted|.
// - Shared candidate, later track cheaper: A takes 295 (cost 2.5), then 303 (1.5); B's cost for 303
//   is 0 < 1.5, so B displaces A, A searches again from below and takes 295; 312 starts a track.
// - Shared candidate, earlier track cheaper: 303 costs A 0 and B 1.5, not below A's: A keeps it and
//   B goes on to 312 (0); 295 starts a track.
// - The displaced search moves the shared cursor: A takes 295 (4.0), then 305 (2.75); B takes 305
//   from A (0.25); A searches again, takes 295 and stops at 310, above its window, where the cursor
//   stays; B resumes one entry further, past 310, although 310 would cost it 0. 310 starts a track.
// - The displaced search runs out of candidates: as before with 308 (0.45) last, which costs A 4.4
//   (not below 4.0) and B 0.1; A's search ends on the last entry, B resumes past it and keeps 305;
//   308 starts a track.
struct DisplacementCase
{
    const char* name;
    float bHz;
    Peak next[3];
    float aTakes;
    float bTakes;
    float newTrack;
};

class PartialTrackerDisplacement : public PartialTrackerTest, public ::testing::WithParamInterface<DisplacementCase>
{
};

TEST_P(PartialTrackerDisplacement, SmallerCostKeepsTheSharedCandidate)
{
    const DisplacementCase& c = GetParam();
    for (int k = 0; k < 3; ++k)
        step({{300.0f, 1.0f}, {c.bHz, 0.5f}});
    ASSERT_EQ(tracker.inUseCount(), 2);
    const Track& a = tracker.trackAt(0);
    const Track& b = tracker.trackAt(1);
    ASSERT_EQ(a.predicted, 300.0f);
    ASSERT_EQ(b.predicted, c.bHz);

    const int s = step({c.next[0], c.next[1], c.next[2]});
    ASSERT_EQ(tracker.inUseCount(), 3);
    EXPECT_EQ(a.slotState[s], trackSlotMatched);
    EXPECT_EQ(a.trackFrequency[s], c.aTakes);
    EXPECT_EQ(b.slotState[s], trackSlotMatched);
    EXPECT_EQ(b.trackFrequency[s], c.bTakes);
    EXPECT_EQ(tracker.trackAt(2).trackFrequency[s], c.newTrack);
    EXPECT_EQ(tracker.trackAt(2).age, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartialTrackerDisplacement,
                         ::testing::Values(DisplacementCase{"LaterTrackCheaperDisplaces",
                                                            306.0f,
                                                            {{295.0f, 0.5f}, {303.0f, 0.5f}, {312.0f, 0.5f}},
                                                            295.0f,
                                                            303.0f,
                                                            312.0f},
                                           DisplacementCase{"EarlierTrackCheaperKeeps",
                                                            306.0f,
                                                            {{295.0f, 0.5f}, {303.0f, 1.0f}, {312.0f, 0.5f}},
                                                            303.0f,
                                                            312.0f,
                                                            295.0f},
                                           DisplacementCase{"DisplacedSearchMovesTheSharedCursor",
                                                            310.0f,
                                                            {{295.0f, 0.2f}, {305.0f, 0.45f}, {310.0f, 0.5f}},
                                                            295.0f,
                                                            305.0f,
                                                            310.0f},
                                           DisplacementCase{"DisplacedSearchRunsOutOfCandidates",
                                                            310.0f,
                                                            {{295.0f, 0.2f}, {305.0f, 0.45f}, {308.0f, 0.45f}},
                                                            295.0f,
                                                            305.0f,
                                                            308.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 220 Hz track after three matched frames, then a pattern per frame: 'C' the tone as a
// candidate, 'O' the tone as a peak that is not a candidate, 'N' no peaks. Expected: the track's
// state in each frame of the pattern, 'R' once it has been released.
struct HoldCase
{
    const char* name;
    int holdFrames;
    const char* pattern;
    const char* states;
};

class PartialTrackerHold : public PartialTrackerTest, public ::testing::WithParamInterface<HoldCase>
{
};

TEST_P(PartialTrackerHold, HeldEndedAndReleasedAsTheHoldAndLookAheadSay)
{
    const HoldCase& c = GetParam();
    configure(trackCapacity, 50.0f, c.holdFrames);
    for (int k = 0; k < 3; ++k)
        step({{220.0f}});
    const Track* t = &tracker.trackAt(0);
    const std::string pattern = c.pattern;
    const std::string states = c.states;
    ASSERT_EQ(pattern.size(), states.size());
    for (std::size_t k = 0; k < pattern.size(); ++k)
    {
        std::vector<Peak> peaks;
        if (pattern[k] != 'N')
            peaks.push_back({220.0f, 1.0f, pattern[k] == 'C'});
        const int s = step(peaks);
        if (states[k] == 'R')
        {
            ASSERT_EQ(tracker.inUseCount(), 0) << "frame " << k;
            continue;
        }
        ASSERT_EQ(tracker.inUseCount(), 1) << "frame " << k;
        ASSERT_EQ(&tracker.trackAt(0), t) << "frame " << k;
        ASSERT_EQ(t->slotState[s], states[k] - '0') << "frame " << k;
        const bool hasPeak = states[k] == '1' || states[k] == '3';
        ASSERT_EQ(t->trackFrequency[s], hasPeak ? 220.0f : 0.0f) << "frame " << k;
        ASSERT_EQ(t->peakIndex[s], hasPeak ? 0 : -1) << "frame " << k;
    }
}

// With L = 5 an ended track is released in the sixth frame after its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartialTrackerHold,
    ::testing::Values(HoldCase{"EndsAfterTheHoldThenReleasedLPlusOneLater", 2, "NNNNNNNNNN", "22444444RR"},
                      HoldCase{"ResumesWithinTheHold", 2, "NCNNC", "21221"},
                      HoldCase{"OtherPeaksContinueButTheHoldStillEnds", 2, "OOOO", "3344"},
                      HoldCase{"ContinuedThenResumed", 3, "ONC", "321"}, HoldCase{"NoHoldEndsAtOnce", 0, "NO", "44"},
                      HoldCase{"LongerHoldKeepsItLonger", 7, "NNNNNNNN", "22222224"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartialTrackerTest, FullPoolStartsNoTrackUntilOneIsReleased)
{
    configure(2, 50.0f, 0);
    int s = step({{200.0f}, {400.0f}, {800.0f}});
    ASSERT_EQ(tracker.inUseCount(), 2);
    EXPECT_EQ(tracker.trackAt(0).trackFrequency[s], 200.0f);
    EXPECT_EQ(tracker.trackAt(1).trackFrequency[s], 400.0f);

    // Without a hold the 400 Hz track ends at once; the pool stays full until its release.
    for (int k = 0; k <= lookAhead; ++k)
    {
        s = step({{200.0f}, {800.0f}});
        ASSERT_EQ(tracker.inUseCount(), 2) << k;
        EXPECT_EQ(tracker.trackAt(1).slotState[s], trackSlotEnded) << k;
    }
    s = step({{200.0f}, {800.0f}});
    ASSERT_EQ(tracker.inUseCount(), 2);
    EXPECT_EQ(tracker.trackAt(0).trackFrequency[s], 200.0f);
    EXPECT_EQ(tracker.trackAt(1).trackFrequency[s], 800.0f);
    EXPECT_EQ(tracker.trackAt(1).age, 0);
}

// Candidate lists from the detector are read only as far as the capacity and the vector reach, and
// only entries that are peaks of the frame, ascending, become candidates; peaks beyond the tracker's
// peak capacity do not exist for it.
TEST(PartialTrackerGuards, CandidatesThatAreNoPeaksOfTheFrameAreIgnored)
{
    constexpr int capacity = 6;
    constexpr int peaks = 4;
    handFrames::FrameFeed feed(8, 16, capacity);
    PartialTracker tracker;
    ASSERT_TRUE(tracker.init({capacity, peaks, 32}, feed.ring));
    tracker.setHoldFrames(0);
    tracker.setLookAheadFrames(2);

    std::vector<Peak> list;
    for (int k = 0; k < 10; ++k)
        list.push_back({100.0f * static_cast<float>(k + 1), 1.0f, false});
    AnalysisFrame& frame = feed.push(list);
    const int given[capacity] = {-1, 0, 0, 9, 2, 1};
    for (int k = 0; k < capacity; ++k)
        feed.candidates[k] = given[k];
    tracker.update(frame, feed.candidates, 1000);
    ASSERT_EQ(tracker.inUseCount(), 2);
    EXPECT_EQ(tracker.trackAt(0).peakIndex[frame.index], 0);
    EXPECT_EQ(tracker.trackAt(1).peakIndex[frame.index], 2);

    AnalysisFrame& next = feed.push(list);
    next.peaks[3].frequency = std::nanf(""); // a candidate without a frequency starts nothing
    feed.candidates[0] = 3;
    feed.candidates[1] = 5; // beyond the tracker's four peaks
    tracker.update(next, feed.candidates, 2);
    EXPECT_EQ(tracker.inUseCount(), 2); // both ended (no hold), nothing new
    EXPECT_EQ(tracker.trackAt(0).slotState[next.index], trackSlotEnded);
    EXPECT_EQ(tracker.trackAt(1).slotState[next.index], trackSlotEnded);

    tracker.update(feed.push(list), feed.candidates, -3);
    EXPECT_EQ(tracker.inUseCount(), 2);
}

// Dense random frames at full size: every peak capacity used, every candidate slot used, the pool
// filled; after init, update allocates nothing (and the sanitizers see no access outside a table).
TEST(PartialTrackerAllocation, UpdateAllocatesNothingAfterInit)
{
    constexpr int capacity = 12;
    constexpr int peaks = 48;
    handFrames::FrameFeed feed(ringSize, peaks, capacity);
    PartialTracker tracker;
    ASSERT_TRUE(tracker.init({capacity, peaks, capacity * 3}, feed.ring));
    tracker.setHoldFrames(2);
    tracker.setLookAheadFrames(lookAhead);
    tracker.setToleranceCents(80.0f);

    std::mt19937 random(7);
    int allocations = 0;
    int most = 0;
    for (int k = 0; k < 400; ++k)
    {
        AnalysisFrame& frame = feed.push(handFrames::randomPeaks(random, peaks));
        ScopedAllocationCount counter;
        tracker.update(frame, feed.candidates, feed.count);
        allocations += counter.count();
        most = std::max(most, tracker.inUseCount());
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(most, capacity * 3);
}
} // namespace
