/*
 * Turns clicks on a button into one-unit steps of the bound value. A click reads the binding's
 * current value and steps it with stepFrom. For int, the step then goes through the binding's
 * validation, which can replace it with a correction or drop the click. For float, the click
 * instead refreshes the button's enabled state, and so does every change of the binding. The step
 * is then set with source Component. The button is held by weak reference, so every use checks
 * that it still exists.
 */
#include "framework/binding/IncrementDecrementButtonProvider.h"

#include "framework/binding/Binding.h"
#include "framework/binding/ComponentNames.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace tavrin::DataBinding
{

template <typename T>
IncrementDecrementButtonProvider<T>::IncrementDecrementButtonProvider(juce::Button& shown, Mode stepDirection)
    : Provider<T>(componentIdOrName(shown), ""),
      component(&shown),
      removeHelper(this, component),
      mode(stepDirection),
      useValidationCorrection(std::is_integral_v<T>)
{
    // The destructor removes this listener again, but only if the button still exists.
    shown.addListener(this);
}

template <typename T>
IncrementDecrementButtonProvider<T>::~IncrementDecrementButtonProvider()
{
    if (auto* shown = button())
        shown->removeListener(this);
}

template <typename T>
void IncrementDecrementButtonProvider<T>::valueChanged(const ValueChangedEvent<T>& event)
{
    // Only a float button tracks whether its next step is allowed; an int button stays enabled and
    // relies on correction at click time.
    if (!useValidationCorrection)
        updateEnabledState(*event.newValue);
}

template <typename T>
void IncrementDecrementButtonProvider<T>::buttonClicked(juce::Button* clicked)
{
    auto* binding = this->getBinding();

    // Clicks from another button, or clicks made before a binding is attached, are ignored.
    if (clicked == nullptr || clicked != button() || binding == nullptr)
        return;

    auto stepped = stepFrom(binding->getValue());

    if (useValidationCorrection)
    {
        if (const auto* validation = binding->getValidation())
        {
            const auto verdict = validation->validate(stepped);

            // The step was rejected with no correction to offer: the click is dropped and the
            // value stays as it was.
            if (!verdict.valid && !verdict.hasCorrection)
                return;

            if (!verdict.valid)
                stepped = verdict.corrected;
        }
    }
    else
    {
        // Refreshes the enabled state for the step after this one. With a range of -24..24, a
        // click at 23 steps to 24; stepFrom(24) gives 25, which fails, so the button is disabled.
        updateEnabledState(stepped);
    }

    this->setValue(stepped, ValueChangeSourceType::Component);
}

template <typename T>
T IncrementDecrementButtonProvider<T>::stepFrom(T value) const
{
    if constexpr (std::is_integral_v<T>)
    {
        // At the type's ends the step stays put instead of overflowing.
        if (mode == Increment)
            return value < std::numeric_limits<T>::max() ? value + 1 : value;

        return value > std::numeric_limits<T>::min() ? value - 1 : value;
    }
    else
    {
        const T moved = mode == Increment ? value + T(1) : value - T(1);
        // The rounding snaps a fractional value back to a whole one. Increment: 2.5 + 1 = 3.5,
        // floor gives 3. Decrement: 2.5 - 1 = 1.5, ceil gives 2. A whole value such as 2 moves by
        // exactly one.
        return static_cast<T>(mode == Increment ? std::floor(static_cast<double>(moved))
                                                : std::ceil(static_cast<double>(moved)));
    }
}

template <typename T>
void IncrementDecrementButtonProvider<T>::updateEnabledState(T value)
{
    auto* shown = button();
    const auto* binding = this->getBinding();

    if (shown == nullptr || binding == nullptr)
        return;

    const auto* validation = binding->getValidation();
    // With no validation, the button is always enabled.
    shown->setEnabled(validation == nullptr || validation->validate(stepFrom(value)).valid);
}

template class IncrementDecrementButtonProvider<int>;
template class IncrementDecrementButtonProvider<float>;

} // namespace tavrin::DataBinding
