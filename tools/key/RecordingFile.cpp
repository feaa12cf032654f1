/*
 * Presents a WAV file as a Recording that is read in order, block by block. readRecordingFile
 * opens the file, reads its header and refuses the sample rates that rateMelvoraRefuses names. It
 * passes on the header's warnings with the path in front. The returned WavRecording then advances
 * its own position with each read and stops for good after the first read error.
 */
#include "tools/key/RecordingFile.h"

#include "tools/host/MelvoraSampleRates.h"
#include "tools/host/WavReader.h"

#include <algorithm>

namespace melvora::tools
{
namespace
{
class WavRecording final : public Recording
{
public:
    WavRecording(std::string path, std::unique_ptr<host::FileSource> source, host::WavHeader header)
        : path(std::move(path)),
          source(std::move(source)),
          header(std::move(header))
    {
    }

    int channels() const override { return header.channels; }
    double sampleRate() const override { return header.sampleRate; }

    std::size_t read(float* const* rows, std::size_t maxFrames) override
    {
        // Clamped to the frames left: with 1000 frames, position 900 and maxFrames 256, n is 100,
        // and the next call gets 0.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(maxFrames, header.frames - position));
        if (n == 0 || !error.empty())
            return 0;
        if (!host::readWavFrames(*source, header, position, n, rows, notFinite, error))
        {
            error = path + " " + error;
            return 0;
        }
        position += n;
        return n;
    }

    std::string failure() const override { return error; }

    std::vector<std::string> sampleWarnings() const override
    {
        if (notFinite == 0)
            return {};
        return {path + " " + host::notFiniteWarning(notFinite)};
    }

private:
    std::string path;
    std::unique_ptr<host::FileSource> source;
    host::WavHeader header;
    std::uint64_t position = 0;
    // Summed over every read by readWavFrames and reported as one warning.
    std::uint64_t notFinite = 0;
    std::string error;
};
} // namespace

std::unique_ptr<Recording> readRecordingFile(const std::string& path, std::vector<std::string>& warnings,
                                             std::string& error)
{
    auto source = host::FileSource::open(path, error);
    auto header = source != nullptr ? host::readWavHeader(*source, error) : std::nullopt;
    // A header that was read overwrites `error` with the refusal, which is empty when the rate is
    // accepted.
    if (header)
        error = host::rateMelvoraRefuses(header->sampleRate);
    if (!header || !error.empty())
    {
        error = path + " " + error;
        return nullptr;
    }
    for (const auto& warning : header->warnings)
        warnings.push_back(path + " " + warning);
    return std::make_unique<WavRecording>(path, std::move(source), std::move(*header));
}
} // namespace melvora::tools
