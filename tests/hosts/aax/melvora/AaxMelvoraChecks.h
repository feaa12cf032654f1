#pragma once

// What the tests of the built module read from it besides values: the document in a saved state
// chunk, and conditions that the module's message thread makes true in its own time.

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace melvora::test
{
// Polls, in short slices, until `done` holds; false after a time-out that only a failing test reaches.
inline bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The document that a state chunk's data holds, or empty.
inline std::string documentOf(const std::vector<unsigned char>& stateChunkData)
{
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(stateChunkData.data(), static_cast<int>(stateChunkData.size()));
    return xml != nullptr ? xml->toString().toStdString() : std::string();
}
} // namespace melvora::test
