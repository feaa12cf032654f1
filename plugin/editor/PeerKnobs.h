#pragma once

// The knobs of the advanced column, in the order they are made and coupled. A knob is named after its
// host parameter (its section "*/<id>", its controls "<id>Label" and "<id>Slider"); the slider takes
// range, default and unit from the parameter and is coupled to the parameter's binding, which is a
// float one. Group 1 and 2 are the column's two backgrounds, top to bottom.

#include "plugin/processor/ParameterIds.h"

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

struct PeerKnob
{
    const juce::String& parameterId;
    const char* label;
    int group;
};

inline const PeerKnob peerKnobs[]{
    {ParameterIds::sensitivity, "Sensitivity", 1},
    {ParameterIds::transients, "Transients", 1},
    {ParameterIds::smoothing, "Smoothing", 1},
    {ParameterIds::dryWet, "Dry/Wet", 2},
};

inline juce::String knobLabelName(const PeerKnob& knob)
{
    return knob.parameterId + "Label";
}

inline juce::String knobSliderName(const PeerKnob& knob)
{
    return knob.parameterId + "Slider";
}

} // namespace tavrin::melvora
