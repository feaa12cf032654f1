/*
 * Checks Binding<T> against recording providers: whom a change reaches and in what order, how
 * validation and non-finite values are refused, what default values and attaching with push
 * deliver, which providers the binding deletes on removal or destruction, and how sets from the
 * message thread, from workers and for a destroyed binding are queued, applied or rejected.
 * Providers passed to addProvider together with `owned` are appended to that array and deleted
 * with the fixture, not by the binding. Recorders log their names into `order` when told of a
 * change and into `destroyed` when deleted.
 */
#include "framework/binding/Binding.h"

#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/RecordingProvider.h"

#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace
{
using tavrin::MinMaxValidation;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;
using Recorder = tavrin::test::RecordingProvider<int>;
using FloatRecorder = tavrin::test::RecordingProvider<float>;

class BindingTest : public tavrin::test::MessageThreadFixture
{
protected:
    // Names of the recorders deleted so far; declared first, so that it outlives the ones in `owned`.
    std::vector<std::string> destroyed;
    // Providers owned by the test, so that they can be inspected after the binding has let them go.
    juce::OwnedArray<ProviderBase> owned;
    // Shared log of recorder names, one entry each time a recorder made by makeRecorder is told of
    // a change.
    std::vector<std::string> order;

    // The recorder is not owned yet; whoever adds it (mostly `owned` through addProvider) deletes
    // it.
    Recorder* makeRecorder(const std::string& name) { return new Recorder(name, &order); }
};

TEST_F(BindingTest, TellsProvidersInListOrderExceptTheSource)
{
    Binding<int> binding("RootPitch");
    auto* a = makeRecorder("a");
    auto* b = makeRecorder("b");
    auto* c = makeRecorder("c");
    // Set before any provider is attached, so nobody is told and the later call's old value is 4.
    binding.setValue(4, Source::Internal);
    binding.addProvider(a, &owned, false);
    binding.addProvider(b, &owned, false);
    binding.addProvider(c, &owned, false);
    juce::OwnedArray<ProviderBase> secondListing;
    binding.addProvider(b, &secondListing, false); // listed twice: told twice
    // clear(false) empties the second array without deleting b, so `owned` stays its only deleter
    // while the binding still lists it twice.
    secondListing.clear(false);

    // A provider's own setValue goes through its binding with itself as the source, so a is
    // skipped and b appears twice in `order`.
    const auto result = a->setValue(7, Source::Component);

    EXPECT_TRUE(result.valid);
    EXPECT_EQ(binding.getValue(), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "b"}));
    EXPECT_TRUE(a->calls.empty());
    ASSERT_EQ(c->calls.size(), 1u);
    const auto& call = c->calls.front();
    EXPECT_EQ(call.binding, &binding);
    EXPECT_EQ(call.oldValue, 4);
    EXPECT_EQ(call.newValue, 7);
    EXPECT_EQ(call.sourceType, Source::Component);
    EXPECT_EQ(call.source, a);
}

TEST_F(BindingTest, SettingTheStoredValueAgainIsOfferedAndEachProviderDecides)
{
    Binding<int> binding("Transpose");
    auto* showsIt = makeRecorder("showsIt");
    auto* lagsBehind = makeRecorder("lagsBehind");
    binding.addProvider(showsIt, &owned, false);
    binding.addProvider(lagsBehind, &owned, false);
    binding.setValue(3, Source::Internal);
    order.clear();

    // The set to 3 above asked each provider once; offering 3 again asks each a second time, and
    // only lagsBehind, which still answers yes, is told, with old and new value both 3.
    showsIt->answerDifferent = false;
    EXPECT_TRUE(binding.setValue(3, Source::Internal).valid);

    EXPECT_EQ(showsIt->isDifferentCalls, 2);
    EXPECT_EQ(lagsBehind->isDifferentCalls, 2);
    EXPECT_EQ(order, std::vector<std::string>{"lagsBehind"});
    EXPECT_EQ(lagsBehind->calls.back().oldValue, 3);
}

TEST_F(BindingTest, ValidationDecidesUnlessSkippedOrRemoved)
{
    Binding<int> binding("InputScaleRoot");
    auto* provider = makeRecorder("p");
    binding.addProvider(provider, &owned, false);
    binding.setValidation(new MinMaxValidation<int>(0, 11, 2));
    EXPECT_EQ(provider->validationChangedCalls, 2); // on attachment and on replacement
    binding.setValue(5, Source::Internal);
    provider->calls.clear();

    // A rejected value leaves the stored 5, tells nobody and only reports a correction (0 here)
    // without applying it.
    const auto rejected = binding.setValue(12, Source::Component);
    EXPECT_FALSE(rejected.valid);
    EXPECT_TRUE(rejected.hasCorrection);
    EXPECT_EQ(rejected.corrected, 0);
    EXPECT_EQ(binding.getValue(), 5);
    EXPECT_TRUE(provider->calls.empty());

    // The third argument skips validation, so 12 is stored although the range ends at 11.
    EXPECT_TRUE(binding.setValue(12, Source::Component, true).valid);
    EXPECT_EQ(binding.getValue(), 12);

    binding.setValidation(nullptr);
    EXPECT_TRUE(binding.setValue(-40, Source::Component).valid);
    EXPECT_EQ(binding.getValue(), -40);
    // One call for the unvalidated 12 and one for -40; the rejected 12 added none.
    EXPECT_EQ(provider->calls.size(), 2u);
}

TEST_F(BindingTest, NaNAndInfinitiesAreNeverStored)
{
    Binding<float> binding("DryWet");
    auto* provider = new FloatRecorder("p");
    binding.addProvider(provider, &owned, false);
    binding.setValue(0.5f, Source::Internal);

    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        // The binding was given no validation here, so this refusal comes from the value being
        // non-finite.
        EXPECT_FALSE(binding.setValue(bad, Source::HostParameter).valid);
        EXPECT_FALSE(binding.setValue(bad, Source::HostParameter, true).valid); // not even unvalidated
        binding.setValidation(nullptr);
        EXPECT_FALSE(binding.setValue(bad, Source::HostParameter).valid);
        EXPECT_FALSE(binding.setDefaultValue(bad).valid);
        EXPECT_EQ(binding.getValue(), 0.5f);
        // 0.0f is the default of a fresh Binding<float>; no refused setDefaultValue in the loop
        // changed it.
        EXPECT_EQ(binding.getDefaultValue(), 0.0f);
    }
    EXPECT_EQ(provider->calls.size(), 1u);
}

TEST_F(BindingTest, DefaultValueIsValidatedStoredAndSet)
{
    Binding<int> binding("Transpose");
    binding.setValidation(new MinMaxValidation<int>(-24, 24, 1));
    auto* provider = makeRecorder("p");
    binding.addProvider(provider, &owned, false);

    // An accepted default is stored as the default and also set as the value, telling providers as
    // an Internal change.
    const auto accepted = binding.setDefaultValue(3);
    EXPECT_TRUE(accepted.valid);
    EXPECT_EQ(binding.getDefaultValue(), 3);
    EXPECT_EQ(binding.getValue(), 3);
    ASSERT_EQ(provider->calls.size(), 1u);
    EXPECT_EQ(provider->calls.back().sourceType, Source::Internal);

    // 30 is outside -24..24; the result suggests 24, but neither the default nor the value moves
    // and nobody is told.
    const auto rejected = binding.setDefaultValue(30);
    EXPECT_FALSE(rejected.valid);
    EXPECT_EQ(rejected.corrected, 24);
    EXPECT_EQ(binding.getDefaultValue(), 3);
    EXPECT_EQ(binding.getValue(), 3);
    EXPECT_EQ(provider->calls.size(), 1u);
}

TEST_F(BindingTest, AttachingWithPushDeliversTheStoredValueOnceWithoutAskingFirst)
{
    Binding<int> binding("OutputScale");
    binding.setValue(9, Source::Component);

    auto* pushed = makeRecorder("pushed");
    // Pushing delivers the stored 9 at once with no isDifferent question, no source and 0 as the
    // old value.
    binding.addProvider(pushed, &owned, true);
    ASSERT_EQ(pushed->calls.size(), 1u);
    EXPECT_EQ(pushed->isDifferentCalls, 0);
    EXPECT_EQ(pushed->calls[0].sourceType, Source::Internal);
    EXPECT_EQ(pushed->calls[0].oldValue, 0);
    EXPECT_EQ(pushed->calls[0].newValue, 9);
    EXPECT_EQ(pushed->calls[0].source, nullptr);
    EXPECT_EQ(pushed->bindingChangedCalls, 1);
    EXPECT_EQ(pushed->validationChangedCalls, 1);
    EXPECT_EQ(pushed->getBinding(), &binding);

    auto* quiet = makeRecorder("quiet");
    binding.addProvider(quiet, &owned, false);
    EXPECT_TRUE(quiet->calls.empty());

    // A null provider is skipped entirely and not appended to `owned`, so the array still holds
    // only the two recorders.
    binding.addProvider(nullptr, &owned, true); // ignored
    EXPECT_EQ(owned.size(), 2);
}

TEST_F(BindingTest, RemovingDeletesOnlyWhatTheBindingOwns)
{
    Binding<int> binding("View");
    auto* own = new Recorder("own", &order, &destroyed);
    auto* foreign = new Recorder("foreign", &order, &destroyed);
    // The two-argument form hands ownership to the binding, so removing this one deletes it.
    binding.addProvider(own, true);
    binding.addProvider(foreign, &owned, true);

    binding.removeProvider(foreign);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(foreign->getBinding(), nullptr);
    // One bindingChanged call on attaching and one on removal, which also clears its binding.
    EXPECT_EQ(foreign->bindingChangedCalls, 2);

    binding.removeProvider(own);
    EXPECT_EQ(destroyed, std::vector<std::string>{"own"});

    order.clear();
    binding.setValue(1, Source::Internal);
    EXPECT_TRUE(order.empty());
}

TEST_F(BindingTest, DestructionDeletesOwnedProvidersNewestFirstAndDetachesTheRest)
{
    auto binding = std::make_unique<Binding<int>>("Sensitivity");
    auto* foreign = new Recorder("foreign", nullptr, &destroyed);
    binding->addProvider(new Recorder("first", nullptr, &destroyed), false);
    binding->addProvider(foreign, &owned, false);
    binding->addProvider(new Recorder("second", nullptr, &destroyed), false);
    binding->addProvider(new Recorder("third", nullptr, &destroyed), false);

    binding.reset();

    // Only the three providers the binding owned are deleted, newest first; foreign survives.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(foreign->getBinding(), nullptr);
    // A detached provider's set reports valid but reaches no binding.
    EXPECT_TRUE(foreign->setValue(3, Source::Component).valid); // detached: does nothing
    owned.clear();                                              // and can still be deleted
    EXPECT_EQ(destroyed.back(), "foreign");
}

TEST_F(BindingTest, DeletingAForeignProviderTakesItOutOfTheList)
{
    Binding<int> binding("Smoothing");
    auto* leaving = makeRecorder("leaving");
    auto* staying = makeRecorder("staying");
    binding.addProvider(leaving, &owned, false);
    binding.addProvider(staying, &owned, false);

    // Deleting a provider the binding does not own also removes it from the binding's list, so the
    // next set tells only the one that stayed.
    owned.removeObject(leaving, true);
    binding.setValue(2, Source::Internal);

    EXPECT_EQ(order, std::vector<std::string>{"staying"});
}

TEST_F(BindingTest, AsynchronousSetOnTheMessageThreadAppliesAfterTheCurrentMessage)
{
    Binding<int> binding("InputScale");
    auto* provider = makeRecorder("p");
    binding.addProvider(provider, &owned, false);

    // Called on the message thread, the set is queued: neither the value nor the provider has
    // changed yet.
    binding.setValueAsync(6, Source::Internal);
    EXPECT_EQ(binding.getValue(), 0);
    EXPECT_TRUE(provider->calls.empty());

    ASSERT_TRUE(runUntil([&] { return binding.getValue() == 6; }));
    ASSERT_EQ(provider->calls.size(), 1u);
    EXPECT_EQ(provider->calls[0].thread, std::this_thread::get_id());
}

TEST_F(BindingTest, WorkerSetIsAppliedOnTheMessageThreadAndReturnsItsResult)
{
    Binding<int> binding("Transpose");
    binding.setValidation(new MinMaxValidation<int>(-24, 24, 1));
    auto* provider = makeRecorder("p");
    binding.addProvider(provider, &owned, false);

    // The worker's set blocks until the message thread has applied it and hands back that thread's
    // validation result.
    auto accepted = startWorker([&] { return binding.setValue(5, Source::Internal); });
    ASSERT_TRUE(runUntilReady(accepted));
    EXPECT_TRUE(accepted.get().valid);

    auto corrected = startWorker([&] { return binding.setValue(40, Source::Internal); });
    ASSERT_TRUE(runUntilReady(corrected));
    const auto result = corrected.get();
    EXPECT_FALSE(result.valid);
    EXPECT_TRUE(result.hasCorrection);
    // 40 is refused with 24 suggested, so the value stays at the 5 set before.
    EXPECT_EQ(result.corrected, 24);

    EXPECT_EQ(binding.getValue(), 5);
    ASSERT_EQ(provider->calls.size(), 1u);
    EXPECT_EQ(provider->calls[0].thread, std::this_thread::get_id());
}

TEST_F(BindingTest, WorkerWaitEndsWithARejectionOnceTheMessageLoopHasStopped)
{
    Binding<int> binding("RootPitch");
    // With the dispatch loop stopped, the worker's wait must still end, and it ends with a refusal
    // rather than an applied value.
    juce::MessageManager::getInstance()->stopDispatchLoop();

    auto result = startWorker([&] { return binding.setValue(3, Source::Internal); });

    ASSERT_EQ(result.wait_for(tavrin::test::messageTimeout), std::future_status::ready);
    EXPECT_FALSE(result.get().valid);
    EXPECT_EQ(binding.getValue(), 0);
}

TEST_F(BindingTest, WorkerWaitEndsWithARejectionWhenItsQueuedMessageIsDropped)
{
    Binding<int> binding("RootPitch");
    // Emptying the queue first makes the next queued message the worker's.
    dispatchPending();
    ASSERT_FALSE(aMessageIsQueued());
    auto result = startWorker([&] { return binding.setValue(3, Source::Internal); });

    // Nothing is dispatched: the message stays queued until the message manager goes, which must
    // happen only once the worker has posted it.
    const auto deadline = std::chrono::steady_clock::now() + tavrin::test::messageTimeout;
    while (!aMessageIsQueued())
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never posted its change";
        std::this_thread::yield();
    }
    // The worker is still blocked, since its message has not been handled.
    EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Destroying the message manager drops the queued message, which ends the worker's wait with a
    // refusal.
    shutDownMessageManager();

    ASSERT_EQ(result.wait_for(tavrin::test::messageTimeout), std::future_status::ready);
    EXPECT_FALSE(result.get().valid);
    EXPECT_EQ(binding.getValue(), 0);
}

// A new binding in the place of the destroyed one (same address) must not receive the old change,
// as it would through a plain pointer.
TEST_F(BindingTest, QueuedChangeForADestroyedBindingReachesNothing)
{
    // The optional lets a second binding be built in the same storage after the first is
    // destroyed.
    std::optional<Binding<int>> slot;
    slot.emplace("InputScale");
    auto* const firstAddress = &*slot;
    // Queued while the first binding lives; destroyed on the next line before it can be
    // dispatched.
    slot->setValueAsync(4, Source::Internal);
    slot.reset();

    slot.emplace("InputScale");
    // The test depends on the new binding reusing the old address.
    ASSERT_EQ(&*slot, firstAddress);
    auto* provider = makeRecorder("successor");
    slot->addProvider(provider, &owned, false);
    ASSERT_TRUE(runUntilIdle());

    // The old queued 4 reached neither the successor nor its provider.
    EXPECT_EQ(slot->getValue(), 0);
    EXPECT_TRUE(provider->calls.empty());
}
} // namespace
