#include "dsp/engine/FundamentalDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
// 60 dB: far more than a voice's or an instrument's fundamental lies below its partials.
constexpr float candidateFloor = 1e-3f;

// harmonic[k] for k = first .. last: the harmonic number h <= harmonics of a candidate whose
// tolerance band reaches from lower to upper, when the one whole number in
// [frequency[k] / upper, frequency[k] / lower] is h, otherwise 0. The smallest whole number at or
// above the first quotient must equal the truncated second. Quotients are clamped to
// [0, harmonics + 1] (NaN to 0) first, which changes no result and keeps their conversion to int in
// range. Without branches, so that the compiler vectorises the divisions.
void harmonicNumbers(const float* __restrict frequency, int* __restrict harmonic, int first, int last, float upper,
                     float lower, int harmonics) noexcept
{
    const float cap = static_cast<float>(harmonics + 1);
    for (int k = first; k <= last; ++k)
    {
        float q1 = frequency[k] / upper;
        q1 = q1 > 0.0f ? q1 : 0.0f;
        q1 = q1 < cap ? q1 : cap;
        float q2 = frequency[k] / lower;
        q2 = q2 > 0.0f ? q2 : 0.0f;
        q2 = q2 < cap ? q2 : cap;
        const int whole1 = static_cast<int>(q1);
        const int h1 = whole1 + (((static_cast<float>(whole1) + 1.0f) - q1) - 1.0f != 0.0f ? 1 : 0);
        const int h2 = static_cast<int>(q2);
        harmonic[k] = (h1 == h2) & (h1 >= 1) & (h1 <= harmonics) ? h1 : 0;
    }
}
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
    weights.allocate(harmonicCount + 1);
    for (int h = 1; h <= harmonicCount; ++h)
        weights[h] = 1.0f / static_cast<float>(2 * h - 1);
    candidateWeights.reset(new Vector<float>[static_cast<std::size_t>(slotCount)]);
    candidateHarmonics.reset(new Vector<int>[static_cast<std::size_t>(slotCount)]);
    for (int s = 0; s < slotCount; ++s)
    {
        candidateWeights[s].allocate(peakCapacityIn);
        candidateHarmonics[s].allocate(peakCapacityIn);
    }
    harmonicCounts.allocate(slotCount);
    frequency.allocate(peakCapacityIn);
    harmonicOf.allocate(peakCapacityIn);
    residual.allocate(peakCapacityIn);
    scores.allocate(slotCount);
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
    double total = 0.0;  // the residuals' sum, kept up to date below
    bool bounded = true; // every residual finite and >= 0 (see bestSlot)
    for (int j = lo; j <= hiEnd; ++j)
    {
        const int bin = peak[j].bin;
        frequency[j] = peak[j].frequency;
        residual[j] = bin >= 0 && bin < bins ? frame.magnitude[bin] : 0.0f;
        loudest = std::max(loudest, residual[j]);
        total += residual[j];
        bounded &= residual[j] >= 0.0f && residual[j] <= FLT_MAX;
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
            sieve(c, c - lo, hiEnd);
    }

    explainAway(lo, candEnd, hiEnd, total, bounded);

    for (int c = lo; c <= candEnd; ++c)
        if (salience[c] != 0.0f)
            out[count++] = c;
}

void FundamentalDetector::explainAway(int lo, int candEnd, int hiEnd, double total, bool bounded) noexcept
{
    std::fill(salience.getData() + lo, salience.getData() + candEnd + 1, 0.0f);
    auto remaining = [&]
    {
        float sum = 0.0f;
        for (int j = lo; j <= hiEnd; ++j)
            sum += residual[j];
        return sum;
    };
    const float stop = stopFraction * remaining();
    // Whether stop < remaining(), mostly decided from the tracked total. A float sum of n
    // non-negative terms lies within about n * 2^-24 of their exact sum, relative. Each round takes
    // its winner's score off the total, which differs from what the round takes off the residuals
    // by less than (n + 2) * 2^-23 of the start. Only a stop within twice those margins needs the
    // float sum itself.
    const double terms = hiEnd - lo + 1;
    const double relative = terms * 0x1p-22;
    const double absolute = total * (terms + 2.0) * maxIterations * 0x1p-22;
    auto searchOn = [&]
    {
        if (bounded && stop < total * (1.0 - relative) - absolute)
            return true;
        if (bounded && stop > total * (1.0 + relative) + absolute)
            return false;
        return stop < remaining();
    };

    const int candidates = candEnd - lo + 1;
    std::fill(scores.getData(), scores.getData() + candidates, std::numeric_limits<float>::infinity());
    int fresh = -1; // the slot whose score is known for the residuals as they are
    for (int n = 1; n <= maxIterations && searchOn(); ++n)
    {
        const int slot = bestSlot(candidates, bounded, fresh);
        if (slot < 0)
            break; // nothing changed, so no later iteration finds a winner either
        // What the winner takes is its score: the same products of the same residuals, summed in
        // the same order.
        salience[lo + slot] += scores[slot];
        total -= scores[slot];
        const float* w = candidateWeights[slot].getData();
        const int* harmonic = candidateHarmonics[slot].getData();
        // The winner's next score comes with its new residuals, from values already at hand.
        float next = 0.0f;
        for (int i = 0; i < harmonicCounts[slot]; ++i)
        {
            const float kept = residual[harmonic[i]] * (1.0f - w[i]);
            residual[harmonic[i]] = kept;
            next += kept * w[i];
        }
        scores[slot] = next;
        fresh = slot;
    }
}

void FundamentalDetector::sieve(int candidate, int slot, int last) noexcept
{
    const float f = frequency[candidate];
    const float upper = f * toleranceRatio; // the candidate 29 cents up
    const float lower = f / toleranceRatio;
    int* h = harmonicOf.getData();
    harmonicNumbers(frequency.getData(), h, candidate, last, upper, lower, harmonicCount);
    // Written for every peak, kept for a harmonic: a branch here would be mispredicted half the time.
    float* w = candidateWeights[slot].getData();
    int* harmonic = candidateHarmonics[slot].getData();
    int n = 0;
    for (int k = candidate; k <= last; ++k)
    {
        w[n] = weights[h[k]];
        harmonic[n] = k;
        n += h[k] != 0 ? 1 : 0;
    }
    harmonicCounts[slot] = n;
}

int FundamentalDetector::bestSlot(int slots, bool bounded, int fresh) noexcept
{
    // Residuals only shrink, and a float sum of non-negative products never grows when a term
    // shrinks, so a score is at most its value when last computed. The highest of those goes
    // first: its score rules out every candidate whose bound lies below it.
    int first = 0;
    if (bounded)
        for (int s = 1; s < slots; ++s)
            if (scores[s] > scores[first])
                first = s;
    float best = 0.0f;
    int winner = -1;
    if (first != fresh)
        scores[first] = score(first);
    if (scores[first] > best)
    {
        best = scores[first];
        winner = first;
    }
    for (int s = 0; s < slots; ++s)
    {
        if (s == first || (bounded && scores[s] < best))
            continue;
        if (s != fresh)
            scores[s] = score(s);
        // Of equal scores the lowest candidate wins, as when scored in ascending order.
        if (scores[s] > best || (scores[s] == best && winner > s))
        {
            best = scores[s];
            winner = s;
        }
    }
    return winner;
}

float FundamentalDetector::score(int slot) const noexcept
{
    // One term at a time in list order: any other order would round differently.
    const int n = harmonicCounts[slot];
    const int* harmonic = candidateHarmonics[slot].getData();
    const float* w = candidateWeights[slot].getData();
    const float* r = residual.getData();
    float s = 0.0f;
    int i = 0;
    // Four terms a step as plain scalars: the compiler's own vector version gathers the residuals
    // into a vector and takes it apart again for the ordered sum, a quarter more instructions.
    for (; i + 4 <= n; i += 4)
    {
        const float a = r[harmonic[i]] * w[i];
        const float b = r[harmonic[i + 1]] * w[i + 1];
        const float c = r[harmonic[i + 2]] * w[i + 2];
        const float d = r[harmonic[i + 3]] * w[i + 3];
        s += a;
        s += b;
        s += c;
        s += d;
    }
    for (; i < n; ++i)
        s += r[harmonic[i]] * w[i];
    return s;
}

float FundamentalDetector::salienceOf(int peakIndex) const noexcept
{
    return peakIndex >= 0 && peakIndex < salience.getSize() ? salience[peakIndex] : 0.0f;
}
