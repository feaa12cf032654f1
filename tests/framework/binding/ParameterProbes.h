#pragma once

// Listeners that count what a tavrin::AudioParameterFloat tells its own listeners and the host.

#include "framework/binding/AudioParameterFloat.h"

#include <vector>

namespace tavrin::test
{

// The parameter's own listener (message thread).
struct ParameterListenerProbe final : AudioParameterFloat::Listener
{
    struct Call
    {
        float normalised, plain;
    };

    void parameterValueChanged(AudioParameterFloat*, float normalisedValue, float plainValue) override
    {
        calls.push_back({normalisedValue, plainValue});
    }

    std::vector<Call> calls;
};

// Stands in for the plug-in wrapper, which hears the host's side through the framework's listener.
struct HostProbe final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float newValue) override { announced.push_back(newValue); }
    void parameterGestureChanged(int, bool starting) override { (starting ? gestureBegins : gestureEnds)++; }

    std::vector<float> announced;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

} // namespace tavrin::test
