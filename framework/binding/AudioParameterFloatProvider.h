#pragma once

// Couples a binding (int or float) to a host parameter, both ways, on the message thread: a host
// change reaches the binding with source HostParameter; anyone else's change of the binding is
// written into the parameter and announced to the host; another provider's value-change series (a
// slider drag) becomes one change gesture of the host. The converter turns the parameter's plain
// value into the binding's type (convert) and back (convertBack).
// Lifetime: the parameter must outlive the provider.

#include "framework/binding/AudioParameterFloat.h"
#include "framework/binding/ProviderWithValueConverter.h"

#include <optional>

namespace tavrin::DataBinding
{

template <typename T>
class AudioParameterFloatProvider final : public ProviderWithValueConverter<T, float, AudioParameterFloatProvider<T>>,
                                          private AudioParameterFloat::Listener
{
public:
    // Takes ownership of the converter; pushes nothing (attach it with Binding::addProvider).
    AudioParameterFloatProvider(AudioParameterFloat& hostParameter, ValueConverter<float, T>* plainToBinding);
    ~AudioParameterFloatProvider() override;

    void onStartValueChangeSeries(Provider<T>* source) override;
    void onEndValueChangeSeries(Provider<T>* source) override;

protected:
    bool componentDiffers(const T& value, const float& plain) override;
    void setComponentValue(const ValueChangedEvent<T>& event, const float& plain) override;

private:
    void parameterValueChanged(AudioParameterFloat* changedParameter, float normalisedValue, float plainValue) override;

    AudioParameterFloat* parameter;

    // The plain value the parameter and the binding last agreed on, whichever side moved; none yet
    // at first, so that the parameter's first report always reaches the binding.
    std::optional<float> lastPlainValue;
};

} // namespace tavrin::DataBinding
