#pragma once

// WAV files in and out of juce::AudioBuffer. Any thread; allocates. Written files hold 32-bit float
// samples, so that a round trip through a file changes no sample.

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace melvora::host
{
struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// nullopt with `error` set when the file is missing, is not a WAV file, or holds no audio.
std::optional<AudioFile> readWav(const juce::File& file, juce::String& error);

// Replaces `file`; false with `error` set when it cannot be written.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& error);
} // namespace melvora::host
