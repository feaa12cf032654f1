// The audio thread copies the map at the start of every block and stores its block map at the end,
// while the message thread keeps setting maps and the posted listener calls keep arriving. Every
// map the message thread sets has all of targets 0..10 equal to one counter k; the audio thread
// only ever toggles class 11's activity. So a torn read shows as unequal targets, and a lost edit
// as targets that fall back to an older k; the listeners must end on the current map.

#include "plugin/processor/MappingManager.h"

#include "tests/framework/binding/MessageThreadFixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
using tavrin::melvora::MappingManager;
using Mapping = MappingManager::Mapping;

// Edits by the message thread; the audio thread runs at least as many blocks.
constexpr int rounds = 20000;
// Neither thread gets more rounds ahead of the other than this, so that their rounds interleave
// however the two are scheduled, and the posted listener calls stay few.
constexpr long maxLead = 8;
// Generous for ThreadSanitizer on a loaded machine; only a failing run waits this long.
constexpr auto runTimeout = std::chrono::seconds(120);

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

    std::atomic<long> edits{0}, blocks{0}, stored{0}, tornReads{0}, editsSeenByAudio{0};
    std::atomic<bool> abandoned{false};

    // Blocks until it has run `rounds` of them and one that started after the last edit, whose store
    // nothing can overtake.
    auto audio = startWorker(
        [&]
        {
            int previousTarget = 0;
            for (long block = 0;; ++block)
            {
                while (block > edits.load() + maxLead)
                {
                    if (abandoned.load())
                        return;
                    std::this_thread::yield();
                }
                const bool afterLastEdit = edits.load() == rounds;

                const auto atBlockStart = manager.getMapping();
                if (!hasEqualTargets(atBlockStart, atBlockStart.getTarget(0)))
                    ++tornReads;
                if (atBlockStart.getTarget(0) != previousTarget)
                    ++editsSeenByAudio;
                previousTarget = atBlockStart.getTarget(0);

                auto blockMap = atBlockStart;
                blockMap.setActive(11, !blockMap.isActive(11));
                std::this_thread::yield(); // the block's work: an edit may arrive meanwhile

                if (manager.storeIfUnchanged(atBlockStart, blockMap))
                    ++stored;
                blocks.store(block + 1);

                if (block + 1 >= rounds && afterLastEdit)
                    return;
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + runTimeout;
    const auto onTime = [&] { return std::chrono::steady_clock::now() < deadline; };
    long lostEdits = 0;

    for (int k = 1; k <= rounds && onTime(); ++k)
    {
        // Every 16th edit waits until the audio thread has run as far ahead as it may, so that
        // blocks without an edit in their way store too.
        const long blocksBefore = k % 16 == 0 ? k - 1 + maxLead : k - maxLead;
        while (blocks.load() < blocksBefore && onTime())
        {
            dispatchPending(); // the listener calls of the blocks stored meanwhile
            std::this_thread::yield();
        }

        // The audio thread has had all the blocks since the last edit to overwrite it.
        if (!hasEqualTargets(manager.getMapping(), (k - 1) % 12))
            ++lostEdits;

        manager.setMapping(messageThreadMap(k));
        dispatchPending();
        if (!hasEqualTargets(manager.getMapping(), k % 12))
            ++lostEdits;
        edits.store(k);
    }

    const bool finished =
        edits.load() == rounds && runUntilReady(audio, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now()));
    abandoned.store(true);
    ASSERT_TRUE(finished) << "after " << runTimeout.count() << " s: " << edits.load() << " edits and " << blocks.load()
                          << " blocks of " << rounds;
    dispatchPending();

    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(lostEdits, 0);
    EXPECT_TRUE(hasEqualTargets(manager.getMapping(), rounds % 12)) << "the last edit was overwritten";
    EXPECT_EQ(checker.faults, 0);
    EXPECT_EQ(checker.lastSeen, manager.getMapping()); // the listeners end on the current map
    EXPECT_GE(blocks.load(), rounds);
    EXPECT_GT(editsSeenByAudio.load(), 0) << "the audio thread never read an edit";
    EXPECT_GT(stored.load(), 0);
    EXPECT_GT(checker.audioCalls, 0) << "the message thread never heard of a stored block";
    std::printf(
        "%ld edits, %ld blocks, %ld stored, %ld edits seen by the audio thread, %d audio-thread listener calls\n",
        edits.load(), blocks.load(), stored.load(), editsSeenByAudio.load(), checker.audioCalls);
}

} // namespace
