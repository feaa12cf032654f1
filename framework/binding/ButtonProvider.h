#pragma once

// Couples a button to an int binding: a click sets valueWhenOn when the button is on after the
// click and valueWhenOff when it is off (source Component); the button is shown on exactly while
// the binding holds one of onValues. Named after the button (its component ID, else its name).
// Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::DataBinding
{

template <typename T>
class ButtonProvider;

template <>
class ButtonProvider<int> final : public Provider<int>, private juce::Button::Listener
{
public:
    // value sets the binding in either state and is the only on-value.
    ButtonProvider(juce::Button& button, int value);
    ButtonProvider(juce::Button& button, int value, const juce::Array<int>& onValues);
    ButtonProvider(juce::Button& button, int valueWhenOn, int valueWhenOff, const juce::Array<int>& onValues);
    ~ButtonProvider() override;

    // Every change made elsewhere reaches valueChanged.
    bool isDifferent(const int&) override { return true; }
    void valueChanged(const ValueChangedEvent<int>& event) override;

private:
    void initialise(int whenOn, int whenOff, const juce::Array<int>& valuesShownOn);
    void buttonClicked(juce::Button* clicked) override;
    juce::Button* button() const noexcept { return static_cast<juce::Button*>(component.get()); }

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<int> removeHelper;
    int valueWhenOn = 0;
    int valueWhenOff = 0;
    juce::Array<int> onValues;
};

} // namespace tavrin::DataBinding
