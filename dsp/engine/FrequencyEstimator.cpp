/*
 * `init` precomputes each bin's expected phase advance per hop and the radians-to-Hz scale.
 * `estimate` subtracts the stored previous phase and that expectation from each bin, wraps the
 * difference through the vector table, adds the expectation back and scales to Hz. It keeps the
 * current phases for the next call.
 */
#include "dsp/engine/FrequencyEstimator.h"

#include "dsp/vector/VectorTable.h"

#include <cassert>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
}

bool FrequencyEstimator::init(float sampleRate, int fftSize, int hopSize)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || fftSize < 2 || hopSize < 1)
        return false;
    const int newBins = fftSize / 2 + 1;
    bins = 0; // estimates nothing if an allocation below throws
    expectedAdvance.allocate(newBins);
    previousPhase.allocate(newBins);
    // For example, N = 1024 and H = 128 give π/4 radians per bin per hop.
    const float advancePerBin = twoPi / static_cast<float>(fftSize) * static_cast<float>(hopSize);
    for (int k = 0; k < newBins; ++k)
        expectedAdvance[k] = static_cast<float>(k) * advancePerBin;
    bins = newBins;
    // For example, 48000 Hz and H = 128 give about 59.68, so bin 1's advance of π/4 maps to 46.875
    // Hz, which is 48000 / 1024.
    scale = sampleRate / (static_cast<float>(hopSize) * twoPi);
    return true;
}

void FrequencyEstimator::estimate(const Vector<float>& phase, Vector<float>& frequency) noexcept
{
    assert(phase.getSize() >= bins && frequency.getSize() >= bins && phase.getData() != frequency.getData());
    if (bins == 0)
        return;
    // Three passes instead of one per operation; each value sees the same operations in the same order.
    const float* now = phase.getData();
    const float* expected = expectedAdvance.getData();
    float* before = previousPhase.getData();
    float* f = frequency.getData();
    for (int k = 0; k < bins; ++k)
    {
        f[k] = (now[k] - before[k]) - expected[k];
        before[k] = now[k];
    }
    // Wrapping removes whole turns that the hop hides, leaving only the deviation from the bin's
    // centre.
    tvrfTable().wrapPhase(f, f, bins);
    for (int k = 0; k < bins; ++k)
        f[k] = (f[k] + expected[k]) * scale;
}
