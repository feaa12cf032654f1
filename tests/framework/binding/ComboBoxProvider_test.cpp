/*
 * Checks that ComboBoxProvider maps a binding value to a zero-based position among the items that
 * have an ID, and maps a chosen item back to its position. The fixture builds a box with three
 * items and a section heading between them. It then attaches a recording watcher to the binding
 * without a push. attach() adds the provider to the same owned array with a push, so the box takes
 * the binding's value at once. The tests cover pushed values, user choices, a validation that
 * corrects the chosen position, and the provider's name fallback.
 */
#include "framework/binding/ComboBoxProvider.h"

#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::MinMaxValidation;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ComboBoxProvider;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

class ComboBoxProviderTest : public tavrin::test::WidgetFixture
{
protected:
    ComboBoxProviderTest()
    {
        comboBox.setName("InputScaleComboBox");
        comboBox.addItem("major", 1);
        comboBox.addSectionHeading("more"); // no ID: not counted as a position
        comboBox.addItem("minor", 2);
        comboBox.addItem("dorian", 3);
        // The watcher is added without a push, so its recorded calls start with the first change
        // made after construction; the owned array deletes it.
        binding.addProvider(watcher, &owned, false);
    }

    ComboBoxProvider<int>* attach()
    {
        auto* provider = new ComboBoxProvider<int>(comboBox);
        // The push at attachment sends the binding's current value 0 to the box, which selects ID
        // 1.
        binding.addProvider(provider, &owned, true);
        return provider;
    }

    juce::ComboBox comboBox;
    juce::OwnedArray<ProviderBase> owned;
    Binding<int> binding{"InputScale"};
    tavrin::test::RecordingProvider<int>* watcher = new tavrin::test::RecordingProvider<int>("watcher");
};

TEST_F(ComboBoxProviderTest, BindingValueSelectsTheItemAtThatPosition)
{
    const auto* provider = attach();
    EXPECT_EQ(provider->getName(), "InputScaleComboBox");
    EXPECT_EQ(provider->getTypeName(), "ComboBox");
    EXPECT_EQ(comboBox.getSelectedId(), 1); // value 0 pushed at attachment

    struct Case
    {
        int value;
        int selectedId;
    };
    // Traced: value 2 is the third positioned item, ID 3; value 1 is ID 2 because the heading is
    // skipped; 5 and -1 have no item, so nothing is selected (ID 0); 0 returns to ID 1.
    for (const auto c : {Case{2, 3}, Case{1, 2}, Case{5, 0}, Case{-1, 0}, Case{0, 1}})
    {
        binding.setValue(c.value, Source::Internal);
        EXPECT_EQ(comboBox.getSelectedId(), c.selectedId) << "value " << c.value;
    }
}

TEST_F(ComboBoxProviderTest, ChoosingAnItemSetsItsPosition)
{
    const auto* provider = attach();

    // ID 3 sits at position 2, and the synchronous notification delivers the change before the
    // next line.
    comboBox.setSelectedId(3, juce::sendNotificationSync);

    EXPECT_EQ(binding.getValue(), 2);
    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].sourceType, Source::Component);
    EXPECT_EQ(watcher->calls[0].source, provider);
}

TEST_F(ComboBoxProviderTest, CorrectionIsStoredWhileTheBoxKeepsTheChosenItem)
{
    // With mode 1, which the other tests here show clamping, the range 0..1 turns the chosen
    // position 2 into 1.
    binding.setValidation(new MinMaxValidation<int>(0, 1, 1));
    attach();

    comboBox.setSelectedId(3, juce::sendNotificationSync);

    EXPECT_EQ(binding.getValue(), 1);
    // The stored value is corrected, yet the box is not moved to the item at position 1.
    EXPECT_EQ(comboBox.getSelectedId(), 3);
}

TEST_F(ComboBoxProviderTest, NamedAfterTheComponentIdWhenTheNameIsEmpty)
{
    juce::ComboBox unnamed;
    unnamed.setComponentID("PresetBox");
    // The box has no name, so the provider takes its component ID instead.
    const ComboBoxProvider<int> provider(unnamed);
    EXPECT_EQ(provider.getName(), "PresetBox");
}
} // namespace
