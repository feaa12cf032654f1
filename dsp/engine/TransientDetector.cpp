#include "dsp/engine/TransientDetector.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

namespace
{
// 60 dB in energy.
constexpr float regionFloor = 1e-6f;

// Regions are mostly a few bins wide, so a loop per bin mispredicts its exit at nearly every
// region. These work four bins at a time, the bins past the end folded onto the last one.

// The sum of term(x[b]) for b = start .. end, added in bin order. The folded bins add +0, which
// leaves every sum unchanged (a sum from +0 is never -0). A bit mask rather than a choice between
// values, which the compiler would turn back into a branch.
template <typename Term>
float regionSum(const float* x, int start, int end, Term term) noexcept
{
    float sum = 0.0f;
    for (int b = start; b <= end; b += 4)
        for (int k = 0; k < 4; ++k)
        {
            const auto bits = std::bit_cast<std::uint32_t>(term(x[std::min(b + k, end)]));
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
    flags.allocate(peakCapacityIn);
    energy.allocate(peakCapacityIn);
    lastChange.allocate(binsIn);
    bins = binsIn;
    peakCapacity = peakCapacityIn;
    ringSize = ringSizeIn;
    zeroCount = windowLengthIn;
    oldest = 0;
    filterLength = windowLengthIn;
    half = static_cast<int>(static_cast<float>(filterLength) * 0.5f);
    return true;
}

void TransientDetector::setTransientWindow(int n) noexcept
{
    zeroCount = std::clamp(n, 0, filterLength);
}

void TransientDetector::vote(int peakCount) noexcept
{
    // The window is a ring from index `at`; a push overwrites the oldest entry.
    bool* window = voteWindow.getData();
    bool* flag = flags.getData();
    const int length = filterLength;
    auto next = [length](int i) { return i + 1 == length ? 0 : i + 1; };
    int at = oldest;
    for (int i = 0, z = at; i < zeroCount; ++i, z = next(z))
        window[z] = false;
    int s = 0;
    for (int i = 0; i < half; ++i)
    {
        s += flag[i] ? 1 : 0;
        window[at] = flag[i];
        at = next(at);
    }
    // The flag read lies at or after the one written, so every vote sees unfiltered flags.
    int j = 0;
    for (; j < peakCount - half; ++j)
    {
        const bool c = flag[half - 1 + j];
        const int n = s + (c ? 1 : 0);
        window[at] = c;
        at = next(at);
        flag[j] = n >= half;
        s = n - (window[at] ? 1 : 0);
    }
    for (; j < peakCount; ++j)
        flag[j] = false;
    oldest = at;
}

void TransientDetector::classify(AnalysisFrame& frame, const AnalysisFrame& previous,
                                 const Vector<float>& reassigned) noexcept
{
    const int peakCount = std::min(static_cast<int>(frame.peaks.size()), peakCapacity);
    SpectralPeak* peaks = frame.peaks.data();
    const float* m = frame.magnitude.getData();
    const float* r = reassigned.getData();
    float* energyOf = energy.getData();
    bool* flag = flags.getData();
    assert(peakCount == 0 || reassigned.getSize() >= bins);

    float loudest = 0.0f;
    for (int i = 0; i < peakCount; ++i)
    {
        assert(peaks[i].start >= 0 && peaks[i].end < bins);
        const float e = regionSum(m, peaks[i].start, peaks[i].end, [](float x) { return x * x; });
        energyOf[i] = e;
        loudest = std::max(loudest, e);
    }
    // Where a region's energy sits in time means nothing when the region is mere noise or the far
    // leakage of a loud tone; hundreds of such regions flagging at random would outvote the steady
    // tones among them. They are never flagged, and only audible regions count towards the vote.
    // Their time sums are therefore never needed.
    const float quietest = loudest * regionFloor;
    int audible = 0;
    for (int i = 0; i < peakCount; ++i)
    {
        const float e = energyOf[i];
        const bool heard = !(e < quietest);
        audible += heard ? 1 : 0;
        bool late = false;
        if (heard && e != 0.0f)
        {
            const float t = regionSum(r, peaks[i].start, peaks[i].end, [](float x) { return x; });
            late = -t / e < threshold;
        }
        flag[i] = late;
    }
    if (audible >= half)
        vote(peakCount);

    const int* before = previous.binStates.getData();
    int* states = frame.binStates.getData();
    int* changed = lastChange.getData();
    const int index = frame.index;
    for (int i = 0; i < peakCount; ++i)
    {
        SpectralPeak& peak = peaks[i];
        const int start = peak.start;
        const int end = peak.end;
        const int s = before[peak.bin];
        int state = s;
        if ((s == 0 || s == peakStateSteady) && flag[i])
        {
            state = peakStateAttack;
        }
        else if (s == peakStateAttack && !flag[i])
        {
            state = peakStateRelease;
        }
        else if (s == peakStateRelease)
        {
            int d = index - changed[peak.bin];
            if (d < 0)
                d += ringSize;
            if (d > holdFrames)
                state = peakStateSteady;
        }
        peak.state = state;
        if (state != s)
        {
            peak.stateChanged = true;
            fillRegion(changed, start, end, index);
        }
        if (s >= 0 && s <= peakStateRelease)
            fillRegion(states, start, end, state);
    }
}
