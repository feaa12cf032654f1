/*
 * Finds the key that "Learn key" would propose by pulling blocks of up to hostBlockSize frames
 * from a frame source, skipping silent ones, and feeding the rest to a KeyDetectionRunner until it
 * reports an ending or the source runs out. keyOfAudio wraps channels held in memory as such a
 * source, and the two text functions turn the resulting proposal into a key name and an ending
 * line.
 */
#include "tools/key/KeyOfAudio.h"

#include "plugin/processor/KeyDetectionRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace melvora::tools
{
namespace
{
using tavrin::melvora::KeyDetectionRunner;

// Given to the runner as its limit on heard audio; keyEndingDescription's "10 s" text matches it.
constexpr double listeningSeconds = 10.0;

// A block counts as silent only when the loudest sample of the first n frames across every channel
// is below the runner's silence level.
bool silent(const std::vector<std::vector<float>>& rows, std::size_t n)
{
    float peak = 0.0f;
    for (const auto& row : rows)
        for (std::size_t k = 0; k < n; ++k)
            peak = std::max(peak, std::abs(row[k]));
    return peak < KeyDetectionRunner::silenceLevel;
}

// Two decimals, e.g. 1.5 gives "1.50 s".
std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}
} // namespace

KeyProposal keyOfFrames(int channels, double sampleRate, const FrameSource& next)
{
    // No channels gives the default proposal, not ended, without calling the source.
    if (channels <= 0)
        return {};
    KeyDetectionRunner runner;
    runner.prepare(sampleRate, hostBlockSize, channels, listeningSeconds);
    runner.setActive(true);

    std::vector<std::vector<float>> block(static_cast<std::size_t>(channels), std::vector<float>(hostBlockSize));
    std::vector<float*> rows;
    for (auto& row : block)
        rows.push_back(row.data());
    std::size_t start = 0;
    std::size_t heard = 0;
    // start counts every frame read, silent ones included, while heard counts only those fed to
    // the runner; e.g. at 48 kHz with blocks of 512 where the first is silent and the third ends
    // detection, heard is 1024 (0.02 s) and the ending lies at 1536 frames (0.03 s).
    for (std::size_t n; (n = next(rows.data(), hostBlockSize)) > 0; start += n)
    {
        if (silent(block, n))
            continue;
        const auto proposal =
            runner.process(rows.data(), channels, static_cast<int>(n), KeyDetectionRunner::longestStableTime);
        heard += n;
        if (proposal.ended)
            return {true,
                    proposal.root,
                    proposal.major,
                    proposal.ending == KeyDetectionRunner::Ending::stableKey ? KeyEnding::stableKey
                                                                             : KeyEnding::maximumLength,
                    static_cast<double>(heard) / sampleRate,
                    static_cast<double>(start + n) / sampleRate};
    }
    // The source returned 0, so start is the whole length read.
    return {false,
            -1,
            false,
            KeyEnding::endOfRecording,
            static_cast<double>(heard) / sampleRate,
            static_cast<double>(start) / sampleRate};
}

KeyProposal keyOfAudio(const std::vector<std::vector<float>>& channels, double sampleRate)
{
    // Every channel is taken to be as long as channel 0.
    const std::size_t total = channels.empty() ? 0 : channels[0].size();
    std::size_t at = 0;
    const auto next = [&](float* const* rows, std::size_t maxFrames)
    {
        // at never passes total, so the subtraction cannot wrap; it reaches 0 at the end, which
        // stops the loop in keyOfFrames.
        const auto n = std::min(maxFrames, total - at);
        for (std::size_t c = 0; c < channels.size(); ++c)
            std::copy_n(channels[c].begin() + static_cast<std::ptrdiff_t>(at), n, rows[c]);
        at += n;
        return n;
    };
    return keyOfFrames(static_cast<int>(channels.size()), sampleRate, next);
}

std::string keyProposalName(const KeyProposal& proposal)
{
    // Spellings differ by mode: root 1 gives "Db major" but "C# minor", root 8 "Ab major" but "G#
    // minor".
    static const char* const majorNames[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    static const char* const minorNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    if (!proposal.ended || proposal.root < 0 || proposal.root > 11)
        return "none";
    return proposal.major ? std::string(majorNames[proposal.root]) + " major"
                          : std::string(minorNames[proposal.root]) + " minor";
}

std::string keyEndingDescription(const KeyProposal& proposal)
{
    const auto heard = seconds(proposal.secondsHeard) + " of non-silent audio heard";
    const auto where = seconds(proposal.secondsIntoRecording);
    // endOfRecording, and any value outside the enum, falls through to the line after the switch.
    switch (proposal.ending)
    {
    case KeyEnding::stableKey:
        return "ended at " + where + " into the recording, " + heard + ": one key held for over a second";
    case KeyEnding::maximumLength:
        return "ended at " + where + " into the recording, " + heard + ": the 10 s limit on non-silent audio";
    case KeyEnding::endOfRecording:
        break;
    }
    return "the recording ended before the detection did (" + where + " long, " + heard + ")";
}
} // namespace melvora::tools
