#pragma once

// A double-precision model of "Learn key", written from the formulas alone and calling none of the
// detector's or the runner's code: the detector (front end, chroma, recognition) fed host block by
// host block, and the runner's rule for when a detection ends. Tests hold the real detector and
// runner against it block by block.

#include "tests/dsp/keydetect/reference/ReferenceChroma.h"
#include "tests/dsp/keydetect/reference/ReferencePreProcess.h"
#include "tests/dsp/keydetect/reference/ReferenceRecognition.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace keyReference
{
// What the detector knows right after one analysed block.
struct Block
{
    double tuning = 0.0;
    Chroma recentChroma{}; // average of the last 15 frames, normalised
    int recentKey = -1;    // best key of the set-1 scores of recentChroma
    double recentScore = 0.0;
    double recentGap = 0.0; // to the second best
    Vote blockVote;         // the vote with this block's own latest scores
};

class KeyDetector
{
public:
    explicit KeyDetector(int sampleRate, double tuningHz = 440.0) : front(sampleRate), analysis(tuningHz) {}

    // One host block; returns the number of analysis blocks it completed.
    int feed(const std::vector<const float*>& channels, int frames)
    {
        front.process(channels, frames, stream);
        int completed = 0;
        while (stream.size() - consumed >= ChromaAnalysis::blockSize)
        {
            const Chroma recent = analysis.processBlock(stream.data() + consumed);
            consumed += ChromaAnalysis::blockSize;
            recognition.accumulate(recent);

            Block block;
            block.tuning = analysis.tuningFrequency();
            block.recentChroma = analysis.recentChroma();
            Scores set1 = recognition.score(block.recentChroma, 1);
            const auto best = std::max_element(set1.begin(), set1.end()); // the first of equal maxima
            block.recentKey = static_cast<int>(best - set1.begin());
            block.recentScore = *best;
            *best = -1.0;
            block.recentGap = block.recentScore - *std::max_element(set1.begin(), set1.end());
            block.blockVote = recognition.vote();
            blocks.push_back(block);
            ++completed;
        }
        return completed;
    }

    // The key of everything heard so far: the vote with the latest scores of the overall chroma.
    Vote overall() const
    {
        const Chroma c = analysis.overallChroma();
        return recognition.vote(&c);
    }

    Chroma overallChroma() const { return analysis.overallChroma(); }
    const std::vector<Block>& analysedBlocks() const { return blocks; }
    const Margins& margins() const { return analysis.margins(); }

private:
    PreProcess front;
    ChromaAnalysis analysis;
    Recognition recognition;
    std::vector<double> stream;
    size_t consumed = 0;
    std::vector<Block> blocks;
};

// The runner's end rule over the overall key after each host block that is not silent: the same
// key with a score over 0.75 for more than the stable time, or more than the maximum length heard.
class EndRule
{
public:
    enum class Reason
    {
        none,
        stableKey,
        lengthCap
    };

    EndRule(double sampleRate, double stableSeconds, double maximumSeconds)
        : stableLength(static_cast<long>(stableSeconds * sampleRate)),
          maximumLength(std::lround(maximumSeconds * sampleRate))
    {
    }

    // Returns the reason when this block ends the detection.
    Reason afterBlock(int frames, const Vote& vote)
    {
        heard += frames;
        stable = vote.key == lastKey && vote.score > 0.75 ? stable + frames : 0;
        lastKey = vote.key;
        if (stable > stableLength)
            return Reason::stableKey;
        return heard > maximumLength ? Reason::lengthCap : Reason::none;
    }

    long samplesHeard() const { return heard; }
    long stableSamples() const { return stable; }

private:
    long stableLength;
    long maximumLength;
    long heard = 0;
    long stable = 0;
    int lastKey = -1;
};

inline bool silentBlock(const std::vector<const float*>& channels, int frames)
{
    float peak = 0.0f;
    for (const float* channel : channels)
        for (int j = 0; j < frames; ++j)
            peak = std::max(peak, std::abs(channel[j]));
    return peak < 3.16e-5f;
}
} // namespace keyReference
