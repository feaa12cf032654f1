/*
 * Connects a binding of type T to an AudioParameterFloat through a converter from the parameter's
 * plain value to T. The parameter's listener calls feed plain values into the binding, and binding
 * changes go back through setPlainValueNotifyingHost. lastPlainValue holds the latest plain value
 * from either direction, so a notification carrying that same value is dropped. The binding's
 * change series become the host's change gestures.
 */
#include "framework/binding/AudioParameterFloatProvider.h"

namespace tavrin::DataBinding
{

namespace
{
std::string providerNameFor(const AudioParameterFloat& parameter)
{
    const auto parameterName = parameter.getName(1000);
    // "Gain" gives "GainParameter"; "GainParameter" stays as it is.
    return (parameterName.endsWith("Parameter") ? parameterName : parameterName + "Parameter").toStdString();
}
} // namespace

template <typename T>
AudioParameterFloatProvider<T>::AudioParameterFloatProvider(AudioParameterFloat& hostParameter,
                                                            ValueConverter<float, T>* plainToBinding)
    : ProviderWithValueConverter<T, float, AudioParameterFloatProvider<T>>(
          providerNameFor(hostParameter), "AudioParameterFloat", ValueChangeSourceType::HostParameter, plainToBinding),
      parameter(&hostParameter)
{
    parameter->addListener(this);
}

template <typename T>
AudioParameterFloatProvider<T>::~AudioParameterFloatProvider()
{
    // The parameter is dereferenced here, so it must still exist when this provider is destroyed.
    parameter->removeListener(this);
}

template <typename T>
void AudioParameterFloatProvider<T>::onStartValueChangeSeries(Provider<T>*)
{
    parameter->beginChangeGesture();
}

template <typename T>
void AudioParameterFloatProvider<T>::onEndValueChangeSeries(Provider<T>*)
{
    parameter->endChangeGesture();
}

template <typename T>
bool AudioParameterFloatProvider<T>::componentDiffers(const T&, const float& plain)
{
    // Not ordered-equal: a NaN always differs.
    return !(parameter->getPlainValue() == plain);
}

template <typename T>
void AudioParameterFloatProvider<T>::setComponentValue(const ValueChangedEvent<T>&, const float& plain)
{
    // Remembered so that a host value that arrives in the same update as this one's echo is not
    // mistaken for a repeat.
    lastPlainValue = plain;
    parameter->setPlainValueNotifyingHost(plain);
}

template <typename T>
void AudioParameterFloatProvider<T>::parameterValueChanged(AudioParameterFloat*, float, float plainValue)
{
    if (lastPlainValue == plainValue)
        return;

    lastPlainValue = plainValue;
    this->componentValueChanged(plainValue);
}

// Explicit instantiations: only float and int bindings are compiled in this unit.
template class AudioParameterFloatProvider<float>;
template class AudioParameterFloatProvider<int>;

} // namespace tavrin::DataBinding
