/*
 * Checks ButtonProvider linking a toggling juce::TextButton to a Binding<int>: the button is lit
 * exactly when the bound value is one of its on values, a click sets the bound value from the
 * state after the click, and the provider's name comes from the component ID, else the component
 * name. Each test adds its provider to a binding that already holds a watcher, which records the
 * Component changes the clicks make.
 */
#include "framework/binding/ButtonProvider.h"

#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ButtonProvider;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

class ButtonProviderTest : public tavrin::test::WidgetFixture
{
protected:
    ButtonProviderTest()
    {
        // Each click flips the toggle state, which is what the providers read after a click.
        button.setClickingTogglesState(true);
        binding.addProvider(watcher, &owned, false);
    }

    juce::TextButton button;
    juce::OwnedArray<ProviderBase> owned;
    // Members are destroyed in reverse: the binding first, then the providers in `owned`, then the
    // button they were made for.
    Binding<int> binding{"SelectedView"};
    tavrin::test::RecordingProvider<int>* watcher = new tavrin::test::RecordingProvider<int>("watcher");
};

TEST_F(ButtonProviderTest, LitExactlyForItsOnValues)
{
    binding.addProvider(new ButtonProvider<int>(button, 2, juce::Array<int>{2, 3}), &owned, true);
    // The attached provider received the stored 0, which is not among its on values 2 and 3.
    EXPECT_FALSE(button.getToggleState()); // 0 pushed at attachment

    struct Case
    {
        int value;
        bool lit;
    };
    // 3 after 1 checks that the button is lit again once a value goes back among its on values.
    for (const auto c : {Case{2, true}, Case{3, true}, Case{1, false}, Case{3, true}, Case{0, false}})
    {
        binding.setValue(c.value, Source::Internal);
        EXPECT_EQ(button.getToggleState(), c.lit) << "value " << c.value;
    }
}

TEST_F(ButtonProviderTest, OneValueButtonSetsItsValueInEitherState)
{
    auto* provider = new ButtonProvider<int>(button, 2, juce::Array<int>{2, 3});
    binding.addProvider(provider, &owned, true);

    click(button); // dark -> lit
    EXPECT_EQ(binding.getValue(), 2);
    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].sourceType, Source::Component);
    EXPECT_EQ(watcher->calls[0].source, provider);

    // 3 keeps the button lit; clicking it dark still sets 2, the one value this provider has, so a
    // dark state gives no other value.
    binding.setValue(3, Source::Internal); // still lit
    click(button);                         // lit -> dark
    EXPECT_EQ(binding.getValue(), 2);
}

TEST_F(ButtonProviderTest, OnAndOffValuesFollowTheStateAfterTheClick)
{
    binding.setValue(2, Source::Internal);
    // The second value 2 is set when the button goes dark; the stored 2 is not in the on values
    // {3}, so the button starts dark.
    binding.addProvider(new ButtonProvider<int>(button, 3, 2, juce::Array<int>{3}), &owned, true);

    click(button);
    EXPECT_EQ(binding.getValue(), 3);
    EXPECT_TRUE(button.getToggleState());

    click(button);
    EXPECT_EQ(binding.getValue(), 2);
    EXPECT_FALSE(button.getToggleState());
}

TEST_F(ButtonProviderTest, NamedAfterTheComponentIdElseTheName)
{
    juce::TextButton both("KeyDetectionStartButton");
    both.setComponentID("StartId");
    juce::TextButton nameOnly("KeyDetectionApplyButton");

    // A component ID, when set, takes precedence over the component name.
    EXPECT_EQ(ButtonProvider<int>(both, 1).getName(), "StartId");
    EXPECT_EQ(ButtonProvider<int>(nameOnly, 3).getName(), "KeyDetectionApplyButton");
}
} // namespace
