#pragma once

// Offline rendering through a hosted plug-in, the way a host bounces a track: parameters set by name
// in the plug-in's own units, audio fed in host-sized blocks, the reported latency compensated.
//
// Thread: the host's message thread (where the instance was created); allocates.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace melvora::render
{
// The normalised value of `valueText` for the parameter called `name`: a number in the parameter's own
// units, plain or followed by its unit as a host shows it ("100", "100%", "0 ms"), converted by the
// plug-in's own text-to-value conversion. Refuses (nullopt, `error` set) an unknown name, a text that
// is not such a number, a value outside the range the parameter shows at its two ends, and a text
// that the plug-in reads as another number than strtod does (hexadecimal). A switch or a list whose
// ends are words (Bypass: Off, On) takes one of its steps' texts, in any case, or the step's index
// from 0, which the plug-in must read as that number too (Bypass=0x1 is refused).
std::optional<float> normalisedFromText(juce::AudioPluginInstance& plugin, const juce::String& name,
                                        const juce::String& valueText, juce::String& error);

// Sets the parameter called `name` to normalisedFromText's value; false with `error` set where that
// refuses the text.
bool setParameterFromText(juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& valueText,
                          juce::String& error);

// Puts the next `count` input samples of each channel at the start of `block`; false stops the render.
using InputBlocks = std::function<bool(juce::AudioBuffer<float>& block, int count)>;
// Takes `count` output samples of each channel from `block`, from `start` on; false stops the render.
using OutputBlocks = std::function<bool(const juce::AudioBuffer<float>& block, int start, int count)>;

// Processes `length` samples of `channels` channels from `input` through the prepared `plugin` in
// blocks of exactly `blockSize` samples, and gives `output` the output aligned with the input: with
// L = getLatencySamples(), L zero samples follow the input and the first L output samples are dropped,
// so that `output` takes exactly `length` samples. Memory stays that of one block, however long the
// audio. The plug-in's main buses must have `channels` channels. false when `input` or `output`
// stopped it.
bool renderCompensated(juce::AudioPluginInstance& plugin, int channels, juce::int64 length, int blockSize,
                       const InputBlocks& input, const OutputBlocks& output);
} // namespace melvora::render
