#pragma once

// Stands in for the plug-in wrapper: records, in order, what a parameter announces to the host.

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace tavrin::test
{

struct HostEventLog final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float newValue) override { events.push_back("value " + std::to_string(newValue)); }
    void parameterGestureChanged(int, bool starting) override { events.push_back(starting ? "begin" : "end"); }

    static std::string value(float normalised) { return "value " + std::to_string(normalised); }

    std::vector<std::string> events;
};

} // namespace tavrin::test
