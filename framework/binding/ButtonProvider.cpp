/*
 * Implements the int button provider. Every constructor ends in the three-value one, which names
 * the provider after the button, sets up the removal helper and lets initialise store the values
 * and start listening. A click goes out through setValue, and a change from the binding comes back
 * through valueChanged.
 */
#include "framework/binding/ButtonProvider.h"

#include "framework/binding/ComponentNames.h"

namespace tavrin::DataBinding
{

// Example: ButtonProvider(b, 3) sets 3 on every click and shows the button on only while the
// binding holds 3.
ButtonProvider<int>::ButtonProvider(juce::Button& button, int value)
    : ButtonProvider(button, value, value, juce::Array<int>{value})
{
}

ButtonProvider<int>::ButtonProvider(juce::Button& button, int value, const juce::Array<int>& valuesShownOn)
    : ButtonProvider(button, value, value, valuesShownOn)
{
}

// component is set before removeHelper is built, as the member order requires, because the helper
// reads that reference in its own constructor.
ButtonProvider<int>::ButtonProvider(juce::Button& button, int whenOn, int whenOff,
                                    const juce::Array<int>& valuesShownOn)
    : Provider<int>(componentIdOrName(button), ""),
      component(&button),
      removeHelper(this, component)
{
    initialise(whenOn, whenOff, valuesShownOn);
}

ButtonProvider<int>::~ButtonProvider()
{
    // Null once the helper has cleared the reference because the widget was deleted, so nothing
    // touches the half-destroyed button.
    if (auto* shown = button())
        shown->removeListener(this);
}

void ButtonProvider<int>::initialise(int whenOn, int whenOff, const juce::Array<int>& valuesShownOn)
{
    valueWhenOn = whenOn;
    valueWhenOff = whenOff;
    onValues = valuesShownOn;

    if (auto* shown = button())
        shown->addListener(this);
}

void ButtonProvider<int>::valueChanged(const ValueChangedEvent<int>& event)
{
    if (auto* shown = button())
        shown->setToggleState(onValues.contains(*event.newValue), juce::dontSendNotification);
}

void ButtonProvider<int>::buttonClicked(juce::Button* clicked)
{
    // Example: with whenOn 1 and whenOff 0, a click that leaves the button on sets 1.
    if (auto* shown = button(); shown != nullptr && clicked == shown)
        setValue(shown->getToggleState() ? valueWhenOn : valueWhenOff, ValueChangeSourceType::Component);
}

} // namespace tavrin::DataBinding
