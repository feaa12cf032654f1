/*
 * Checks a combo box provider against a binding whose validation is a list of allowed values. The
 * provider fills the box with one item per listed value, IDs 1, 2, 3… in list order with the
 * entry's label as text. It selects the item of the binding's value and writes a chosen item's
 * value back as a Component change. A replaced list rebuilds every attached box, and any other
 * kind of validation leaves the box as it was. Each test shares one binding, a recording watcher
 * and the array the providers are added with.
 */
#include "framework/binding/AllowedValuesAwareComboBoxProvider.h"

#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::AllowedValuesValidation;
using tavrin::MinMaxValidation;
using tavrin::DataBinding::AllowedValuesAwareComboBoxProvider;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// "ID text" for every item, in order.
std::vector<juce::String> items(const juce::ComboBox& comboBox)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < comboBox.getNumItems(); ++i)
        texts.push_back(juce::String(comboBox.getItemId(i)) + " " + comboBox.getItemText(i));
    return texts;
}

// Values 1 to 6 in order, so value n lands on item ID n, which lets the rebuild test check item
// text and selection against the same number.
AllowedValuesValidation<int>* quantisationRanges()
{
    std::vector<AllowedValuesValidation<int>::AllowedValue> values;
    for (int st = 1; st <= 6; ++st)
        values.emplace_back(st, "+/- " + std::to_string(st) + " st");
    return new AllowedValuesValidation<int>(values);
}

class AllowedValuesAwareComboBoxProviderTest : public tavrin::test::WidgetFixture
{
protected:
    AllowedValuesAwareComboBoxProviderTest()
    {
        comboBox.setName("MidiQuantizationRangeComboBox");
        // The item IDs are positions, not values: 0, 1 and 5 become IDs 1, 2 and 3, so value 5
        // selects ID 3.
        binding.setValidation(new AllowedValuesValidation<int>({{0, "A"}, {1, "B"}, {5, "C"}}));
        // The watcher records each change the binding passes on, with its source, so tests can see
        // what a provider sent.
        binding.addProvider(watcher, &owned, false);
    }

    // The box is declared before the provider array, so the array, and the providers in it, are
    // destroyed before the box.
    AllowedValuesAwareComboBoxProvider<int>* attach(juce::ComboBox& box)
    {
        auto* provider = new AllowedValuesAwareComboBoxProvider<int>(box);
        binding.addProvider(provider, &owned, true);
        return provider;
    }

    juce::ComboBox comboBox;
    juce::OwnedArray<ProviderBase> owned;
    Binding<int> binding{"MidiQuantizationRange"};
    tavrin::test::RecordingProvider<int>* watcher = new tavrin::test::RecordingProvider<int>("watcher");
};

TEST_F(AllowedValuesAwareComboBoxProviderTest, ListsTheAllowedValuesAndFollowsTheBinding)
{
    // Set before the provider exists, so the test shows that attaching selects the binding's
    // current value at once.
    binding.setValue(5, Source::Internal);
    const auto* provider = attach(comboBox);
    EXPECT_EQ(provider->getName(), "MidiQuantizationRangeComboBox");

    EXPECT_EQ(items(comboBox), (std::vector<juce::String>{"1 A", "2 B", "3 C"}));
    EXPECT_EQ(comboBox.getSelectedId(), 3);

    binding.setValue(0, Source::Internal);
    EXPECT_EQ(comboBox.getSelectedId(), 1);

    // A value without an entry (only reachable by skipping the validation) leaves the selection.
    binding.setValue(4, Source::Internal, true);
    EXPECT_EQ(comboBox.getSelectedId(), 1);
}

TEST_F(AllowedValuesAwareComboBoxProviderTest, ChoosingAnItemSetsItsEntrysValue)
{
    const auto* provider = attach(comboBox);

    // ID 2 is the second entry, value 1; the synchronous notification delivers the change before
    // the next line runs.
    comboBox.setSelectedId(2, juce::sendNotificationSync);

    EXPECT_EQ(binding.getValue(), 1);
    // Exactly one call: the choice reaches the binding once, named as coming from the provider.
    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].sourceType, Source::Component);
    EXPECT_EQ(watcher->calls[0].source, provider);
}

TEST_F(AllowedValuesAwareComboBoxProviderTest, ReplacedValidationRebuildsEveryBoxOnTheBinding)
{
    juce::ComboBox second;
    attach(comboBox);
    attach(second);

    // Value 6 is not in the first list, so it has to bypass validation; the replacement list does
    // contain it.
    binding.setValue(6, Source::Internal, true);
    // Both boxes are attached before the list is replaced, so the check below covers every
    // provider on the binding, not only the last.
    binding.setValidation(quantisationRanges());

    const std::vector<juce::String> expected{"1 +/- 1 st", "2 +/- 2 st", "3 +/- 3 st",
                                             "4 +/- 4 st", "5 +/- 5 st", "6 +/- 6 st"};
    for (const auto* box : {&comboBox, &second})
    {
        EXPECT_EQ(items(*box), expected);
        EXPECT_EQ(box->getSelectedId(), 6);
    }

    // The rebuild's own change notification, delivered later, finds the binding already there.
    dispatchPending();
    EXPECT_EQ(binding.getValue(), 6);
}

TEST_F(AllowedValuesAwareComboBoxProviderTest, OtherValidationsLeaveTheBoxAlone)
{
    comboBox.addItem("mine", 7);
    comboBox.setSelectedId(7, juce::dontSendNotification);
    binding.setValidation(new MinMaxValidation<int>(0, 10, 0));
    attach(comboBox);

    // Value 3 has no item here, yet the box must keep its own item and selection.
    binding.setValue(3, Source::Internal);
    // Reselecting the box's own item must not reach the binding, which keeps 3.
    comboBox.setSelectedId(7, juce::sendNotificationSync);

    EXPECT_EQ(items(comboBox), (std::vector<juce::String>{"7 mine"}));
    EXPECT_EQ(comboBox.getSelectedId(), 7);
    EXPECT_EQ(binding.getValue(), 3);
}
} // namespace
