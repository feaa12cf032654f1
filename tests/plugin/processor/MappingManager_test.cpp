/*
 * Tests Mapping as a value: an identity default, setters that ignore anything outside 0..11,
 * findSource, and equality over targets and mask. Tests MappingManager's storage and listeners:
 * setMapping notifies synchronously, last-added listener first, and skips duplicate, null and
 * removed listeners. storeIfUnchanged and storeTarget store at once but post their notification to
 * the message thread. The MessageThreadFixture provides startWorker to run code on another thread,
 * and runUntil and runUntilIdle to deliver what was posted.
 */
#include "plugin/processor/MappingManager.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/MappingRecorder.h"
#include "tests/support/AllocationCounter.h"

#include <random>
#include <utility>

namespace
{
using tavrin::melvora::MappingManager;
using Mapping = MappingManager::Mapping;
using tavrin::test::MappingRecorder;

// Returns a vector so that gtest prints all twelve targets when a comparison fails.
std::vector<int> targetsOf(const Mapping& m)
{
    std::vector<int> targets;
    for (int i = 0; i < 12; ++i)
        targets.push_back(m.getTarget(i));
    return targets;
}

TEST(Mapping, NewMappingIsTheIdentityWithEveryClassActive)
{
    const Mapping m;
    EXPECT_EQ(targetsOf(m), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // 4095 is 2^12 - 1, meaning the twelve low bits are set, one per active class.
    EXPECT_EQ(m.getActiveMask(), 4095u);
}

TEST(Mapping, SettersRefuseClassesAndTargetsOutsideTheOctave)
{
    Mapping m;
    m.setTarget(3, 12);
    m.setTarget(3, -1);
    m.setTarget(12, 0);
    m.setTarget(-1, 0);
    m.setActive(12, false);
    m.setActive(-1, false);
    // Each call above was refused, so the map still equals the default.
    EXPECT_EQ(m, Mapping());

    // With class 4 switched off, an out-of-range target still reactivates it, which is the only
    // reason the map returns to the default.
    m.setActive(4, false);
    m.setTargetAndActivate(4, 99); // activates, keeps the target
    EXPECT_EQ(m, Mapping());

    m.setTargetAndActivate(12, 3);
    EXPECT_EQ(m, Mapping());

    // Outside 0..11 the getters answer -1 and false, and no mask bit above bit 11 is ever set.
    EXPECT_EQ(m.getTarget(12), -1);
    EXPECT_EQ(m.getTarget(-1), -1);
    EXPECT_FALSE(m.isActive(12));
    EXPECT_FALSE(m.isActive(-1));
    EXPECT_EQ(m.getActiveMask() >> 12, 0u);
}

// Worked example: after setTarget(1, 0), classes 0 and 1 both target 0, and the lower one, 0, is
// returned. Nothing targets 1 any more, so the answer is -1. Switching class 0 off makes class 1
// the answer.
TEST(Mapping, FindSourceGivesTheFirstActiveClassWithThatTarget)
{
    Mapping m;
    m.setTarget(1, 0);
    m.setTarget(3, 2);
    EXPECT_EQ(m.findSource(0), 0);
    EXPECT_EQ(m.findSource(2), 2);
    EXPECT_EQ(m.findSource(1), -1);

    m.setActive(0, false);
    EXPECT_EQ(m.findSource(0), 1);
    m.setActive(2, false);
    EXPECT_EQ(m.findSource(2), 3);
    EXPECT_EQ(m.findSource(12), -1);
}

TEST(Mapping, EqualityComparesEveryTargetAndTheMask)
{
    Mapping a, b;
    b.setTarget(11, 0);
    EXPECT_NE(a, b);
    b.setTarget(11, 11);
    EXPECT_EQ(a, b);
    b.setActive(11, false);
    EXPECT_NE(a, b);
}

// The current map travels packed through one atomic: every target and mask bit must come back.
TEST(MappingManager, StoresAnyMapExactly)
{
    MappingManager manager;
    EXPECT_EQ(manager.getMapping(), Mapping());

    // A fixed seed makes the 500 random maps the same on every run.
    std::mt19937 random(6);
    std::uniform_int_distribution<int> pitchClass(0, 11);
    std::uniform_int_distribution<int> coin(0, 1);

    // Every target at 11, the largest value, with every class active: the widest fields the
    // packing must hold.
    Mapping extremes;
    for (int i = 0; i < 12; ++i)
        extremes.setTarget(i, 11);

    std::vector<Mapping> maps{extremes};
    for (int n = 0; n < 500; ++n)
    {
        Mapping m;
        for (int i = 0; i < 12; ++i)
        {
            m.setTarget(i, pitchClass(random));
            m.setActive(i, coin(random) == 1);
        }
        maps.push_back(m);
    }

    for (const auto& m : maps)
    {
        manager.setMapping(m);
        ASSERT_EQ(manager.getMapping(), m);
    }
}

class MappingManagerTest : public tavrin::test::MessageThreadFixture
{
protected:
    static Mapping withTarget(int i, int t)
    {
        Mapping m;
        m.setTarget(i, t);
        return m;
    }

    MappingManager manager;
    std::vector<MappingRecorder::Call> log;
    // The three recorders share one log, so the order of calls across listeners is visible.
    MappingRecorder first{"first", log}, second{"second", log}, third{"third", log};
};

TEST_F(MappingManagerTest, SetMappingCallsEveryListenerAtOnceLastAddedFirst)
{
    manager.addListener(&first);
    manager.addListener(&second);
    manager.addListener(&third);
    manager.addListener(&second); // already there
    manager.addListener(nullptr);

    const auto changed = withTarget(1, 0);
    manager.setMapping(changed);

    // Three calls, not five: the repeated addition of second and the null listener add nothing.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].listener, "third");
    EXPECT_EQ(log[1].listener, "second");
    EXPECT_EQ(log[2].listener, "first");

    for (const auto& call : log)
    {
        EXPECT_EQ(call.old, Mapping());
        EXPECT_EQ(call.now, changed);
        EXPECT_FALSE(call.fromAudioThread);
    }

    EXPECT_EQ(manager.getMapping(), changed);
}

TEST_F(MappingManagerTest, SettingTheCurrentMapTellsNobody)
{
    manager.addListener(&first);
    // A map equal to the current one produces no notification.
    manager.setMapping(Mapping());
    EXPECT_TRUE(log.empty());
}

TEST_F(MappingManagerTest, RemovedListenersAreNotCalled)
{
    manager.addListener(&first);
    manager.addListener(&second);
    manager.removeListener(&first);
    // Removing a listener that was never added is a no-op.
    manager.removeListener(&third); // never added

    manager.setMapping(withTarget(2, 3));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].listener, "second");
}

TEST_F(MappingManagerTest, AListenerMayRemoveItselfDuringTheCall)
{
    manager.addListener(&first);
    manager.addListener(&second);
    manager.addListener(&third);
    // third removes itself from inside its own call. The same notification still reaches second
    // and first, and the next one reaches only those two.
    third.onCall = [this] { manager.removeListener(&third); };

    manager.setMapping(withTarget(2, 3));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].listener, "second");
    EXPECT_EQ(log[2].listener, "first");

    log.clear();
    manager.setMapping(Mapping());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(MappingManagerTest, BlockMapIsStoredAndAnnouncedLaterOnTheMessageThread)
{
    manager.addListener(&first);
    const auto atBlockStart = manager.getMapping();
    const auto blockMap = withTarget(6, 5);

    bool stored = false;
    // Runs the store on a separate thread, standing in for the audio thread, and returns a future
    // for its completion.
    auto audio = startWorker([&] { stored = manager.storeIfUnchanged(atBlockStart, blockMap); });
    ASSERT_EQ(audio.wait_for(tavrin::test::messageTimeout), std::future_status::ready);

    EXPECT_TRUE(stored);
    EXPECT_EQ(manager.getMapping(), blockMap);
    // The store returned before any listener ran: the notification was only posted.
    EXPECT_TRUE(log.empty()); // posted, not called on the audio thread

    ASSERT_TRUE(runUntil([&] { return !log.empty(); }));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].old, atBlockStart);
    EXPECT_EQ(log[0].now, blockMap);
    EXPECT_TRUE(log[0].fromAudioThread);
    // The call arrives on the thread running the test, which is the thread that drives the message
    // loop.
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
}

TEST_F(MappingManagerTest, AnEditDuringTheBlockIsNeverOverwritten)
{
    manager.addListener(&first);
    const auto atBlockStart = manager.getMapping();
    const auto edit = withTarget(1, 0);
    manager.setMapping(edit); // the message thread, while the block runs
    log.clear();

    // The current map is no longer the block's starting map, so the block's result is refused and
    // the edit stays.
    EXPECT_FALSE(manager.storeIfUnchanged(atBlockStart, withTarget(6, 5)));
    EXPECT_EQ(manager.getMapping(), edit);

    // The next block starts from the edit and may store again.
    EXPECT_TRUE(manager.storeIfUnchanged(edit, withTarget(6, 5)));
    // Delivers the one posted notification, whose old map is the edit.
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].old, edit);
}

TEST_F(MappingManagerTest, UnchangedBlockStoresAndPostsNothingAndAllocatesNothing)
{
    manager.addListener(&first);
    int allocations = -1;
    bool stored = true;

    {
        // Allocations are counted only inside this scope.
        ScopedAllocationCount counter;
        const auto atBlockStart = manager.getMapping();
        // Storing a map equal to the start changes nothing, so it returns false and posts nothing.
        stored = manager.storeIfUnchanged(atBlockStart, atBlockStart);
        allocations = counter.count();
    }

    EXPECT_FALSE(stored);
    EXPECT_EQ(allocations, 0);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(log.empty());
}

// A host's map point, from a thread of the host's: only that target changes, whatever else the map
// holds, and the listeners hear of it once on the message thread.
TEST_F(MappingManagerTest, AStoredTargetChangesOnlyThatClassAndIsAnnouncedOnce)
{
    auto before = withTarget(2, 9);
    before.setActive(4, false);
    manager.setMapping(before);
    // The listener is added after setMapping, so only the stored target's announcement is logged.
    manager.addListener(&first);

    bool stored = false;
    bool repeated = true;
    auto host = startWorker(
        [&]
        {
            stored = manager.storeTarget(3, 7);
            // The second store finds 7 already there, returns false and posts nothing more.
            repeated = manager.storeTarget(3, 7);
        });
    ASSERT_EQ(host.wait_for(tavrin::test::messageTimeout), std::future_status::ready);

    auto expected = before;
    expected.setTarget(3, 7);
    EXPECT_TRUE(stored);
    EXPECT_FALSE(repeated) << "the same target again is no change";
    EXPECT_EQ(manager.getMapping(), expected);

    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].old, before);
    EXPECT_EQ(log[0].now, expected);
    EXPECT_TRUE(log[0].fromAudioThread) << "the caller shows the target already";

    log.clear();
    // Each pair has a class or a target outside 0..11; each is refused, leaving the map and the
    // log as they were.
    for (const auto& [i, t] : {std::pair{3, 12}, std::pair{3, -1}, std::pair{12, 0}, std::pair{-1, 0}})
        EXPECT_FALSE(manager.storeTarget(i, t)) << i << " to " << t;
    EXPECT_EQ(manager.getMapping(), expected);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(log.empty());
}

} // namespace
