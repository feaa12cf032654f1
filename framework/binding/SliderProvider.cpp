/*
 * Couples a juce::Slider to a float binding. A static cast converts between the slider's double
 * and the binding's float. The slider's value callbacks go to componentValueChanged, and drags
 * open and close a value-change series. The slider is held through a weak reference, so once it is
 * deleted every method here does nothing.
 */
#include "framework/binding/SliderProvider.h"

#include "framework/binding/ComponentNames.h"

namespace tavrin::DataBinding
{

SliderProvider<float>::SliderProvider(juce::Slider& shown)
    : ProviderWithValueConverter(nameOrComponentId(shown), "Slider", ValueChangeSourceType::Component,
                                 new StaticCastConverter<double, float>()),
      component(&shown),
      removeHelper(this, component)
{
    shown.addListener(this);
}

SliderProvider<float>::~SliderProvider()
{
    if (auto* shown = slider())
        shown->removeListener(this);
}

bool SliderProvider<float>::componentDiffers(const float&, const double& position)
{
    // Not ordered-equal: a NaN always differs.
    const auto* shown = slider();
    // With no slider this returns false, so isDifferent never asks for a value to be shown on a
    // slider that is gone.
    return shown != nullptr && !(shown->getValue() == position);
}

void SliderProvider<float>::setComponentValue(const ValueChangedEvent<float>&, const double& position)
{
    if (auto* shown = slider())
        shown->setValue(position, juce::dontSendNotification);
}

void SliderProvider<float>::sliderValueChanged(juce::Slider* changed)
{
    // The listener could be fed by other sliders, so only this provider's own slider is forwarded.
    if (auto* shown = slider(); shown != nullptr && changed == shown)
        componentValueChanged(shown->getValue());
}

void SliderProvider<float>::sliderDragStarted(juce::Slider* changed)
{
    if (changed != nullptr && changed == slider() && useValueChangeSeries)
        startValueChangeSeries();
}

void SliderProvider<float>::sliderDragEnded(juce::Slider* changed)
{
    if (changed != nullptr && changed == slider() && useValueChangeSeries)
        endValueChangeSeries();
}

} // namespace tavrin::DataBinding
