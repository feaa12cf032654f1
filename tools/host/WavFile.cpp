#include "tools/host/WavFile.h"

#include <limits>
#include <memory>

namespace melvora::host
{
std::optional<AudioFile> readWav(const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return std::nullopt;
    }
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = file.getFullPathName() + " is not a WAV file";
        return std::nullopt;
    }
    if (reader->numChannels == 0 || reader->lengthInSamples <= 0)
    {
        error = file.getFullPathName() + " holds no audio";
        return std::nullopt;
    }
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFullPathName() + " is too long";
        return std::nullopt;
    }
    AudioFile result;
    result.sampleRate = reader->sampleRate;
    const int length = static_cast<int>(reader->lengthInSamples);
    result.samples.setSize(static_cast<int>(reader->numChannels), length);
    if (! reader->read(&result.samples, 0, length, 0, true, true))
    {
        error = "could not read " + file.getFullPathName();
        return std::nullopt;
    }
    return result;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& error)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat format;
    // 32 bits: JUCE's WAV writer stores them as IEEE floats.
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(samples.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV file of " + juce::String(samples.getNumChannels()) + " channels at "
                + juce::String(sampleRate) + " Hz";
        return false;
    }
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace melvora::host
