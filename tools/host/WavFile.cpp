#include "tools/host/WavFile.h"

#include <memory>

namespace melvora::host
{
std::optional<AudioFile> readWav(const juce::File& file, juce::String& error, const WavHeaderCheck& check)
{
    AudioFile result;
    const auto storage = [&result](const WavHeader& header)
    {
        result.samples.setSize(header.channels, static_cast<int>(header.frames));
        return std::vector<float*>(result.samples.getArrayOfWritePointers(),
                                   result.samples.getArrayOfWritePointers() + header.channels);
    };
    std::string why;
    const auto header = readWavFile(file.getFullPathName().toStdString(), why, check, storage);
    if (! header)
    {
        error = file.getFullPathName() + " " + why;
        return std::nullopt;
    }
    result.sampleRate = header->sampleRate;
    for (const auto& warning : header->warnings)
        result.warnings.add(file.getFullPathName() + " " + warning);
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
