#include "tools/host/WavFile.h"

#include "tools/host/FileReplacement.h"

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
    const auto writeTo = [&](const juce::File& temporary, juce::String& why)
    {
        auto stream = temporary.createOutputStream();
        if (stream == nullptr)
        {
            why = "cannot write " + file.getFullPathName();
            return false;
        }
        juce::WavAudioFormat format;
        // 32 bits: JUCE's WAV writer stores them as IEEE floats.
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
            stream.get(), sampleRate, static_cast<unsigned int>(samples.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
        {
            why = "cannot write a WAV file of " + juce::String(samples.getNumChannels()) + " channels at " +
                  juce::String(sampleRate) + " Hz";
            return false;
        }
        stream.release(); // the writer owns it now
        const bool written = writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples());
        writer.reset(); // writes the header and closes the file
        // Read back, the file must hold every sample and nothing wrong: a full disk shows here.
        std::string unread;
        const auto source = FileSource::open(temporary.getFullPathName().toStdString(), unread);
        const auto header = source != nullptr ? readWavHeader(*source, unread) : std::nullopt;
        if (!written || !header || header->warnings.size() > 0 || header->channels != samples.getNumChannels() ||
            header->frames != static_cast<std::uint64_t>(samples.getNumSamples()))
        {
            why = "cannot write " + file.getFullPathName() + " whole (is the disk full?)";
            return false;
        }
        return true;
    };
    return replaceFile(file, writeTo, error);
}
} // namespace melvora::host
