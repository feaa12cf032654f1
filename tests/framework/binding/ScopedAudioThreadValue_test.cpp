/*
 * Tests ScopedAudioThreadValue, a copy of a binding's value taken on an audio thread. When the
 * copy's scope ends, a changed value is handed back by posting it to the message thread, where the
 * binding applies it as an Internal change. The fixture gives two bindings starting values, then
 * attaches recording providers that share one order log, so the log shows which hand-backs were
 * applied and in what order. onAudioThread runs each block on a fresh thread and joins it, so
 * every copy has been destroyed, and its hand-back posted, before the test dispatches messages.
 */
#include "framework/binding/ScopedAudioThreadValue.h"

#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/RecordingProvider.h"

#include <limits>
#include <optional>

namespace
{
using tavrin::ScopedAudioThreadValue;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

class ScopedAudioThreadValueTest : public tavrin::test::MessageThreadFixture
{
protected:
    ScopedAudioThreadValueTest()
    {
        // Set before the watchers are attached, so the watchers' records start empty.
        scale.setValue(3, Source::Internal);
        transpose.setValue(1.5f, Source::Internal);
        scale.addProvider(scaleWatcher, &owned, false);
        transpose.addProvider(transposeWatcher, &owned, false);
    }

    // Runs one "block" on an audio thread of its own and waits for it to end.
    template <typename Block>
    void onAudioThread(Block&& block)
    {
        // Joining means each copy's destructor has run before this returns.
        std::thread audio(std::forward<Block>(block));
        audio.join();
    }

    juce::OwnedArray<ProviderBase> owned;
    std::vector<std::string> order;
    Binding<int> scale{"InputScale"};
    Binding<float> transpose{"Transpose"};
    tavrin::test::RecordingProvider<int>* scaleWatcher = new tavrin::test::RecordingProvider<int>("scale", &order);
    tavrin::test::RecordingProvider<float>* transposeWatcher =
        new tavrin::test::RecordingProvider<float>("transpose", &order);
};

TEST_F(ScopedAudioThreadValueTest, UnchangedOrRestoredCopiesHandNothingBack)
{
    onAudioThread(
        [&]
        {
            // One copy is never set and the other ends back at its starting 1.5, so neither
            // differs and nothing is posted or applied.
            ScopedAudioThreadValue<int> untouched(scale);
            ScopedAudioThreadValue<float> restored(transpose);
            EXPECT_EQ(untouched.get(), 3);
            restored.set(7.0f);
            restored.set(1.5f);
        });

    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(order.empty());
}

TEST_F(ScopedAudioThreadValueTest, ChangedCopiesArriveOnTheMessageThreadInReverseOrderOfDeclaration)
{
    onAudioThread(
        [&]
        {
            // Declared scale first, so transposeCopy is destroyed first, and its hand-back arrives
            // first in the order log.
            ScopedAudioThreadValue<int> scaleCopy(scale);
            ScopedAudioThreadValue<float> transposeCopy(transpose);
            scaleCopy.set(8);
            transposeCopy.set(-2.0f);
        });

    // Posted, not applied: the binding changes only on the message thread.
    EXPECT_EQ(scale.getValue(), 3);

    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"transpose", "scale"}));
    EXPECT_EQ(scale.getValue(), 8);
    EXPECT_EQ(transpose.getValue(), -2.0f);
    // The hand-back is applied as an Internal change on the test's own thread, not on the audio
    // thread.
    EXPECT_EQ(scaleWatcher->calls[0].sourceType, Source::Internal);
    EXPECT_EQ(scaleWatcher->calls[0].thread, std::this_thread::get_id());
}

TEST_F(ScopedAudioThreadValueTest, ValuesTheBindingRefusesAreDropped)
{
    // Restricts the scale binding so that 11 fails validation.
    scale.setValidation(new tavrin::MinMaxValidation<int>(0, 10, 1));

    onAudioThread(
        [&]
        {
            ScopedAudioThreadValue<int> scaleCopy(scale);
            ScopedAudioThreadValue<float> transposeCopy(transpose);
            scaleCopy.set(11); // rejected; the hand-back does not retry with the correction
            transposeCopy.set(std::numeric_limits<float>::quiet_NaN()); // a change, but never stored
        });

    // Neither binding notifies its watcher, so the order log stays empty and both bindings keep
    // their starting values.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(scale.getValue(), 3);
    EXPECT_EQ(transpose.getValue(), 1.5f);
    EXPECT_TRUE(order.empty());
}

// A new binding in the place of the destroyed one (same address) must not receive the hand-back,
// as it would through a plain pointer.
TEST_F(ScopedAudioThreadValueTest, HandBackForADestroyedBindingReachesNothing)
{
    // An optional lets a second binding be built in exactly the storage of the first.
    std::optional<Binding<int>> slot;
    slot.emplace("OutputScale");
    auto* const firstAddress = &*slot;
    onAudioThread(
        [&]
        {
            ScopedAudioThreadValue<int> copy(*slot);
            copy.set(5);
        });
    // The binding is destroyed while its hand-back is still queued.
    slot.reset();

    slot.emplace("OutputScale");
    // Confirms the reuse of the address, without which the test would prove nothing.
    ASSERT_EQ(&*slot, firstAddress);
    ASSERT_TRUE(runUntilIdle());
    // The new binding keeps 0, so the queued 5 was not applied to it.
    EXPECT_EQ(slot->getValue(), 0);
}
} // namespace
