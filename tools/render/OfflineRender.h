#pragma once

// Offline rendering through a hosted plug-in, the way a host bounces a track: parameters set by name
// in the plug-in's own units, audio fed in host-sized blocks, the reported latency compensated.
//
// Thread: the host's message thread (where the instance was created); allocates.

#include <juce_audio_processors/juce_audio_processors.h>

namespace melvora::render
{
// Sets the parameter called `name` to `valueText`, a number in the parameter's own units, converted by
// the plug-in's own text-to-value conversion. Refuses (false, `error` set) an unknown name, a text
// that is not a number and a value outside the range the parameter shows at its two ends. A switch or
// a list whose ends are words (Bypass: Off, On) takes one of its steps' texts, in any case, or the
// step's index from 0.
bool setParameterFromText(juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& valueText,
                          juce::String& error);

// Processes `input` through the prepared `plugin` in blocks of exactly `blockSize` samples and returns
// the output aligned with the input: with L = getLatencySamples(), L zero samples follow the input and
// the first L output samples are dropped. The plug-in's main buses must have input's channel count.
juce::AudioBuffer<float> renderCompensated(juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                           int blockSize);
} // namespace melvora::render
