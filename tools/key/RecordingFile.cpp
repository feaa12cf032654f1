#include "tools/key/RecordingFile.h"

#include "tools/host/MelvoraSampleRates.h"
#include "tools/host/WavReader.h"

namespace melvora::tools
{
std::optional<Recording> readRecordingFile(const std::string& path, std::vector<std::string>& warnings,
                                           std::string& error)
{
    Recording recording;
    const auto check = [](const host::WavHeader& header) { return host::rateMelvoraRefuses(header.sampleRate); };
    const auto storage = [&recording](const host::WavHeader& header)
    {
        recording.channels.assign(static_cast<std::size_t>(header.channels),
                                  std::vector<float>(static_cast<std::size_t>(header.frames)));
        std::vector<float*> rows;
        for (auto& channel : recording.channels)
            rows.push_back(channel.data());
        return rows;
    };
    const auto header = host::readWavFile(path, error, check, storage);
    if (!header)
    {
        error = path + " " + error;
        return std::nullopt;
    }
    for (const auto& warning : header->warnings)
        warnings.push_back(path + " " + warning);
    recording.sampleRate = header->sampleRate;
    return recording;
}
} // namespace melvora::tools
