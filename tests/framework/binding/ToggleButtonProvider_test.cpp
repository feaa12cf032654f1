/*
 * Tests ToggleButtonProvider, which connects a juce::ToggleButton to a Binding<bool>. The provider
 * turns off the button's own toggling, so a click asks the binding to flip. That flip comes as one
 * Component change, inside a series, from the provider. Binding changes show on the button without
 * counting as clicks. When validation rejects a flip, the button still shows the flipped state
 * while the binding and watcher are unchanged. The fixture enables clicking-toggles before adding
 * the provider, so the first test can see the provider turn it off.
 */
#include "framework/binding/ToggleButtonProvider.h"

#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::ValidationResult;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using tavrin::DataBinding::ToggleButtonProvider;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// Accepts only false, so any click that would turn the binding on is rejected.
struct OnlyFalse final : tavrin::Validation<bool>
{
    ValidationResult<bool> validate(const bool& value) const override
    {
        return value ? ValidationResult<bool>::rejected() : ValidationResult<bool>::accepting();
    }
    std::string description() const override { return "only false"; }
};

struct ClickCounter final : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    void buttonStateChanged(juce::Button*) override {}
    int clicks = 0;
};

class ToggleButtonProviderTest : public tavrin::test::WidgetFixture
{
protected:
    ToggleButtonProviderTest()
    {
        // Enabled here so that the check after the provider is attached shows the provider turned
        // it off.
        button.setClickingTogglesState(true);
        binding.addProvider(watcher, &owned, false);
        provider = new ToggleButtonProvider(button);
        binding.addProvider(provider, &owned, true);
    }

    juce::ToggleButton button{"MIDIInputButton"};
    juce::OwnedArray<ProviderBase> owned;
    Binding<bool> binding{"MidiInputIsActive"};
    tavrin::test::RecordingProvider<bool>* watcher = new tavrin::test::RecordingProvider<bool>("watcher");
    ToggleButtonProvider* provider = nullptr;
};

TEST_F(ToggleButtonProviderTest, ClickFlipsTheBindingAsOneSeries)
{
    EXPECT_EQ(provider->getName(), "MIDIInputButton");
    EXPECT_EQ(provider->getTypeName(), "ToggleButton");
    EXPECT_FALSE(button.getClickingTogglesState());

    // The click flips the binding to true, and the button shows the binding's value.
    click(button);

    EXPECT_TRUE(binding.getValue());
    EXPECT_TRUE(button.getToggleState());
    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].sourceType, Source::Component);
    EXPECT_EQ(watcher->calls[0].source, provider);
    EXPECT_EQ(watcher->seriesStarts, std::vector<tavrin::DataBinding::Provider<bool>*>{provider});
    EXPECT_EQ(watcher->seriesEnds, std::vector<tavrin::DataBinding::Provider<bool>*>{provider});

    // A second click flips both back to false.
    click(button);
    EXPECT_FALSE(binding.getValue());
    EXPECT_FALSE(button.getToggleState());
}

TEST_F(ToggleButtonProviderTest, BindingChangeIsShownWithoutAClick)
{
    ClickCounter counter;
    button.addListener(&counter);

    // Each set updates the toggle state without being counted as a click.
    binding.setValue(true, Source::Internal);
    EXPECT_TRUE(button.getToggleState());
    binding.setValue(false, Source::Internal);
    EXPECT_FALSE(button.getToggleState());

    EXPECT_EQ(counter.clicks, 0);
    button.removeListener(&counter);
}

TEST_F(ToggleButtonProviderTest, RejectedFlipStaysShownAndChangesNothingElse)
{
    binding.setValidation(new OnlyFalse());

    // The rejected flip to true is shown on the button, but the binding stays false and the
    // watcher records nothing.
    click(button);

    EXPECT_TRUE(button.getToggleState());
    EXPECT_FALSE(binding.getValue());
    EXPECT_TRUE(watcher->calls.empty());
}
} // namespace
