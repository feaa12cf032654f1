// The audio thread copies the map at the start of every block and stores its block map at the end,
// while the message thread keeps setting maps and the posted listener calls keep arriving. Every
// map the message thread sets has all of targets 0..10 equal to one counter k; the audio thread
// only ever toggles class 11's activity. So a torn read shows as unequal targets, and a lost edit
// as targets that fall back to an older k; the listeners must end on the current map.

#include "plugin/processor/MappingManager.h"

#include "tests/framework/binding/MessageThreadFixture.h"

#include <atomic>
#include <chrono>

namespace
{
using tavrin::melvora::MappingManager;
using Mapping = MappingManager::Mapping;

constexpr auto runTime = std::chrono::seconds(2);
// A block holds its copy this long before it stores (the window in which an edit can arrive), then
// the audio thread rests, so that the posted listener calls stay few enough to dispatch.
constexpr auto blockWork = std::chrono::microseconds(5);
constexpr auto betweenBlocks = std::chrono::microseconds(20);
constexpr auto betweenEdits = std::chrono::microseconds(10);

void spinFor(std::chrono::microseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

Mapping messageThreadMap(int k)
{
    Mapping m;
    for (int i = 0; i < 11; ++i)
        m.setTarget(i, k % 12);
    m.setActive(k % 11, (k & 1) != 0);
    return m;
}

bool hasEqualTargets(const Mapping& m, int expected)
{
    for (int i = 0; i < 11; ++i)
        if (m.getTarget(i) != expected)
            return false;
    return true;
}

struct ListenerChecker final : MappingManager::Listener
{
    void mappingChanged(const Mapping& old, const Mapping& now, bool fromAudioThread) override
    {
        lastSeen = now;

        if (!fromAudioThread)
            return;

        ++audioCalls;
        if (!hasEqualTargets(old, old.getTarget(0)) || !hasEqualTargets(now, old.getTarget(0)) ||
            (old.getActiveMask() ^ now.getActiveMask()) != (1u << 11))
            ++faults;
    }

    int audioCalls = 0, faults = 0;
    Mapping lastSeen;
};

class MappingExchangeStress : public tavrin::test::MessageThreadFixture
{
};

TEST_F(MappingExchangeStress, NoTornMapsAndNoLostEdits)
{
    MappingManager manager;
    ListenerChecker checker;
    manager.addListener(&checker);
    manager.setMapping(messageThreadMap(0));

    std::atomic<bool> running{true};
    std::atomic<long> blocks{0}, stored{0}, tornReads{0};

    auto audio = startWorker(
        [&]
        {
            while (running.load())
            {
                const auto atBlockStart = manager.getMapping();
                if (!hasEqualTargets(atBlockStart, atBlockStart.getTarget(0)))
                    ++tornReads;

                auto blockMap = atBlockStart;
                blockMap.setActive(11, !blockMap.isActive(11));
                spinFor(blockWork);

                if (manager.storeIfUnchanged(atBlockStart, blockMap))
                    ++stored;
                ++blocks;
                std::this_thread::sleep_for(betweenBlocks);
            }
        });

    long edits = 0, lostEdits = 0;
    const auto end = std::chrono::steady_clock::now() + runTime;

    for (int k = 1; std::chrono::steady_clock::now() < end; ++k)
    {
        manager.setMapping(messageThreadMap(k));
        ++edits;
        dispatchPending();

        // The audio thread has had the time of a dispatch to overwrite the edit.
        if (!hasEqualTargets(manager.getMapping(), k % 12))
            ++lostEdits;

        std::this_thread::sleep_for(betweenEdits);
        dispatchPending(); // the blocks stored meanwhile, before the next edit replaces them
    }

    running.store(false);
    audio.wait();
    dispatchPending();

    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(lostEdits, 0);
    EXPECT_EQ(checker.faults, 0);
    EXPECT_EQ(checker.lastSeen, manager.getMapping()); // the listeners end on the current map
    EXPECT_GT(edits, 1000);
    EXPECT_GT(stored.load(), 1000);
    EXPECT_GT(checker.audioCalls, 0);
    std::printf("%ld edits, %ld blocks, %ld stored, %d audio-thread listener calls\n", edits, blocks.load(),
                stored.load(), checker.audioCalls);
}

} // namespace
