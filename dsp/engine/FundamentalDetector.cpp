#include "dsp/engine/FundamentalDetector.h"

#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// 60 dB: far more than a voice's or an instrument's fundamental lies below its partials.
constexpr float candidateFloor = 1e-3f;
} // namespace

bool FundamentalDetector::init(float sampleRateIn, int peakCapacityIn, float sizingTopIn)
{
    if (!(sampleRateIn > 0.0f) || !std::isfinite(sampleRateIn) || peakCapacityIn < 1 || !std::isfinite(sizingTopIn))
        return false;

    // Room for at least the first peak from 20 Hz up, which is always examined, and for no more
    // candidates than peaks (a NaN from extreme sizes gives 1).
    const float slots = std::ceil(static_cast<float>(peakCapacityIn) / (sampleRateIn * 0.5f) * (sizingTopIn - 20.0f));
    int slotCount = 1;
    if (slots >= static_cast<float>(peakCapacityIn))
        slotCount = peakCapacityIn;
    else if (slots > 1.0f)
        slotCount = static_cast<int>(slots);

    initialised = false;
    candidateWeights.reset();
    candidateHarmonics.reset();
    candidateSlots = 0;

    toleranceRatio = static_cast<float>(std::pow(2.0, static_cast<double>(toleranceCents) / 1200.0));
    weights.allocate(harmonicCount);
    for (int i = 0; i < harmonicCount; ++i)
        weights[i] = 1.0f / static_cast<float>(2 * i + 1);
    candidateWeights.reset(new Vector<float>[static_cast<std::size_t>(slotCount)]);
    candidateHarmonics.reset(new Vector<int>[static_cast<std::size_t>(slotCount)]);
    for (int s = 0; s < slotCount; ++s)
    {
        candidateWeights[s].allocate(peakCapacityIn);
        candidateHarmonics[s].allocate(peakCapacityIn);
    }
    harmonicCounts.allocate(slotCount);
    residual.allocate(peakCapacityIn);
    gathered.allocate(peakCapacityIn);
    salience.allocate(peakCapacityIn);

    sampleRate = sampleRateIn;
    peakCapacity = peakCapacityIn;
    sizingTop = sizingTopIn;
    searchTop = sizingTopIn;
    candidateSlots = slotCount;
    initialised = true;
    return true;
}

void FundamentalDetector::detect(const AnalysisFrame& frame, Vector<int>& out, int& count) noexcept
{
    count = 0;
    if (!initialised)
        return;
    // Peak indices address residual and salience, so a frame never contributes more than they hold.
    const int peaks = static_cast<int>(std::min(frame.peaks.size(), static_cast<std::size_t>(peakCapacity)));
    const SpectralPeak* peak = frame.peaks.data();

    int lo = 0;
    while (lo < peaks && !(peak[lo].frequency >= lowHz))
        ++lo;
    if (lo == peaks)
        return;
    int candEnd = lo; // the first peak from 20 Hz up is a candidate even above the top
    for (int j = lo; j < peaks && peak[j].frequency <= searchTop; ++j)
        candEnd = j;
    int hiEnd = -1;
    for (int j = candEnd; j < peaks && peak[j].frequency <= highHz; ++j)
        hiEnd = j;
    if (hiEnd < 0)
        return;
    // A dense spectrum can hold more candidates than the tables (or out): keep the lowest.
    const int slots = std::min(candidateSlots, out.getSize());
    if (slots < 1)
        return;
    candEnd = std::min(candEnd, lo + slots - 1);

    const int bins = frame.magnitude.getSize();
    float loudest = 0.0f;
    for (int j = lo; j <= hiEnd; ++j)
    {
        const int bin = peak[j].bin;
        residual[j] = bin >= 0 && bin < bins ? frame.magnitude[bin] : 0.0f;
        loudest = std::max(loudest, residual[j]);
    }

    // A noise peak far below the frame's loudest peak could win only through a loud partial that
    // happens to sit near one of its harmonics, and would then impose its own jittering frequency
    // on it: such a peak is no fundamental, and claims nothing.
    const float quietest = loudest * candidateFloor;
    for (int c = lo; c <= candEnd; ++c)
    {
        if (residual[c] < quietest)
            harmonicCounts[c - lo] = 0;
        else
            sieve(frame, c, c - lo, hiEnd);
    }

    std::fill(salience.getData() + lo, salience.getData() + candEnd + 1, 0.0f);
    auto remaining = [&] {
        float sum = 0.0f;
        for (int j = lo; j <= hiEnd; ++j)
            sum += residual[j];
        return sum;
    };
    const float stop = stopFraction * remaining();
    for (int n = 1; stop < remaining() && n <= maxIterations; ++n)
    {
        float best = 0.0f;
        int winner = -1;
        for (int c = lo; c <= candEnd; ++c)
        {
            const float s = score(c - lo);
            if (s > best)
            {
                best = s;
                winner = c;
            }
        }
        if (winner < 0)
            break; // nothing changed, so no later iteration finds a winner either
        const int slot = winner - lo;
        const float* w = candidateWeights[slot].getData();
        const int* harmonic = candidateHarmonics[slot].getData();
        float removed = 0.0f;
        for (int i = 0; i < harmonicCounts[slot]; ++i)
        {
            const float v = residual[harmonic[i]];
            residual[harmonic[i]] = (1.0f - w[i]) * v;
            removed += w[i] * v;
        }
        salience[winner] += removed;
    }

    for (int c = lo; c <= candEnd; ++c)
        if (salience[c] != 0.0f)
            out[count++] = c;
}

void FundamentalDetector::sieve(const AnalysisFrame& frame, int candidate, int slot, int last) noexcept
{
    const float f = frame.peaks[static_cast<std::size_t>(candidate)].frequency;
    const float upper = f * toleranceRatio; // the candidate 29 cents up
    const float lower = f / toleranceRatio;
    float* w = candidateWeights[slot].getData();
    int* harmonic = candidateHarmonics[slot].getData();
    int n = 0;
    for (int k = candidate; k <= last; ++k)
    {
        const float fk = frame.peaks[static_cast<std::size_t>(k)].frequency;
        // The one whole number in [fk / (f t), fk t / f]: the smallest whole number >= q1 must
        // equal trunc(q2). Truncation stays in float so that no quotient is converted out of range.
        const float q1 = fk / upper;
        const float whole1 = std::trunc(q1);
        const float h = ((whole1 + 1.0f) - q1) - 1.0f == 0.0f ? whole1 : whole1 + 1.0f;
        const float h2 = std::trunc(fk / lower);
        if (h == h2 && h >= 1.0f && h <= static_cast<float>(harmonicCount))
        {
            w[n] = weights[static_cast<int>(h) - 1];
            harmonic[n] = k;
            ++n;
        }
    }
    harmonicCounts[slot] = n;
}

float FundamentalDetector::score(int slot) noexcept
{
    const int n = harmonicCounts[slot];
    const int* harmonic = candidateHarmonics[slot].getData();
    for (int i = 0; i < n; ++i)
        gathered[i] = residual[harmonic[i]];
    float s = 0.0f;
    tvrfTable().dotProduct(gathered.getData(), candidateWeights[slot].getData(), &s, n);
    return s;
}

float FundamentalDetector::salienceOf(int peakIndex) const noexcept
{
    return peakIndex >= 0 && peakIndex < salience.getSize() ? salience[peakIndex] : 0.0f;
}
