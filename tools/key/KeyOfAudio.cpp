#include "tools/key/KeyOfAudio.h"

#include "plugin/processor/KeyDetectionRunner.h"

#include <algorithm>
#include <cmath>

namespace melvora::tools
{
namespace
{
constexpr double listeningSeconds = 10.0;

bool silent(const std::vector<std::vector<float>>& channels, std::size_t start, std::size_t n)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
        for (std::size_t k = start; k < start + n; ++k)
            peak = std::max(peak, std::abs(channel[k]));
    return peak < tavrin::melvora::KeyDetectionRunner::silenceLevel;
}
} // namespace

KeyProposal keyOfAudio(const std::vector<std::vector<float>>& channels, double sampleRate)
{
    if (channels.empty() || channels[0].empty())
        return {};
    tavrin::melvora::KeyDetectionRunner runner;
    runner.prepare(sampleRate, hostBlockSize, static_cast<int>(channels.size()), listeningSeconds);
    runner.setActive(true);

    std::vector<const float*> rows(channels.size());
    const auto total = channels[0].size();
    for (std::size_t start = 0; start < total; start += hostBlockSize)
    {
        const auto n = std::min<std::size_t>(hostBlockSize, total - start);
        if (silent(channels, start, n))
            continue;
        for (std::size_t c = 0; c < channels.size(); ++c)
            rows[c] = channels[c].data() + start;
        const auto proposal = runner.process(rows.data(), static_cast<int>(rows.size()), static_cast<int>(n),
                                             tavrin::melvora::KeyDetectionRunner::longestStableTime);
        if (proposal.ended)
            return {true, proposal.root, proposal.major};
    }
    return {};
}

std::string keyProposalName(const KeyProposal& proposal)
{
    static const char* const majorNames[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    static const char* const minorNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    if (!proposal.ended || proposal.root < 0 || proposal.root > 11)
        return "none";
    return proposal.major ? std::string(majorNames[proposal.root]) + " major"
                          : std::string(minorNames[proposal.root]) + " minor";
}
} // namespace melvora::tools
