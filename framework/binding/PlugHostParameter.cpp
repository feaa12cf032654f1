/*
 * Adapts a PlugParameter to JUCE's host parameter interface. Each value that passes between them
 * goes through the parameter's scale: plain on the plug-in side, normalised on the host's. The
 * constructor registers this object as the plug parameter's host parameter. The destructor clears
 * that registration only if it still points here.
 */
#include "framework/binding/PlugHostParameter.h"

#include <cmath>

namespace tavrin
{

PlugHostParameter::PlugHostParameter(PlugParameter& parameter) : plugParameter(&parameter)
{
    // Once stored, the plug parameter's setValue and its gestures can reach this host parameter.
    plugParameter->hostParameter.store(this);
}

PlugHostParameter::~PlugHostParameter()
{
    juce::AudioProcessorParameter* self = this;
    // The compare-exchange clears the pointer only while it still points to this object, so a
    // newer host parameter that replaced it stays registered.
    plugParameter->hostParameter.compare_exchange_strong(self, nullptr);
}

float PlugHostParameter::getValue() const
{
    return plugParameter->scale.toNormalised(plugParameter->getValue());
}

void PlugHostParameter::setValue(float normalised)
{
    // Host writes are dropped during a plug-in gesture, and so is NaN. applyValue is called rather
    // than setValue, so the change is not sent back to the host.
    if (plugParameter->isGestureActive() || std::isnan(normalised))
        return;

    plugParameter->applyValue(plugParameter->scale.toPlain(normalised));
}

float PlugHostParameter::getDefaultValue() const
{
    return plugParameter->scale.toNormalised(plugParameter->getDefaultValue());
}

juce::String PlugHostParameter::getName(int maximumStringLength) const
{
    // A negative length is treated as 0 and gives an empty name.
    return plugParameter->getName().substring(0, juce::jmax(0, maximumStringLength));
}

juce::String PlugHostParameter::getText(float normalised, int maximumStringLength) const
{
    const juce::String text(plugParameter->scale.toPlain(normalised));
    // As JUCE's own parameters do: a length of 0 or less means no limit.
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}

float PlugHostParameter::getValueForText(const juce::String& text) const
{
    // Text that is not a number parses as 0, which is then normalised like any other plain value.
    return plugParameter->scale.toNormalised(static_cast<float>(text.getDoubleValue()));
}

} // namespace tavrin
