#pragma once

// A button that steps an int or float binding by one: up to floor(v + 1) or down to ceil(v - 1), so
// a float between two integers lands on the nearer one in the step's direction (2.5 goes to 3 or 2).
// The step is set with source Component.
// - int: the step goes through the binding's validation first; a proposed correction replaces it
//   (0..11 with a wrapping validation: 11 + 1 gives 0), a rejection without one drops the click.
// - float: no correction; instead the button is enabled exactly while its next step would be
//   accepted (a -24..24 range disables the up button at 24), refreshed at every change of the
//   binding, at attachment with a pushed value and before its own step. Replacing the validation
//   alone does not refresh it.
// Named after the button (its component ID, else its name). Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tavrin::DataBinding
{

template <typename T>
class IncrementDecrementButtonProvider final : public Provider<T>, private juce::Button::Listener
{
public:
    enum Mode : std::int32_t
    {
        Increment = 0,
        Decrement = 1
    };

    IncrementDecrementButtonProvider(juce::Button& button, Mode stepDirection);
    ~IncrementDecrementButtonProvider() override;

    bool isDifferent(const T&) override { return true; }
    void valueChanged(const ValueChangedEvent<T>& event) override;

private:
    void buttonClicked(juce::Button* clicked) override;
    T stepFrom(T value) const;
    void updateEnabledState(T value);
    juce::Button* button() const noexcept { return static_cast<juce::Button*>(component.get()); }

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<T> removeHelper;
    Mode mode;
    const bool useValidationCorrection;
};

} // namespace tavrin::DataBinding
