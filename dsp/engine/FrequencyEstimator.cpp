#include "dsp/engine/FrequencyEstimator.h"

#include "dsp/vector/VectorTable.h"

#include <cassert>
#include <cmath>
#include <cstring>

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
    const float advancePerBin = twoPi / static_cast<float>(fftSize) * static_cast<float>(hopSize);
    for (int k = 0; k < newBins; ++k)
        expectedAdvance[k] = static_cast<float>(k) * advancePerBin;
    bins = newBins;
    scale = sampleRate / (static_cast<float>(hopSize) * twoPi);
    return true;
}

void FrequencyEstimator::estimate(const Vector<float>& phase, Vector<float>& frequency) noexcept
{
    assert(phase.getSize() >= bins && frequency.getSize() >= bins && phase.getData() != frequency.getData());
    if (bins == 0)
        return;
    const tvrfVectorTable& table = tvrfTable();
    float* f = frequency.getData();
    std::memcpy(f, phase.getData(), sizeof(float) * static_cast<std::size_t>(bins));
    table.sub(f, previousPhase.getData(), bins);
    table.sub(f, expectedAdvance.getData(), bins);
    table.wrapPhase(f, f, bins);
    table.add(f, expectedAdvance.getData(), bins);
    table.mulConst(f, scale, bins);
    std::memcpy(previousPhase.getData(), phase.getData(), sizeof(float) * static_cast<std::size_t>(bins));
}
