/*
 * Checks that a CallListenersMessage, once posted and handled on the message thread, calls the
 * MappingManager's listeners last-added first with the old and new maps and the audio-thread flag
 * it carries. It also checks that listeners removed before it runs are skipped and that it does
 * nothing once its manager is destroyed. Two MappingRecorder listeners append to one shared log,
 * and the fixture's runUntil and runUntilIdle pump the message loop.
 */
#include "plugin/processor/CallListenersMessage.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/MappingRecorder.h"

#include <memory>

namespace
{
using tavrin::melvora::CallListenersMessage;
using tavrin::melvora::MappingManager;
using Mapping = MappingManager::Mapping;
using tavrin::test::MappingRecorder;

class CallListenersMessageTest : public tavrin::test::MessageThreadFixture
{
protected:
    // Differs from a default Mapping only in class 0 being inactive, so it compares unequal to
    // Mapping().
    static Mapping changed()
    {
        Mapping m;
        m.setActive(0, false);
        return m;
    }

    // Must be declared before the recorders: members initialise in declaration order, and both
    // recorders take this log by reference.
    std::vector<MappingRecorder::Call> log;
    MappingRecorder first{"first", log}, second{"second", log};
};

TEST_F(CallListenersMessageTest, CallsTheListenersLastAddedFirstWithTheCarriedMaps)
{
    MappingManager manager;
    manager.setMapping(changed()); // as the audio thread stores it before it posts
    manager.addListener(&first);
    manager.addListener(&second);

    (new CallListenersMessage(manager, Mapping(), changed(), true))->post();
    ASSERT_TRUE(runUntil([&] { return log.size() == 2; }));

    EXPECT_EQ(log[0].listener, "second");
    EXPECT_EQ(log[1].listener, "first");
    for (const auto& call : log)
    {
        EXPECT_EQ(call.old, Mapping());
        EXPECT_EQ(call.now, changed());
        EXPECT_TRUE(call.fromAudioThread);
        EXPECT_EQ(call.thread, std::this_thread::get_id());
    }
}

TEST_F(CallListenersMessageTest, ListenersRemovedBeforeTheMessageRunsAreNotCalled)
{
    MappingManager manager;
    manager.setMapping(changed());
    manager.addListener(&first);
    manager.addListener(&second);

    (new CallListenersMessage(manager, Mapping(), changed(), true))->post();
    // Removed after posting but before the loop runs, so the message must use the listeners
    // present when it runs, not those present at posting.
    manager.removeListener(&second);

    ASSERT_TRUE(runUntil([&] { return !log.empty(); }));
    // Draining the queue after the first call means a late call to second would still show in the
    // size check.
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].listener, "first");
}

// A message posted by the audio thread may still be queued when the processor, and its manager,
// are destroyed; a new manager may then live at the same address.
TEST_F(CallListenersMessageTest, DoesNothingOnceItsManagerIsGone)
{
    auto manager = std::make_unique<MappingManager>();
    manager->addListener(&first);

    const auto atBlockStart = manager->getMapping();
    // Stores from another thread, as the audio thread does; that store is what queues the message.
    auto audio = startWorker([&] { return manager->storeIfUnchanged(atBlockStart, changed()); });
    ASSERT_TRUE(audio.get());

    // The manager dies while its message is still queued; the successor may sit at the same
    // address with the same listener, so a message that checked only the address would still call
    // first.
    manager.reset();
    auto successor = std::make_unique<MappingManager>();
    successor->addListener(&first);

    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(log.empty());
}

} // namespace
