#pragma once

// A fixture that hosts the built Melvora.vst3 through JUCE's VST3 hosting, as a host does: the test
// body runs on the host's message thread (one for the whole test binary, so that the module stays
// loaded), each test gets a fresh instance, and audio goes through processBlock in host blocks.

#include "tools/host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
}

namespace melvora::test
{
// Generous for a sanitized build on a loaded machine; only a failing test waits this long.
inline constexpr int latencyReportTimeoutMs = 10000;

class HostedMelvora : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // prepareToPlay with `blockSize`, waiting for the latency report that a supported rate brings.
    void prepareWithLatency(double sampleRate, int blockSize);

    // Sets a parameter found by name to a normalised value, as a host's automation does.
    void setParameter(const juce::String& name, float normalisedValue);

    // `input` through processBlock in blocks of `blockSize`, uncompensated: output sample n answers
    // input sample n - latency. The input's channel count is the buffer's.
    juce::AudioBuffer<float> process(const juce::AudioBuffer<float>& input, int blockSize);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Whether an X display was there when the tests started, ready for editor windows.
bool hasDisplay();

// One of the effect's parameters as a host sees it.
struct ParameterCase
{
    juce::String name;
    juce::String unit;
    double low;
    double high;
    double defaultValue;
};

// The effect's parameters in host order: the named ones, then MapPoint0 to MapPoint11.
std::vector<ParameterCase> expectedParameters();

// The host block of the instance's state, as a host saves it in a project.
juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance);

// The effect's own document inside a host's state block: the VST3 host keeps the component's state
// in base64 under "IComponent". Null when the block holds no such document.
std::unique_ptr<juce::XmlElement> documentIn(const juce::MemoryBlock& hostState);
std::unique_ptr<juce::XmlElement> documentOf(juce::AudioPluginInstance& instance);

// The "currentValue" of the document's element `name`; empty when there is none.
juce::String savedValue(const juce::XmlElement& document, const juce::String& name);

// Values reach the plug-in's state through its own message thread, and its reports reach the
// wrapper's parameters through the host's: runs the host's loop, in short slices, until `done`
// holds. False after a time-out that only a failing test reaches.
bool dispatchUntil(const std::function<bool()>& done);

// The description the module declares, read once.
const juce::PluginDescription& melvoraDescription();
juce::File melvoraBundle();

// The module's own component behind a hosted instance, for what JUCE's hosting does not pass on (a
// DAW's direct calls, the unit information). Null for an instance that is not a VST3 one.
Steinberg::Vst::IComponent* vst3ComponentOf(juce::AudioPluginInstance& instance);

// Two different voice-like melodies (left and right) with a little noise: a signal that the engine
// tracks and whose every sample differs from its neighbours, so a misalignment cannot hide.
juce::AudioBuffer<float> stereoTestSignal(double sampleRate, double seconds);
} // namespace melvora::test
