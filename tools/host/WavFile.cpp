#include "tools/host/WavFile.h"

#include "tools/host/FileReplacement.h"

#include <memory>

namespace melvora::host
{
namespace
{
// "RIFF", its size and "WAVE", a format chunk of 16 bytes and the data chunk's header.
constexpr std::uint64_t smallestHeaderBytes = 44;
} // namespace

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
    if (!header)
    {
        error = file.getFullPathName() + " " + why;
        return std::nullopt;
    }
    result.sampleRate = header->sampleRate;
    for (const auto& warning : header->warnings)
        result.warnings.add(file.getFullPathName() + " " + warning);
    return result;
}

WavFileWriter::WavFileWriter(const juce::File& file, int channels, double sampleRate)
    : file(file),
      channels(channels),
      sampleRate(sampleRate)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return;
    juce::WavAudioFormat format;
    // 32 bits: JUCE's WAV writer stores them as IEEE floats.
    writer.reset(format.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels), 32, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
}

bool WavFileWriter::write(const juce::AudioBuffer<float>& block, int start, int count)
{
    failed = failed || writer == nullptr || !writer->writeFromAudioSampleBuffer(block, start, count);
    frames += static_cast<std::uint64_t>(count);
    return !failed;
}

bool WavFileWriter::finish(juce::String& reason)
{
    if (writer == nullptr)
    {
        reason = "a WAV file of " + juce::String(channels) + " channels at " + juce::String(sampleRate) +
                 " Hz cannot be made there";
        return false;
    }
    writer.reset(); // writes the header and closes the file
    // Every sample must be on the disk (a full disk shows here). Past 4 GiB JUCE writes RF64, so the
    // check is by size rather than by reading the header back.
    const auto dataBytes = frames * static_cast<std::uint64_t>(channels) * sizeof(float);
    if (failed || static_cast<std::uint64_t>(file.getSize()) < dataBytes + smallestHeaderBytes)
    {
        reason = "it could not be written whole (is the disk full?)";
        return false;
    }
    return true;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& error)
{
    const auto writeTo = [&](const juce::File& temporary, juce::String& why)
    {
        WavFileWriter writer(temporary, samples.getNumChannels(), sampleRate);
        writer.write(samples, 0, samples.getNumSamples());
        if (writer.finish(why))
            return true;
        why = "cannot write " + file.getFullPathName() + ": " + why;
        return false;
    };
    return replaceFile(file, writeTo, error);
}
} // namespace melvora::host
