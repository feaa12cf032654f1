#include "dsp/engine/TransientDetector.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

namespace
{
// 60 dB in energy.
constexpr float regionFloor = 1e-6f;

constexpr float infinity = std::numeric_limits<float>::infinity();

constexpr int cacheLine = 64; // bytes

// Regions are mostly a few bins wide, so a loop per bin mispredicts its exit at nearly every
// region. These work four bins at a time, the bins past the end folded onto the last one.

// The sum of x[b]^2 for b = start .. end, added in bin order. The folded bins add +0, which
// leaves every sum unchanged (a sum from +0 is never -0). A bit mask rather than a choice between
// values, which the compiler would turn back into a branch.
float regionEnergy(const float* x, int start, int end) noexcept
{
    float sum = 0.0f;
    for (int b = start; b <= end; b += 4)
        for (int k = 0; k < 4; ++k)
        {
            const float v = x[std::min(b + k, end)];
            const auto bits = std::bit_cast<std::uint32_t>(v * v);
            const std::uint32_t inside = 0u - static_cast<std::uint32_t>(b + k <= end);
            sum += std::bit_cast<float>(bits & inside);
        }
    return sum;
}

void fillRegion(int* x, int start, int end, int value) noexcept
{
    for (int b = start; b <= end; b += 4)
        for (int k = 0; k < 4; ++k)
            x[std::min(b + k, end)] = value;
}
} // namespace

bool TransientDetector::init(int binsIn, int peakCapacityIn, int ringSizeIn, int windowLengthIn)
{
    if (binsIn < 1 || peakCapacityIn < 1 || ringSizeIn < 1 || windowLengthIn < 2)
        return false;
    // Classifies nothing if an allocation below throws.
    bins = peakCapacity = ringSize = zeroCount = filterLength = half = 0;
    voteWindow.allocate(windowLengthIn);
    voteSequence.allocate(windowLengthIn + peakCapacityIn);
    flags.allocate(peakCapacityIn);
    energy.allocate(peakCapacityIn);
    peakList.allocate(peakCapacityIn);
    lastChange.allocate(binsIn);
    const int blocks = (binsIn + blockBins - 1) / blockBins;
    blockTop.allocate(blocks);
    loudBlocksBefore.allocate(blocks + 1);
    bins = binsIn;
    peakCapacity = peakCapacityIn;
    ringSize = ringSizeIn;
    zeroCount = windowLengthIn;
    filterLength = windowLengthIn;
    half = static_cast<int>(static_cast<float>(filterLength) * 0.5f);
    return true;
}

void TransientDetector::setTransientWindow(int n) noexcept
{
    zeroCount = std::clamp(n, 0, filterLength);
}

void TransientDetector::vote(int peakCount, int flagged) noexcept
{
    // Every entry the window will ever hold, oldest first: what it holds now, then each flag as it
    // is pushed. After p pushes the window is sequence[p .. p + filterLength - 1], so the entry a
    // push drops is found by index rather than by moving the others.
    bool* window = voteWindow.getData();
    bool* flag = flags.getData();
    bool* sequence = voteSequence.getData();
    const int length = filterLength;
    std::copy_n(window, length, sequence);
    std::fill_n(sequence, zeroCount, false);
    bool* pushed = sequence + length;
    std::copy_n(flag, half, pushed);
    if (peakCount > half)
        std::copy_n(flag + half - 1, peakCount - half, pushed + half);
    // A vote counts at most the set flags pushed so far, one of which is pushed twice: with fewer
    // than half - 1 set, none passes and only the window moves on.
    int j = 0;
    if (flagged + 1 >= half)
    {
        int s = 0;
        for (int i = 0; i < half; ++i)
            s += flag[i] ? 1 : 0;
        // The pushed flags are copies, so rewriting a flag never changes a later vote.
        for (; j < peakCount - half; ++j)
        {
            const int n = s + (pushed[half + j] ? 1 : 0);
            flag[j] = n >= half;
            s = n - (sequence[half + j + 1] ? 1 : 0);
        }
    }
    for (; j < peakCount; ++j)
        flag[j] = false;
    std::copy_n(sequence + peakCount, length, window);
}

float TransientDetector::markLoudBlocks(const float* m) noexcept
{
    float* top = blockTop.getData();
    const int fullBlocks = bins / blockBins;
    // Integer flags and maxima written as a choice, so that the loop vectorises (across blocks).
    unsigned unusual = 0;
    auto higher = [](float a, float b) { return a > b ? a : b; };
    for (int k = 0; k < fullBlocks; ++k)
    {
        float t = 0.0f;
        for (int j = 0; j < blockBins; ++j)
        {
            const float p = m[k * blockBins + j] * m[k * blockBins + j];
            t = higher(p, t);
            unusual |= static_cast<unsigned>(!(p < infinity));
        }
        top[k] = t;
    }
    const int blocks = blockTop.getSize();
    if (blocks > fullBlocks)
    {
        float t = 0.0f;
        for (int b = fullBlocks * blockBins; b < bins; ++b)
        {
            const float p = m[b] * m[b];
            t = higher(p, t);
            unusual |= static_cast<unsigned>(!(p < infinity));
        }
        top[fullBlocks] = t;
    }
    // Four running maxima, so that they do not wait on one another.
    float highest[4] = {};
    int i = 0;
    for (; i + 4 <= blocks; i += 4)
        for (int j = 0; j < 4; ++j)
            highest[j] = higher(top[i + j], highest[j]);
    for (; i < blocks; ++i)
        highest[0] = higher(top[i], highest[0]);
    const float loudestBin = higher(higher(highest[0], highest[1]), higher(highest[2], highest[3]));
    // Below this everything is compared in normal numbers: no underflow weakens the bound.
    if (unusual != 0 || !(loudestBin >= 1e-20f))
        return 0.0f;
    // A region of at most quietRegionBins bins, each below this, sums to less than half the
    // energy bound of the loudest region, which holds the highest bin, even with rounding.
    const float loudBin = loudestBin * regionFloor / static_cast<float>(2 * quietRegionBins);
    int* loud = loudBlocksBefore.getData();
    int count = 0;
    loud[0] = 0;
    for (int k = 0; k < blocks; ++k)
    {
        count += top[k] >= loudBin ? 1 : 0;
        loud[k + 1] = count;
    }
    return loudestBin;
}

void TransientDetector::classify(AnalysisFrame& frame, const AnalysisFrame& previous,
                                 const RegionTiming& timing) noexcept
{
    const int peakCount = std::min(static_cast<int>(frame.peaks.size()), peakCapacity);
    const Energies energies = sumRegionEnergies(frame, peakCount);
    const Judgement judgement = judge(frame, peakCount, energies, timing);
    if (judgement.audible >= half)
        vote(peakCount, judgement.flagged);
    const Steps steps = stepStates(frame, previous, peakCount);
    if (peakCount == 0)
        return;
    writeBinStates(frame, previous, peakCount, steps);
}

TransientDetector::Energies TransientDetector::sumRegionEnergies(const AnalysisFrame& frame, int peakCount) noexcept
{
    const float highest = frame.magnitude.getSize() >= bins ? markLoudBlocks(frame.magnitude.getData()) : 0.0f;
    Energies energies = sumEnergies(frame, peakCount, highest > 0.0f);
    // The bound assumes the highest bin lies in a region (as in every picked frame).
    if (highest > 0.0f && !(energies.loudest >= highest))
        energies = sumEnergies(frame, peakCount, false);
    return energies;
}

TransientDetector::Energies TransientDetector::sumEnergies(const AnalysisFrame& frame, int peakCount,
                                                           bool skipQuiet) noexcept
{
    const SpectralPeak* peaks = frame.peaks.data();
    const float* m = frame.magnitude.getData();
    float* energyOf = energy.getData();
    const int* loud = loudBlocksBefore.getData();
    int* summed = peakList.getData();
    // The frame's bin states, written at the end, were last touched many hops ago: their lines
    // are fetched one per region here, spread over work that does not wait on them.
    const char* stateBytes = reinterpret_cast<const char*>(frame.binStates.getData());
    const int stateLines = frame.binStates.getSize() * static_cast<int>(sizeof(int)) / cacheLine;
    float loudest = 0.0f;
    int summedCount = 0;
    for (int i = 0; i < peakCount; ++i)
    {
        if (i < stateLines)
            __builtin_prefetch(stateBytes + i * cacheLine, 1);
        const int start = peaks[i].start;
        const int end = peaks[i].end;
        assert(start >= 0 && end < bins);
        // 0 stands for the energy of a region proven quiet: below the bound, never the loudest.
        float e = 0.0f;
        const auto blockOf = [](int bin) { return static_cast<unsigned>(bin) / blockBins; };
        const bool sum = !skipQuiet || end - start >= quietRegionBins || loud[blockOf(end) + 1] != loud[blockOf(start)];
        if (sum)
            e = regionEnergy(m, start, end);
        energyOf[i] = e;
        loudest = std::max(loudest, e);
        summed[summedCount] = i;
        summedCount += sum ? 1 : 0;
    }
    return {loudest, summedCount};
}

TransientDetector::Judgement TransientDetector::judge(const AnalysisFrame& frame, int peakCount,
                                                      const Energies& energies, const RegionTiming& timing) noexcept
{
    const SpectralPeak* peaks = frame.peaks.data();
    const float* energyOf = energy.getData();
    bool* flag = flags.getData();
    // Where a region's energy sits in time means nothing when the region is mere noise or the far
    // leakage of a loud tone; hundreds of such regions flagging at random would outvote the steady
    // tones among them. They are never flagged, and only audible regions count towards the vote.
    // Their time sums are therefore never needed.
    const float quietest = energies.loudest * regionFloor;
    Judgement judgement{0, 0};
    auto judgeOne = [&](int i)
    {
        const float e = energyOf[i];
        const bool heard = !(e < quietest);
        judgement.audible += heard ? 1 : 0;
        bool late = false;
        if (heard && e != 0.0f)
        {
            const float t = timing.sum(peaks[i].start, peaks[i].end);
            late = -t / e < threshold;
        }
        flag[i] = late;
        judgement.flagged += late ? 1 : 0;
    };
    // With a floor above 0 the regions proven quiet (energy 0) are neither heard nor flagged: only
    // the summed ones need judging.
    if (quietest > 0.0f)
    {
        const int* summed = peakList.getData();
        std::fill_n(flag, peakCount, false);
        for (int k = 0; k < energies.summedCount; ++k)
            judgeOne(summed[k]);
    }
    else
    {
        for (int i = 0; i < peakCount; ++i)
            judgeOne(i);
    }
    return judgement;
}

int TransientDetector::nextState(int s, bool flagged, int bin, int index) const noexcept
{
    if ((s == 0 || s == peakStateSteady) && flagged)
        return peakStateAttack;
    if (s == peakStateAttack && !flagged)
        return peakStateRelease;
    if (s == peakStateRelease)
    {
        int d = index - lastChange[bin];
        if (d < 0)
            d += ringSize;
        if (d > holdFrames)
            return peakStateSteady;
    }
    return s;
}

TransientDetector::Steps TransientDetector::stepStates(AnalysisFrame& frame, const AnalysisFrame& previous,
                                                       int peakCount) noexcept
{
    SpectralPeak* peaks = frame.peaks.data();
    const bool* flag = flags.getData();
    const int* before = previous.binStates.getData();
    int* changed = lastChange.getData();
    int* others = peakList.getData();
    Steps steps{0, true};
    const int index = frame.index;
    for (int i = 0; i < peakCount; ++i)
    {
        SpectralPeak& peak = peaks[i];
        const int s = before[peak.bin];
        const int state = nextState(s, flag[i], peak.bin, index);
        peak.state = state;
        if (state != s)
        {
            peak.stateChanged = true;
            fillRegion(changed, peak.start, peak.end, index);
        }
        steps.allKnown &= s >= 0 && s <= peakStateRelease;
        others[steps.notSteady] = i;
        steps.notSteady += state != peakStateSteady ? 1 : 0;
    }
    return steps;
}

void TransientDetector::writeBinStates(AnalysisFrame& frame, const AnalysisFrame& previous, int peakCount,
                                       const Steps& steps) noexcept
{
    const SpectralPeak* peaks = frame.peaks.data();
    int* states = frame.binStates.getData();
    // Nearly every region is steady: all bins are made steady in one pass that vectorises, then
    // only the other regions are written. A state outside 0 .. 3 (which the engine never writes)
    // leaves its region's bins as they were, so such a frame is written region by region.
    if (steps.allKnown)
    {
        const int* others = peakList.getData();
        std::fill_n(states, bins, static_cast<int>(peakStateSteady));
        for (int k = 0; k < steps.notSteady; ++k)
        {
            const SpectralPeak& peak = peaks[others[k]];
            fillRegion(states, peak.start, peak.end, peak.state);
        }
        return;
    }
    const int* before = previous.binStates.getData();
    for (int i = 0; i < peakCount; ++i)
    {
        const SpectralPeak& peak = peaks[i];
        const int s = before[peak.bin];
        if (s >= 0 && s <= peakStateRelease)
            fillRegion(states, peak.start, peak.end, peak.state);
    }
}
