// The audio thread feeds blocks to the key-detection runner without pause while the message thread
// starts, stops and restarts detections at random moments (also a stop and a start between two
// blocks) and empties the retired slots. Every instance is created and destroyed on the message
// thread, so the hook ledger (which is not thread-safe) sees the audio thread never allocate or free;
// when the runner is gone nothing is left, and a last detection still names its key.

#include "plugin/processor/KeyDetectionRunner.h"

#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/keydetect/KeyMaterial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace
{
using tavrin::melvora::KeyDetectionRunner;

constexpr double rate = 22050.0;
constexpr int blockSize = 256;
constexpr int cycles = 150;

void spinFor(std::chrono::microseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

// The audio thread: feeds the material to the runner block after block, round and round, counting
// the detections that end there, until it is stopped.
class AudioThread
{
public:
    AudioThread(KeyDetectionRunner& runner, const std::vector<float>& material)
        : thread([this, &runner, &material] { feed(runner, material); })
    {
    }

    ~AudioThread() { stopAndJoin(); }

    // Waits until a detection has ended on the audio thread (generous: 0.5 s of audio is slow under a
    // sanitizer), then stops it. False when none ended in time.
    bool stopAfterAnEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ended.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopAndJoin();
        return ended.load() > 0;
    }

    int endsWithARootOutOfRange() const { return badRoots.load(); }

private:
    void feed(KeyDetectionRunner& runner, const std::vector<float>& material)
    {
        size_t position = 0;
        while (!stop.load())
        {
            const float* rows[1] = {material.data() + position};
            const auto proposal = runner.process(rows, 1, blockSize, 0.05);
            if (proposal.ended)
            {
                ++ended;
                if (proposal.root < -1 || proposal.root >= 12)
                    ++badRoots;
            }
            position = position + 2 * blockSize <= material.size() ? position + blockSize : 0;
        }
    }

    void stopAndJoin()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    std::atomic<int> badRoots{0};
    std::thread thread; // last: it starts once the counters exist
};

TEST(KeyDetectionRunnerStress, StartsAndStopsAgainstTheAudioThreadWithoutLeaksOrRaces)
{
    const auto material =
        keyMaterial::render(keyMaterial::cadence({10, true}, 8.0), keyMaterial::Instrument::organ, rate, 1, 8.0)[0];
    ScopedHookLedger ledger;
    {
        KeyDetectionRunner runner;
        runner.prepare(rate, blockSize, 1, 0.5); // short detections, so that some end on their own

        AudioThread audio(runner, material);

        std::mt19937 random(5);
        std::uniform_int_distribution<int> pause(0, 3000);
        for (int i = 0; i < cycles; ++i)
        {
            runner.setActive(true);
            spinFor(std::chrono::microseconds(pause(random)));
            if (i % 3 == 0)
            {
                runner.setActive(false);
                runner.setActive(true);
            }
            spinFor(std::chrono::microseconds(pause(random)));
            runner.setActive(false);
            if (i % 5 == 0)
                runner.destroyRetired();
        }
        // Left running, a detection ends on the audio thread.
        runner.setActive(true);
        EXPECT_TRUE(audio.stopAfterAnEnd());
        EXPECT_EQ(audio.endsWithARootOutOfRange(), 0);

        // Still sound: a last detection on this thread ends with the key of the material (B flat).
        runner.prepare(rate, blockSize, 1, 10.0);
        runner.setActive(true);
        KeyDetectionRunner::Proposal proposal;
        for (size_t position = 0; position + blockSize <= material.size() && !proposal.ended; position += blockSize)
        {
            const float* rows[1] = {material.data() + position};
            proposal = runner.process(rows, 1, blockSize, 1.0);
        }
        EXPECT_TRUE(proposal.ended);
        EXPECT_EQ(proposal.root, 10);
    }
    EXPECT_EQ(ledger.outstanding(), 0);
}

// A second thread off the audio thread (a host preparing, say) asks for fresh instances while the
// message thread starts and stops: the instances that both make are all accounted for (the leak
// checker of the sanitized build sees none left at exit) and every detection still ends.
TEST(KeyDetectionRunnerStress, TwoThreadsCreatingInstancesAtOnceLeaveNoneBehind)
{
    const auto material =
        keyMaterial::render(keyMaterial::cadence({3, false}, 4.0), keyMaterial::Instrument::piano, rate, 1, 4.0)[0];
    KeyDetectionRunner runner;
    runner.prepare(rate, blockSize, 1, 0.5);
    AudioThread audio(runner, material);
    std::atomic<bool> stopCreating{false};
    std::thread creator(
        [&]
        {
            while (!stopCreating.load())
            {
                runner.createNext();
                runner.destroyRetired();
            }
        });

    std::mt19937 random(11);
    std::uniform_int_distribution<int> pause(0, 2000);
    for (int i = 0; i < cycles; ++i)
    {
        runner.setActive(true);
        spinFor(std::chrono::microseconds(pause(random)));
        runner.setActive(false);
    }
    runner.setActive(true);
    EXPECT_TRUE(audio.stopAfterAnEnd());
    stopCreating.store(true);
    creator.join();
}
} // namespace
