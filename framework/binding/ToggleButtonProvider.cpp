/*
 * Couples a button's toggle state to a bool binding. The button does not toggle itself. Each click
 * instead flips the binding's value, shows it at once without notification, and sets it inside a
 * one-change series. Binding updates reach the button through valueChanged.
 */
#include "framework/binding/ToggleButtonProvider.h"

#include "framework/binding/Binding.h"
#include "framework/binding/ComponentNames.h"

namespace tavrin::DataBinding
{

ToggleButtonProvider::ToggleButtonProvider(juce::Button& shown)
    : Provider<bool>(nameOrComponentId(shown), "ToggleButton"),
      component(&shown),
      removeHelper(this, component)
{
    // The button's state is then changed only here, from the binding's value, never by its own
    // click handling.
    shown.setClickingTogglesState(false);
    shown.addListener(this);
}

ToggleButtonProvider::~ToggleButtonProvider()
{
    if (auto* shown = button())
        shown->removeListener(this);
}

bool ToggleButtonProvider::isDifferent(const bool& value)
{
    const auto* shown = button();
    return shown != nullptr && shown->getToggleState() != value;
}

void ToggleButtonProvider::valueChanged(const ValueChangedEvent<bool>& event)
{
    if (auto* shown = button())
        shown->setToggleState(*event.newValue, juce::dontSendNotification);
}

void ToggleButtonProvider::buttonClicked(juce::Button* clicked)
{
    auto* shown = button();
    const auto* binding = getBinding();

    if (shown == nullptr || clicked != shown || binding == nullptr)
        return;

    // The flip starts from the binding, not from the button. Example: the binding holds true while
    // the button shows false; a click makes both false.
    const auto flipped = !binding->getValue();
    shown->setToggleState(flipped, juce::dontSendNotification);
    // Each click is wrapped as a series, so the binding's other providers see the start and end of
    // this single change.
    startValueChangeSeries();
    setValue(flipped, ValueChangeSourceType::Component);
    endValueChangeSeries();
}

} // namespace tavrin::DataBinding
