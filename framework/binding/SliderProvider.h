#pragma once

// Couples a slider to a float binding: the slider shows the value without notifying anyone, the
// user's moves reach the binding with source Component, and a drag is announced to the binding's
// other providers as one series of changes (a host parameter makes it one gesture). The slider keeps
// the position the user gave it, also when the binding stores a correction instead.
// Named after the slider (its name, else its component ID). Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"
#include "framework/binding/ProviderWithValueConverter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::DataBinding
{

template <typename T>
class SliderProvider;

template <>
class SliderProvider<float> final : public ProviderWithValueConverter<float, double, SliderProvider<float>>,
                                    private juce::Slider::Listener
{
public:
    explicit SliderProvider(juce::Slider& slider);
    ~SliderProvider() override;

protected:
    bool componentDiffers(const float& value, const double& position) override;
    void setComponentValue(const ValueChangedEvent<float>& event, const double& position) override;

private:
    void sliderValueChanged(juce::Slider* changed) override;
    void sliderDragStarted(juce::Slider* changed) override;
    void sliderDragEnded(juce::Slider* changed) override;
    juce::Slider* slider() const noexcept { return static_cast<juce::Slider*>(component.get()); }

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<float> removeHelper;
    bool useValueChangeSeries = true;
};

} // namespace tavrin::DataBinding
