/*
 * Checks that objects handed to a component for ownership are not destroyed with the component but
 * one message dispatch later. This covers look-and-feels passed to setComponentOwnedLookAndFeel
 * and other objects passed to ComponentOwnedObjectDeleteHelper::attach. Each tracked type raises
 * or lowers a shared Lifetime counter in its constructor and destructor, so each step can be
 * checked by reading how many are alive. dispatchPending from the fixture runs the posted
 * deletions, and the last test stops the dispatch loop to reach the immediate-delete path.
 */
#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using tavrin::ComponentOwnedObjectDeleteHelper;

// Shared live-instance counter; zero after a step means every tracked object made with it has been
// destroyed.
struct Lifetime
{
    int alive = 0;
};

struct TrackedLookAndFeel : juce::LookAndFeel_V4
{
    explicit TrackedLookAndFeel(Lifetime& l) : lifetime(l) { ++lifetime.alive; }
    ~TrackedLookAndFeel() override { --lifetime.alive; }
    Lifetime& lifetime;
};

struct TrackedMouseListener : juce::MouseListener
{
    explicit TrackedMouseListener(Lifetime& l) : lifetime(l) { ++lifetime.alive; }
    ~TrackedMouseListener() override { --lifetime.alive; }
    Lifetime& lifetime;
};

// Remembers the look-and-feel it was last told about.
struct LookAndFeelWatcher : juce::Component
{
    // The child has no look-and-feel of its own, so getLookAndFeel resolves to whatever its parent
    // currently uses.
    void lookAndFeelChanged() override { seen = &getLookAndFeel(); }
    juce::LookAndFeel* seen = nullptr;
};

using ComponentOwnedObjectDeleteHelperTest = tavrin::test::MessageThreadFixture;

// Every owned look-and-feel outlives its component until the next dispatch; the dying tree is told
// to let go of it first.
TEST_F(ComponentOwnedObjectDeleteHelperTest, LookAndFeelsLiveUntilOneDispatchAfterTheirOwner)
{
    Lifetime lifetime;
    auto owner = std::make_unique<juce::Component>();
    LookAndFeelWatcher child;
    owner->addChildComponent(child);

    auto first = std::make_unique<TrackedLookAndFeel>(lifetime);
    auto* firstPointer = first.get();
    tavrin::setComponentOwnedLookAndFeel(*owner, std::move(first));
    EXPECT_EQ(&owner->getLookAndFeel(), firstPointer);
    EXPECT_EQ(child.seen, firstPointer);

    auto second = std::make_unique<TrackedLookAndFeel>(lifetime);
    auto* secondPointer = second.get();
    tavrin::setComponentOwnedLookAndFeel(*owner, std::move(second));
    EXPECT_EQ(child.seen, secondPointer);
    // Replacing the first look-and-feel does not delete it, so both instances are still counted.
    EXPECT_EQ(lifetime.alive, 2);

    owner.reset();
    // Destroying the owner posts the deletions instead of running them, so the count is unchanged
    // until a dispatch.
    EXPECT_EQ(lifetime.alive, 2);
    EXPECT_NE(child.seen, firstPointer);
    EXPECT_NE(child.seen, secondPointer);

    dispatchPending();
    EXPECT_EQ(lifetime.alive, 0);
}

TEST_F(ComponentOwnedObjectDeleteHelperTest, AttachedObjectLivesUntilOneDispatchAfterItsComponent)
{
    Lifetime lifetime;
    auto owner = std::make_unique<juce::Component>();

    auto listener = std::make_unique<TrackedMouseListener>(lifetime);
    // The raw pointer is registered before ownership moves, and it stays valid because the helper
    // keeps the object alive.
    owner->addMouseListener(listener.get(), false);
    ComponentOwnedObjectDeleteHelper<TrackedMouseListener>::attach(*owner, std::move(listener));
    // This dispatch shows that attaching alone posts no deletion: the listener is still alive
    // afterwards.
    dispatchPending();
    EXPECT_EQ(lifetime.alive, 1);

    owner.reset();
    EXPECT_EQ(lifetime.alive, 1);
    dispatchPending();
    EXPECT_EQ(lifetime.alive, 0);
}

// Without a message loop to post to, the object goes at once instead of leaking.
TEST_F(ComponentOwnedObjectDeleteHelperTest, DeletesAtOnceWhenNothingCanBePosted)
{
    Lifetime lifetime;
    auto owner = std::make_unique<juce::Component>();
    tavrin::setComponentOwnedLookAndFeel(*owner, std::make_unique<TrackedLookAndFeel>(lifetime));

    juce::MessageManager::getInstance()->stopDispatchLoop(); // marks the loop as quitting
    owner.reset();
    // No dispatch is run, yet the count is already zero.
    EXPECT_EQ(lifetime.alive, 0);
}

} // namespace
