#pragma once

// WAV files in and out of juce::AudioBuffer. Any thread; allocates. Reading goes through the project's
// reader of damaged files (WavReader.h). Written files hold 32-bit float samples, so that a round trip
// through a file changes no sample.

#include "tools/host/WavReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace melvora::host
{
struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::StringArray warnings; // what was wrong with a file that could still be read
};

// nullopt with `error` set when the file is missing, is not a WAV file this reader reads, holds no
// audio, or `check` refuses its header. Messages begin with the file's full path.
std::optional<AudioFile> readWav(const juce::File& file, juce::String& error, const WavHeaderCheck& check = {});

// A WAV file of 32-bit floats written block by block, so that memory stays that of a block however
// long the file. Write into a temporary file (FileReplacement.h): finish() checks what was written.
class WavFileWriter
{
public:
    WavFileWriter(const juce::File& file, int channels, double sampleRate);
    // Appends `count` samples of each channel of `block`, from `start` on; false once writing fails.
    bool write(const juce::AudioBuffer<float>& block, int start, int count);
    // Closes the file: false with `reason` set unless every frame written is in it.
    bool finish(juce::String& reason);

private:
    juce::File file;
    int channels;
    double sampleRate;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::uint64_t frames = 0;
    bool failed = false;
};

// Replaces `file` once the new one is written whole (FileReplacement.h); false with `error` set, and
// `file` as it was, when it cannot be written.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& error);
} // namespace melvora::host
