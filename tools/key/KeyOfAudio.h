#pragma once

// What "Learn key" proposes for a recording: the audio goes through the key-detection runner in
// host-sized blocks, silent blocks skipped as the processor skips them, with the processor's limits
// (10 s of non-silent audio, a stable time of one second). Plain C++; allocates.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace melvora::tools
{
inline constexpr int hostBlockSize = 512;

enum class KeyEnding
{
    stableKey,      // one key held long enough
    maximumLength,  // 10 s of non-silent audio heard without that
    endOfRecording, // the recording ran out first: no proposal
};

struct KeyProposal
{
    bool ended = false; // false: the recording ended before the detection did
    int root = -1;      // pitch class, 0 = C; -1 none
    bool major = false;
    KeyEnding ending = KeyEnding::endOfRecording;
    double secondsHeard = 0.0;         // non-silent audio fed to the detector until the end
    double secondsIntoRecording = 0.0; // where in the recording the detection ended
};

// The next frames of a recording: fills rows[c][0 .. n) with n <= maxFrames frames and returns n; 0 at
// its end.
using FrameSource = std::function<std::size_t(float* const* rows, std::size_t maxFrames)>;

// A recording of `channels` channels, read from `next` block by block, only as far as the detection
// goes: memory stays the same however long the recording is.
KeyProposal keyOfFrames(int channels, double sampleRate, const FrameSource& next);

// The same over a recording in memory: one vector per channel, all of one length.
KeyProposal keyOfAudio(const std::vector<std::vector<float>>& channels, double sampleRate);

// "F# minor", "Bb major" (the usual spelling of each key), or "none".
std::string keyProposalName(const KeyProposal& proposal);

// One line on when and why the detection ended.
std::string keyEndingDescription(const KeyProposal& proposal);
} // namespace melvora::tools
