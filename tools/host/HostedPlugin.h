#pragma once

// Loading a VST3 plug-in by the path of its bundle, and preparing it, as a host does.
//
// Thread: the host's message thread only (a juce::ScopedJuceInitialiser_GUI must be alive); the VST3
// module is created there synchronously. Errors come back as text, never as exceptions.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace melvora::host
{
// The first plug-in type that the bundle declares; nullopt with `error` set when the bundle is
// missing or is not a loadable VST3 module.
std::optional<juce::PluginDescription> describeVst3(const juce::File& bundle, juce::String& error);

// A new instance of `description`; null with `error` set when the module refuses to create it.
std::unique_ptr<juce::AudioPluginInstance> createVst3Instance(const juce::PluginDescription& description,
                                                              double sampleRate, int blockSize, juce::String& error);

// describeVst3 and createVst3Instance in one.
std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::File& bundle, double sampleRate, int blockSize,
                                                    juce::String& error);

// prepareToPlay, then runs the host's message loop until the plug-in's latency report has arrived, or
// for at most `timeoutMs`. A VST3 plug-in announces a new latency from its own message thread, and the
// hosting side applies it on the host's message thread, so getLatencySamples() is current only after
// the loop has run. Returns whether a new latency arrived (false: it did not change).
bool prepareAndWaitForLatency(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, int timeoutMs);

// The first parameter whose name is exactly `name`, or null.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& name);
} // namespace melvora::host
