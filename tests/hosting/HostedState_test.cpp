// A project saved and reopened by a host: the state travels through the VST3 wrapper's own state
// calls, into a new instance of the module.

#include "tests/hosting/HostedMelvora.h"

#include <vector>

namespace melvora::test
{
namespace
{
// Every plain value a user can automate, away from its default.
const std::vector<std::pair<juce::String, float>> changedParameters{
    {"Sensitivity", 0.25f}, {"Transients", 0.6f}, {"Smoothing", 0.1f}, {"PitchCorrect", 0.9f}, {"DryWet", 0.4f},
    {"RootPitch", 5.0f / 11.0f}, {"Transpose", 0.75f}, {"MapPoint3", 9.0f / 11.0f}, {"MapPoint10", 1.0f / 11.0f},
};

juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation(block);
    return block;
}

// Values reach the wrapper's parameters through the message thread: give it time to deliver them.
void dispatchFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

using HostedMelvoraState = HostedMelvora;

TEST_F(HostedMelvoraState, AReopenedProjectHasEveryParameterAndTheSameState)
{
    for (const auto& [name, value] : changedParameters)
        setParameter(name, value);
    // The map takes automated map points when a block runs.
    prepareWithLatency(44100.0, 512);
    juce::AudioBuffer<float> silence(2, 2048);
    silence.clear();
    process(silence, 512);
    dispatchFor(500);
    const auto saved = stateOf(*plugin);

    juce::String error;
    auto reopened = host::createVst3Instance(melvoraDescription(), 44100.0, 512, error);
    ASSERT_NE(reopened, nullptr) << error;
    ASSERT_NE(stateOf(*reopened), saved) << "the changes must show in the state";

    reopened->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    dispatchFor(500);

    for (const auto& [name, value] : changedParameters)
    {
        auto* parameter = host::findParameter(*reopened, name);
        ASSERT_NE(parameter, nullptr) << name;
        EXPECT_NEAR(parameter->getValue(), host::findParameter(*plugin, name)->getValue(), 1e-6f) << name;
    }

    EXPECT_EQ(stateOf(*reopened), saved);
}

TEST_F(HostedMelvoraState, ABlockFromElsewhereChangesNothing)
{
    setParameter("DryWet", 0.3f);
    dispatchFor(300);
    const auto before = stateOf(*plugin);

    juce::MemoryBlock random(2000);
    juce::Random(3).fillBitsRandomly(random.getData(), random.getSize());
    plugin->setStateInformation(random.getData(), static_cast<int>(random.getSize()));
    dispatchFor(300);

    EXPECT_EQ(stateOf(*plugin), before);
}
} // namespace
} // namespace melvora::test
