#pragma once

// The identifiers of the named host parameters: their names for the host and the keys of their rows
// in HostParameters.h. Made once, when the module is loaded, so that the audio thread can look
// parameters up without building strings.

#include <juce_core/juce_core.h>

namespace tavrin::melvora::ParameterIds
{
inline const juce::String sensitivity{"Sensitivity"};
inline const juce::String transients{"Transients"};
inline const juce::String smoothing{"Smoothing"};
inline const juce::String pitchCorrect{"PitchCorrect"};
inline const juce::String dryWet{"DryWet"};
inline const juce::String rootPitch{"RootPitch"};
inline const juce::String transpose{"Transpose"};
} // namespace tavrin::melvora::ParameterIds
