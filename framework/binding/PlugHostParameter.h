#pragma once

// The host's face of a PlugParameter: normalised values through the parameter's scale. While the
// plug-in side runs a change gesture, values from the host are ignored. The host parameter keeps
// its plug parameter alive and is its host parameter until it is destroyed.
// Threads: as juce::AudioProcessorParameter; destroy it only when no thread sets the plug parameter.

#include "framework/binding/PlugParameter.h"

namespace tavrin
{

class PlugHostParameter final : public juce::AudioProcessorParameter
{
public:
    explicit PlugHostParameter(PlugParameter& parameter);
    ~PlugHostParameter() override;

    float getValue() const override;
    void setValue(float normalised) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }

    // Texts are plain values, in the parameter's own units; the host's side of them is normalised.
    juce::String getText(float normalised, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isAutomatable() const override { return plugParameter->isAutomatable(); }

private:
    const PlugParameter::Ptr plugParameter;

    JUCE_DECLARE_NON_COPYABLE(PlugHostParameter)
};

} // namespace tavrin
