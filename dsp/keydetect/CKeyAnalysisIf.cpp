/*
 * The tuning tracker shared by the chroma analyses: 24 semitone groups of three resonators, each
 * followed by an envelope follower, run over every whole sub-block of a block. After each
 * sub-block, the balance of the upper and lower envelopes nudges the tuning frequency. A change
 * redesigns the resonators and, through the virtual updateBinFrequencies, the subclass's bins.
 */
#include "dsp/keydetect/CKeyAnalysisIf.h"

#include "dsp/vector/platform/PowerOfTwo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tvrtKeRoN
{
namespace
{
constexpr float semitone = 1.0594631f;
constexpr double bandwidthExponent = -5.0265484; // -1.6 pi: a 1.6 Hz bandwidth at the lowest note
constexpr float deadBand = 0.005f;
// Below this sum of envelopes (about -120 dBFS) the bank hears only rounding and the equaliser's
// anti-denormal offset, whose balance says nothing about the tuning.
constexpr float quietBank = 1e-6f;
constexpr float largestStep = 0.001f;
constexpr float smallestStep = 1e-9f;
} // namespace

CKeyAnalysisIf::CKeyAnalysisIf(int rate, int requestedBlockSize, int octaves, float tuningHz)
    : binCount(12 * octaves),
      sampleRate(rate),
      subBlockSize(2 * nextPowerOfTwo(static_cast<int>(std::floor(rate * 0.0090909 + 0.5)))),
      tuningFrequency(tuningHz)
{
    blockSize = std::max(requestedBlockSize, subBlockSize);
    // At 8192 Hz the rounding gives 74 and the sub-block is 256, so the first step is 256 x 1e-6 /
    // 128 = 2e-6.
    tuningStep = static_cast<float>(subBlockSize) * 1e-6f * 0.0078125f;
    scratch.allocate(16384);
    for (auto& resonator : resonators)
        resonator = tavrin::CResonantFilter(rate);
    designResonators();
}

void CKeyAnalysisIf::designResonators() noexcept
{
    // The lowest centre is an octave below the tuning, 220 Hz at 440. Beta and the centre both
    // grow by a semitone per group, so the side offset, 1.6 Hz at the bottom, stays a fixed
    // fraction of the centre while r = exp(beta) falls.
    double a = 220.0 * tuningFrequency / 440.0;
    double beta = bandwidthExponent / sampleRate;
    for (int s = 0; s < resonatorCount / 3; ++s)
    {
        const double r = std::exp(beta);
        const double bandwidth = sampleRate * beta / -std::numbers::pi;
        resonators[3 * s].design(a - bandwidth, r);
        resonators[3 * s + 1].design(a, r);
        resonators[3 * s + 2].design(a + bandwidth, r);
        a *= semitone;
        beta *= semitone;
    }
}

void CKeyAnalysisIf::runResonatorBank(const float* block, int length) noexcept
{
    // Samples after the last whole sub-block are not filtered.
    const int n = std::min(subBlockSize, scratch.getSize());
    for (int start = 0; start + n <= length; start += n)
    {
        for (int k = 0; k < resonatorCount; ++k)
        {
            resonators[k].process(block + start, scratch.getData(), n);
            envelopes[k] = followers[k].follow(scratch.getData(), n);
        }
        trackTuning(n, 1.0f);
    }
}

float CKeyAnalysisIf::trackTuning(int n, float x) noexcept
{
    float lower = 0.0f, centre = 0.0f, upper = 0.0f;
    for (int s = 0; s < resonatorCount / 3; ++s)
    {
        lower += envelopes[3 * s];
        centre += envelopes[3 * s + 1];
        upper += envelopes[3 * s + 2];
    }
    const float total = lower + centre + upper;
    const float deviation = total >= quietBank ? (upper - lower) / total : 0.0f;
    if (std::abs(deviation) <= deadBand)
        return tuningFrequency;

    const float direction = deviation > 0.0f ? 1.0f : -1.0f;
    tuningStep = direction == lastDirection ? std::min(tuningStep * 1.1f, largestStep)
                                            : std::max(tuningStep * 0.5f, smallestStep);
    lastDirection = direction;

    // With the largest step and n = 256 the factor is 1 ± 0.000256; the smallest gives 1 ±
    // 2.56e-10, below float resolution, so tuned can equal the old value and nothing is
    // redesigned.
    const float tuned = (tuningStep * x * static_cast<float>(n) * (direction * 0.001f) + 1.0f) * tuningFrequency;
    if (tuned != tuningFrequency)
    {
        tuningFrequency = tuned;
        updateBinFrequencies();
        designResonators();
    }
    return tuningFrequency;
}
} // namespace tvrtKeRoN
