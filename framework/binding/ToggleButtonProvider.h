#pragma once

// Couples a button's toggle state to a bool binding. Only the provider flips the button: a click
// shows the flipped state and sets it (source Component) as a one-step series of changes, so that a
// host parameter on the same binding sees one gesture. A flip the binding rejects stays shown.
// Named after the button (its name, else its component ID). Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::DataBinding
{

class ToggleButtonProvider final : public Provider<bool>, private juce::Button::Listener
{
public:
    // Switches the button's own toggling on click off.
    explicit ToggleButtonProvider(juce::Button& button);
    ~ToggleButtonProvider() override;

    bool isDifferent(const bool& value) override;
    void valueChanged(const ValueChangedEvent<bool>& event) override;

private:
    void buttonClicked(juce::Button* clicked) override;
    juce::Button* button() const noexcept { return static_cast<juce::Button*>(component.get()); }

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<bool> removeHelper;
};

} // namespace tavrin::DataBinding
