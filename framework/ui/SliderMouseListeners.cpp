/*
 * Splits a slider's double-click by the Shift key across two listeners: without Shift the slider's
 * first child Label opens its editor, with Shift the slider is set to the number stored in its
 * "defaultValue" property. attachResetSliderMouseListener installs the reset listener, gives the
 * slider ownership of it and writes that property.
 */
#include "framework/ui/SliderMouseListeners.h"

#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"

namespace tavrin
{
namespace
{
// Returns the first juce::Label among the slider's children, in child order, or null when there is
// none.
juce::Label* findValueTextBox(juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}
} // namespace

void RotarySliderLookAndFeelCustomMouseListener::mouseDoubleClick(const juce::MouseEvent& event)
{
    auto* slider = dynamic_cast<juce::Slider*>(event.eventComponent);

    if (slider == nullptr || event.mods.isShiftDown())
        return;

    if (auto* textBox = findValueTextBox(*slider))
        textBox->showEditor();
}

void ResetSliderMouseListener::mouseDoubleClick(const juce::MouseEvent& event)
{
    auto* slider = dynamic_cast<juce::Slider*>(event.eventComponent);

    if (slider == nullptr || !event.mods.isShiftDown())
        return;

    // A void var, stored when attach was given no default, leaves the value untouched.
    const auto defaultValue = slider->getProperties()["defaultValue"];
    if (!defaultValue.isVoid())
        slider->setValue(static_cast<double>(defaultValue), juce::sendNotificationAsync);
}

void attachResetSliderMouseListener(juce::Slider& slider, std::optional<double> defaultValue)
{
    auto listener = std::make_unique<ResetSliderMouseListener>();
    slider.addMouseListener(listener.get(), false);
    ComponentOwnedObjectDeleteHelper<ResetSliderMouseListener>::attach(slider, std::move(listener));
    slider.getProperties().set("defaultValue", defaultValue.has_value() ? juce::var(*defaultValue) : juce::var());
}

} // namespace tavrin
