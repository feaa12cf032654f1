/*
 * Tests the plain Provider against an int binding. A provider's setValue and its value-change
 * series reach the other providers on the binding but never the one that started them, and each
 * recorder logs its name into the shared order list when told of a change.
 */
#include "framework/binding/Provider.h"

#include "framework/binding/Binding.h"
#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/RecordingProvider.h"

namespace
{
using tavrin::MinMaxValidation;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;
using Recorder = tavrin::test::RecordingProvider<int>;

class ProviderTest : public tavrin::test::MessageThreadFixture
{
protected:
    juce::OwnedArray<ProviderBase> owned;
    std::vector<std::string> order;
    Binding<int> binding{"Transpose"};
    // These are initialised after owned, order and binding, which are declared first, so add can
    // already use them.
    Recorder* feeder = add("feeder");
    Recorder* other = add("other");

    Recorder* add(const std::string& name)
    {
        auto* provider = new Recorder(name, &order);
        binding.addProvider(provider, &owned, false);
        return provider;
    }
};

TEST_F(ProviderTest, SetValueAppliesAtOnceAndTellsEveryoneButTheFeeder)
{
    binding.setValidation(new MinMaxValidation<int>(-24, 24, 1));

    EXPECT_TRUE(feeder->setValue(7, Source::Component).valid);
    EXPECT_EQ(binding.getValue(), 7);
    EXPECT_EQ(order, std::vector<std::string>{"other"});
    EXPECT_EQ(other->calls.back().source, feeder);
    EXPECT_EQ(other->calls.back().sourceType, Source::Component);

    // No retry: the rejection and its correction go back to the feeder, the binding stays.
    const auto rejected = feeder->setValue(30, Source::Component);
    EXPECT_FALSE(rejected.valid);
    EXPECT_EQ(rejected.corrected, 24);
    EXPECT_EQ(binding.getValue(), 7);
    EXPECT_EQ(other->calls.size(), 1u);
}

TEST_F(ProviderTest, SetValueWithTheStoredValueOrWithoutABindingDoesNothing)
{
    binding.setValue(4, Source::Internal);
    order.clear();

    // A value equal to the stored one returns valid without asking or telling any other provider.
    EXPECT_TRUE(feeder->setValue(4, Source::Component).valid);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(other->isDifferentCalls, 1); // only from the set above

    binding.removeProvider(feeder);
    // A detached provider's setValue still reports valid, yet the binding keeps 4.
    EXPECT_TRUE(feeder->setValue(9, Source::Component).valid);
    EXPECT_EQ(binding.getValue(), 4);
    EXPECT_TRUE(order.empty());
}

TEST_F(ProviderTest, ValueChangeSeriesReachesEveryOtherProviderInListOrder)
{
    auto* third = add("third");

    // other starts and ends a series; feeder and third each hear both once, with other as the
    // source.
    other->startValueChangeSeries();
    other->endValueChangeSeries();

    for (auto* told : {feeder, third})
    {
        EXPECT_EQ(told->seriesStarts, std::vector<tavrin::DataBinding::Provider<int>*>{other});
        EXPECT_EQ(told->seriesEnds, std::vector<tavrin::DataBinding::Provider<int>*>{other});
    }
    EXPECT_TRUE(other->seriesStarts.empty());

    binding.removeProvider(other);
    other->startValueChangeSeries(); // detached: nobody is told
    EXPECT_EQ(feeder->seriesStarts.size(), 1u);
}
} // namespace
