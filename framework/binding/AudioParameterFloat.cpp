#include "framework/binding/AudioParameterFloat.h"

#include <cmath>

namespace tavrin
{

namespace
{
// juce::jlimit semantics: a NaN comes out as the lower limit, so the stored value stays in 0..1.
float limitToUnit(float normalised) noexcept
{
    return juce::jlimit(0.0f, 1.0f, normalised);
}
} // namespace

AudioParameterFloat::AudioParameterFloat(const juce::String& parameterName, float defaultPlain,
                                         const juce::String& unitLabel, ValueConverter<float, float>* normalisedToPlain)
    : converter(normalisedToPlain),
      name(parameterName),
      label(unitLabel),
      defaultPlainValue(defaultPlain),
      value(getDefaultValue())
{
}

AudioParameterFloat::~AudioParameterFloat()
{
    // Before any member goes: no update may reach a half-destroyed parameter.
    cancelPendingUpdate();
}

void AudioParameterFloat::setValue(float newValue)
{
    if (!std::isfinite(newValue))
        return;

    if (ignoreCounter.fetch_sub(1) >= 2)
        return;

    ignoreCounter.store(0);

    const auto limited = limitToUnit(newValue);

    if (value.exchange(limited) == limited)
        return;

    // After the value: whoever sees this count also sees the value.
    valueChanges.fetch_add(1);
    changed.store(1);
    triggerAsyncUpdate();
}

float AudioParameterFloat::getDefaultValue() const
{
    auto normalised = 0.0f;
    converter.convertBack(defaultPlainValue, normalised);
    return limitToUnit(normalised);
}

juce::String AudioParameterFloat::getName(int) const
{
    return name;
}

juce::String AudioParameterFloat::getText(float normalisedValue, int) const
{
    auto plain = normalisedValue;
    converter.convert(normalisedValue, plain);
    return juce::String(plain);
}

float AudioParameterFloat::getValueForText(const juce::String& text) const
{
    const auto plain = static_cast<float>(text.getDoubleValue());

    // "nan" reads as a NaN; a host must never be handed one, nor a value outside 0..1.
    if (std::isnan(plain))
        return getDefaultValue();

    auto normalised = plain;
    converter.convertBack(plain, normalised);
    return std::isnan(normalised) ? getDefaultValue() : limitToUnit(normalised);
}

void AudioParameterFloat::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void AudioParameterFloat::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

float AudioParameterFloat::toPlain(float normalised) const
{
    auto plain = defaultPlainValue;
    converter.convert(normalised, plain);
    return plain;
}

float AudioParameterFloat::getPlainValue() const
{
    return toPlain(value.load());
}

bool AudioParameterFloat::getPlainValueIfChanged(float& out)
{
    if (changed.exchange(0) != 1)
        return false;

    out = getPlainValue();
    return true;
}

bool AudioParameterFloat::getNormalisedValueIfChanged(float& out)
{
    if (changed.exchange(0) != 1)
        return false;

    out = value.load();
    return true;
}

void AudioParameterFloat::setPlainValueNotifyingHost(float plainValue)
{
    auto normalised = defaultPlainValue;
    converter.convertBack(plainValue, normalised);

    // Neither the parameter nor the host may be handed a NaN or an infinity.
    if (!std::isfinite(normalised))
        return;

    setValue(normalised);
    sendValueChangedMessageToListeners(normalised);
}

void AudioParameterFloat::handleAsyncUpdate()
{
    // Counted before the value is read, so that a change racing with this call stays awaited.
    const auto changes = valueChanges.load();
    const auto normalised = value.load();
    const auto plain = toPlain(normalised);
    listeners.call([this, normalised, plain](Listener& listener)
                   { listener.parameterValueChanged(this, normalised, plain); });
    heardChanges.store(changes);
}

} // namespace tavrin
