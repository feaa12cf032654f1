#include "plugin/processor/KeyDetectionRunner.h"

#include "dsp/vector/platform/AllocHooks.h"
#include "plugin/processor/KeyStableTime.h"
#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using keyMaterial::Instrument;
using keyMaterial::Key;
using tavrin::melvora::KeyDetectionRunner;

constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// Counts the signal-processing blocks freed while `audio` is set: the runner's audio-thread side
// must never destroy a detector.
struct AudioThreadFrees
{
    static inline bool audio = false;
    static inline int count = 0;
    static inline tvrfFreeFunction previous = nullptr;

    AudioThreadFrees()
    {
        count = 0;
        previous = tvrfFreeHook;
        tvrfFreeHook = [](void* block)
        {
            if (audio && block != nullptr)
                ++count;
            previous(block);
        };
    }
    ~AudioThreadFrees() { tvrfFreeHook = previous; }
};

struct Feeder
{
    KeyDetectionRunner& runner;
    keyMaterial::Signal signal;
    size_t position = 0;

    // Feeds blocks until the runner ends a detection or the signal ends; samples fed, or -1.
    KeyDetectionRunner::Proposal run(double stableSeconds, long* samplesToEnd = nullptr)
    {
        const float* rows[2];
        for (; position + blockSize <= signal[0].size(); position += blockSize)
        {
            for (size_t c = 0; c < signal.size(); ++c)
                rows[c] = signal[c].data() + position;
            AudioThreadFrees::audio = true;
            const auto proposal = runner.process(rows, static_cast<int>(signal.size()), blockSize, stableSeconds);
            AudioThreadFrees::audio = false;
            if (proposal.ended)
            {
                position += blockSize;
                if (samplesToEnd != nullptr)
                    *samplesToEnd = static_cast<long>(position);
                return proposal;
            }
        }
        return {};
    }
};

keyMaterial::Signal cadence(Key key, double seconds, Instrument instrument = Instrument::organ)
{
    return keyMaterial::render(keyMaterial::cadence(key, seconds), instrument, rate, 2, seconds);
}

TEST(KeyStableTime, OneBarAtMostASecond)
{
    using tavrin::melvora::keyStableSeconds;
    struct Case
    {
        int numerator;
        double bpm;
        double seconds;
    };
    for (const auto& [numerator, bpm, seconds] :
         {Case{4, 120.0, 1.0}, Case{3, 60.0, 1.0}, Case{4, 240.0, 1.0}, Case{2, 240.0, 0.5}, Case{3, 360.0, 0.5},
          Case{4, 0.0, 1.0}, Case{4, -90.0, 1.0}, Case{0, 480.0, 0.5}, Case{2, NAN, 1.0}, Case{7, INFINITY, 1.0}})
        EXPECT_DOUBLE_EQ(keyStableSeconds(numerator, bpm), seconds) << numerator << "/" << bpm;
    EXPECT_DOUBLE_EQ(keyStableSeconds(nullptr), 1.0);
}

// A steady A minor: the detection ends a little over a second after the detector settles, long
// before the 10 s cap, with root A (9) and minor. Neither taking, feeding nor handing back the
// instance allocates or frees anything on the audio thread.
TEST(KeyDetectionRunner, SteadyKeyEndsAfterTheStableTime)
{
    AudioThreadFrees frees;
    KeyDetectionRunner runner;
    runner.prepare(rate, blockSize, 2, 10.0);
    runner.setActive(true);
    Feeder feeder{runner, cadence({9, false}, 12.0)};
    long samples = 0;
    KeyDetectionRunner::Proposal proposal;
    {
        ScopedAllocationCount allocations;
        AudioThreadFrees::audio = true; // the allocation counter counts on this thread only
        proposal = feeder.run(1.0, &samples);
        AudioThreadFrees::audio = false;
        EXPECT_EQ(allocations.count(), 0);
    }
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.ending, KeyDetectionRunner::Ending::stableKey);
    EXPECT_EQ(proposal.root, 9);
    EXPECT_FALSE(proposal.major);
    EXPECT_EQ(runner.getResultRoot(), 9);
    EXPECT_FALSE(runner.isActive());
    EXPECT_GT(samples, static_cast<long>(1.0 * rate));
    EXPECT_LT(samples, static_cast<long>(9.0 * rate));
    EXPECT_EQ(AudioThreadFrees::count, 0);

    // Ended: nothing more happens until the next start.
    EXPECT_FALSE(feeder.run(1.0).ended);
}

// Noise never settles on a key: the detection ends at the first block past 10 s.
TEST(KeyDetectionRunner, UnsettledMaterialEndsAtTheMaximumLength)
{
    KeyDetectionRunner runner;
    runner.prepare(rate, blockSize, 1, 10.0);
    runner.setActive(true);
    std::vector<float> noise(static_cast<size_t>(11.0 * rate));
    std::uint32_t state = 1;
    for (auto& v : noise)
    {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    Feeder feeder{runner, {noise}};
    long samples = 0;
    const auto proposal = feeder.run(1.0, &samples);
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.ending, KeyDetectionRunner::Ending::maximumLength);
    EXPECT_EQ(samples, (441000 / blockSize + 1) * blockSize);
    EXPECT_GE(proposal.root, -1); // the last key reported, whatever it was
    EXPECT_LT(proposal.root, 12);
}

// Ended before the detector analysed its first block (10 ms of maximum length): no key, which is
// root -1, not the pitch class that index -1 would map to.
TEST(KeyDetectionRunner, EndingWithoutAKeyProposesNoRoot)
{
    KeyDetectionRunner runner;
    runner.prepare(rate, blockSize, 1, 0.01);
    runner.setActive(true);
    const std::vector<float> tone(blockSize, 0.25f);
    const float* rows[1] = {tone.data()};
    const auto proposal = runner.process(rows, 1, blockSize, 1.0);
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.root, -1);
    EXPECT_FALSE(proposal.major);
    EXPECT_EQ(runner.getResultRoot(), -1);
}

TEST(KeyDetectionRunner, WaitsForAudioAndStartingAgainWhileRunningKeepsTheDetection)
{
    KeyDetectionRunner runner;
    runner.prepare(rate, blockSize, 2, 10.0);
    EXPECT_FALSE(runner.isActive());
    Feeder idle{runner, cadence({0, true}, 3.0)};
    EXPECT_FALSE(idle.run(0.1).ended); // not started: nothing is analysed

    runner.setActive(true);
    Feeder feeder{runner, cadence({2, true}, 6.0)}; // D major
    EXPECT_FALSE(feeder.run(60.0).ended);           // a stable time beyond reach: runs on
    runner.setActive(true);                         // already running: the same instance goes on
    Feeder more{runner, cadence({2, true}, 3.0)};
    long samples = 0;
    const auto proposal = more.run(1.0, &samples);
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.root, 2);
    EXPECT_LT(samples, static_cast<long>(1.0 * rate)); // the stability counted before went on
}

// Stopped and started again with no audio in between: the next audio goes to a fresh instance with
// fresh counters, so F# major heard before the restart does not decide the key of what follows.
TEST(KeyDetectionRunner, RestartBetweenTwoBlocksAnalysesFreshAudio)
{
    KeyDetectionRunner runner;
    runner.prepare(rate, blockSize, 2, 10.0);
    runner.setActive(true);
    Feeder before{runner, cadence({6, true}, 6.0)};
    ASSERT_FALSE(before.run(60.0).ended);

    runner.setActive(false);
    runner.setActive(true);
    EXPECT_EQ(runner.getResultRoot(), -1);
    Feeder after{runner, cadence({0, true}, 12.0)};
    long samples = 0;
    const auto proposal = after.run(1.0, &samples);
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.root, 0);
    EXPECT_TRUE(proposal.major);
    EXPECT_GT(samples, static_cast<long>(1.0 * rate));
}

// An instance made for 29.4 kHz and waiting unused must not hear 44.1 kHz audio: read at the wrong
// rate, every pitch would fall by a fifth and G major would come out as C major.
TEST(KeyDetectionRunner, PreparingForAnotherRateDropsTheWaitingInstance)
{
    KeyDetectionRunner runner;
    runner.prepare(29400.0, blockSize, 2, 10.0);
    runner.setActive(true);
    runner.prepare(rate, blockSize, 2, 10.0);
    Feeder feeder{runner, cadence({7, true}, 12.0)};
    const auto proposal = feeder.run(1.0);
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.root, 7);
    EXPECT_TRUE(proposal.major);
}

TEST(KeyDetectionRunner, BlocksLongerThanPreparedAndFewerChannelsAreFedWhole)
{
    KeyDetectionRunner runner;
    runner.prepare(rate, 64, 2, 10.0);
    runner.setActive(true);
    const auto mono = cadence({4, false}, 12.0, Instrument::piano)[0];
    const float* rows[1] = {mono.data()};
    KeyDetectionRunner::Proposal proposal;
    for (size_t start = 0; start + 8192 <= mono.size() && !proposal.ended; start += 8192)
    {
        rows[0] = mono.data() + start;
        proposal = runner.process(rows, 1, 8192, 1.0);
    }
    ASSERT_TRUE(proposal.ended);
    EXPECT_EQ(proposal.root, 4);
    EXPECT_FALSE(proposal.major);
}

TEST(KeyDetectionRunner, NothingPreparedNothingRuns)
{
    KeyDetectionRunner runner;
    runner.setActive(true);
    const std::vector<float> tone(blockSize, 0.5f);
    const float* rows[1] = {tone.data()};
    EXPECT_FALSE(runner.process(rows, 1, blockSize, 1.0).ended);
    runner.prepare(NAN, blockSize, 2, 10.0);
    EXPECT_FALSE(runner.process(rows, 1, blockSize, 1.0).ended);
    runner.prepare(rate, blockSize, 0, 10.0);
    EXPECT_FALSE(runner.process(rows, 1, blockSize, 1.0).ended);
}
} // namespace
