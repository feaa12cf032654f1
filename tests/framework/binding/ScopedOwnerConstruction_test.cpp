/*
 * Tests ScopedOwnerConstruction, a scope that marks the current thread as building an owner of
 * bindings. Each scope gets a fresh nonzero id that is visible only on its own thread, and nested
 * scopes restore the outer id when they end. A binding created inside a scope takes sets on the
 * constructing thread without waiting for the message thread. Any other binding, and any set made
 * after the scope ends, waits for the message thread. The tests run the construction on a worker
 * from MessageThreadFixture while the test thread either dispatches nothing or dispatches until
 * the worker is done.
 */
#include "framework/binding/ScopedOwnerConstruction.h"

#include "framework/binding/Binding.h"
#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/RecordingProvider.h"

namespace
{
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ScopedOwnerConstruction;
using Source = tavrin::DataBinding::ValueChangeSourceType;

TEST(ScopedOwnerConstruction, ScopesNestAndBelongToTheirThread)
{
    // Outside any scope the current id is 0, and 0 never counts as active.
    EXPECT_EQ(ScopedOwnerConstruction::getCurrentId(), 0u);
    EXPECT_FALSE(ScopedOwnerConstruction::isActive(0));

    std::uint64_t outerId = 0;
    {
        const ScopedOwnerConstruction outer;
        outerId = ScopedOwnerConstruction::getCurrentId();
        EXPECT_NE(outerId, 0u);
        {
            const ScopedOwnerConstruction inner;
            // The inner scope gets its own id while the outer one stays active.
            EXPECT_NE(ScopedOwnerConstruction::getCurrentId(), outerId);
            EXPECT_TRUE(ScopedOwnerConstruction::isActive(outerId));
        }
        EXPECT_EQ(ScopedOwnerConstruction::getCurrentId(), outerId);

        // Scopes belong to their thread: another thread sees id 0 and the outer scope as inactive.
        std::thread other(
            [outerId]
            {
                EXPECT_EQ(ScopedOwnerConstruction::getCurrentId(), 0u);
                EXPECT_FALSE(ScopedOwnerConstruction::isActive(outerId));
            });
        other.join();
    }
    EXPECT_FALSE(ScopedOwnerConstruction::isActive(outerId));

    // Never reused, even at the same address.
    const ScopedOwnerConstruction later;
    EXPECT_NE(ScopedOwnerConstruction::getCurrentId(), outerId);
}

// The state model's owner, built the way the processor builds it.
struct Owner
{
    Owner()
    {
        root.setValidation(new tavrin::MinMaxValidation<int>(0, 11, 2));
        root.setDefaultValue(4);
        // Out of range for the validation, so the value stays 4; the test expects the default to
        // be the value.
        root.setValue(12, Source::Internal); // validated as usual: rejected
        transpose.setDefaultValue(-2.5f);
    }

    Binding<int> root{"RootPitch"};
    Binding<float> transpose{"Transpose"};
};

using ScopedOwnerConstructionTest = tavrin::test::MessageThreadFixture;

// A host constructs the plug-in on a worker while its message thread waits for that worker: the
// message thread dispatches nothing until the worker is done.
TEST_F(ScopedOwnerConstructionTest, OwnerBuiltOnAWorkerWhileTheMessageThreadWaitsDoesNotDeadlock)
{
    // The test thread only waits on the future and dispatches nothing. Within messageTimeout,
    // construction must finish on the worker without the message thread's help.
    auto built = startWorker(
        []
        {
            const ScopedOwnerConstruction construction;
            return std::make_unique<Owner>();
        });

    ASSERT_EQ(built.wait_for(tavrin::test::messageTimeout), std::future_status::ready);
    const auto owner = built.get();
    EXPECT_EQ(owner->root.getValue(), 4);
    EXPECT_EQ(owner->root.getDefaultValue(), 4);
    EXPECT_EQ(owner->transpose.getValue(), -2.5f);
}

TEST_F(ScopedOwnerConstructionTest, OtherBindingsAndLaterSetsStillGoThroughTheMessageThread)
{
    // Created outside any scope, so sets on it from the worker must go through the message thread.
    Binding<int> existing("InputScale");
    auto* watcher = new tavrin::test::RecordingProvider<int>("watcher");
    existing.addProvider(watcher, false);

    std::unique_ptr<Binding<int>> born;
    auto* bornWatcher = new tavrin::test::RecordingProvider<int>("bornWatcher");
    std::thread::id workerThread;
    auto worker = startWorker(
        [&]
        {
            workerThread = std::this_thread::get_id();
            {
                const ScopedOwnerConstruction construction;
                born = std::make_unique<Binding<int>>("OutputScale");
                born->addProvider(bornWatcher, false);
                // Born in the scope, so this notification runs on the worker itself.
                born->setValue(1, Source::Internal);
                existing.setValue(7, Source::Internal); // not born in this scope: waits for the message thread
            }
            // Returns whether the message thread accepted the set made after the scope ended.
            return born->setValue(2, Source::Internal).valid; // the scope has ended: waits as well
        });

    // Dispatches messages on the test thread until the worker's future is ready, so the sets that
    // wait can complete.
    ASSERT_TRUE(runUntilReady(worker));
    EXPECT_TRUE(worker.get());
    // Two calls: one delivered on the worker inside the scope, and one delivered on the test
    // thread afterwards.
    ASSERT_EQ(bornWatcher->calls.size(), 2u);
    EXPECT_EQ(bornWatcher->calls[0].thread, workerThread);
    EXPECT_EQ(bornWatcher->calls[1].thread, std::this_thread::get_id());
    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].thread, std::this_thread::get_id());
}
} // namespace
