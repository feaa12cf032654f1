// A host that does no more than make an instance: loads the VST3 bundle given as its argument,
// prepares the instance, runs one block of silence through it and exits 0 (1 when the bundle does
// not load). The host-path test runs copies of it from folders whose names are not UTF-8.
// Usage: melvora-test-instance-host <bundle>

#include "tools/host/HostedPlugin.h"

#include <algorithm>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    juce::String error;
    const auto plugin =
        melvora::host::loadVst3(juce::File(juce::String::fromUTF8(argv[1])), sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << error << '\n';
        return 1;
    }

    plugin->prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> block(std::max(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                                   blockSize);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock(block, midi);
    plugin->releaseResources();
    std::cout << "made an instance\n";
    return 0;
}
