/*
 * Checks that GenericProvider forwards binding changes to a member function of another object. It
 * reports a value to its receiver only when it differs from the last value that receiver was told
 * about. Receiver records each value with its source. One test attaches with a push and one
 * without, which shows where that memory of the last value starts.
 */
#include "framework/binding/GenericProvider.h"

#include "framework/binding/Binding.h"
#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::GenericProvider;
using tavrin::DataBinding::ValueChangedEvent;
using Source = tavrin::DataBinding::ValueChangeSourceType;

struct Receiver
{
    // Each entry pairs a value that was reported with the source type it came with.
    std::vector<std::pair<int, Source::Enum>> seen;
    // The event's newValue is dereferenced to record the value itself.
    void changed(const ValueChangedEvent<int>& event) { seen.emplace_back(*event.newValue, event.sourceType); }
};

using GenericProviderTest = tavrin::test::MessageThreadFixture;

TEST_F(GenericProviderTest, PushedProviderCallsBackOnceAndThenOnlyForNewValues)
{
    Receiver receiver;
    Binding<int> binding("View");
    binding.setValue(2, Source::Internal);
    auto* provider = new GenericProvider<int>("Peer::selectedViewChanged", &receiver, &Receiver::changed);
    EXPECT_EQ(provider->getName(), "Peer::selectedViewChanged");
    EXPECT_EQ(provider->getTypeName(), "Generic");

    // Attaching with a push calls the receiver at once with the current value 2 and the Internal
    // source.
    binding.addProvider(provider, true);
    EXPECT_EQ(receiver.seen, (std::vector<std::pair<int, Source::Enum>>{{2, Source::Internal}}));

    // 2 is what the receiver last saw, so it is not told again; 3 is reported with the Component
    // source.
    binding.setValue(2, Source::Component);
    binding.setValue(3, Source::Component);
    EXPECT_EQ(receiver.seen,
              (std::vector<std::pair<int, Source::Enum>>{{2, Source::Internal}, {3, Source::Component}}));
}

// Without a push the provider has seen nothing yet, so even a change to 0 is news to it.
TEST_F(GenericProviderTest, ProviderAttachedWithoutPushIsToldOfTheFirstChangeWhateverItIs)
{
    Receiver receiver;
    Binding<int> binding("Quantization");
    binding.setValue(4, Source::Internal);
    binding.addProvider(new GenericProvider<int>("PreferencePanel::preferencesChanged", &receiver, &Receiver::changed),
                        false);
    // Without a push, attaching calls nothing.
    EXPECT_TRUE(receiver.seen.empty());

    binding.setValue(0, Source::Component);
    EXPECT_EQ(receiver.seen, (std::vector<std::pair<int, Source::Enum>>{{0, Source::Component}}));
}
} // namespace
