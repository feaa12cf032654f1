#include "dsp/engine/TransientDetector.h"

#include <algorithm>
#include <cassert>

namespace
{
// 60 dB in energy.
constexpr float regionFloor = 1e-6f;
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

void TransientDetector::push(bool flag) noexcept
{
    // The oldest entry gives its place to the newest.
    voteWindow[oldest] = flag;
    oldest = oldest + 1 == filterLength ? 0 : oldest + 1;
}

void TransientDetector::vote(int peakCount) noexcept
{
    for (int i = 0, at = oldest; i < zeroCount; ++i, at = at + 1 == filterLength ? 0 : at + 1)
        voteWindow[at] = false;
    int s = 0;
    for (int i = 0; i < half; ++i)
    {
        s += flags[i] ? 1 : 0;
        push(flags[i]);
    }
    // The flag read lies at or after the one written, so every vote sees unfiltered flags.
    int j = 0;
    for (; j < peakCount - half; ++j)
    {
        const bool c = flags[half - 1 + j];
        const int n = s + (c ? 1 : 0);
        push(c);
        flags[j] = n >= half;
        s = n - (voteWindow[oldest] ? 1 : 0);
    }
    for (; j < peakCount; ++j)
        flags[j] = false;
}

void TransientDetector::classify(AnalysisFrame& frame, const AnalysisFrame& previous,
                                 const Vector<float>& reassigned) noexcept
{
    const int peakCount = std::min(static_cast<int>(frame.peaks.size()), peakCapacity);
    const Vector<float>& m = frame.magnitude;
    float loudest = 0.0f;
    for (int i = 0; i < peakCount; ++i)
    {
        const SpectralPeak& peak = frame.peaks[static_cast<std::size_t>(i)];
        assert(peak.start >= 0 && peak.end < bins && reassigned.getSize() >= bins);
        float t = 0.0f;
        float e = 0.0f;
        for (int b = peak.start; b <= peak.end; ++b)
        {
            t += reassigned[b];
            e += m[b] * m[b];
        }
        flags[i] = e != 0.0f && -t / e < threshold;
        energy[i] = e;
        loudest = std::max(loudest, e);
    }
    // Where a region's energy sits in time means nothing when the region is mere noise or the far
    // leakage of a loud tone; hundreds of such regions flagging at random would outvote the steady
    // tones among them. They are never flagged, and only audible regions count towards the vote.
    const float quietest = loudest * regionFloor;
    int audible = 0;
    for (int i = 0; i < peakCount; ++i)
    {
        if (energy[i] < quietest)
            flags[i] = false;
        else
            ++audible;
    }
    if (audible >= half)
        vote(peakCount);

    for (int i = 0; i < peakCount; ++i)
    {
        SpectralPeak& peak = frame.peaks[static_cast<std::size_t>(i)];
        const int s = previous.binStates[peak.bin];
        int state = s;
        if ((s == 0 || s == peakStateSteady) && flags[i])
        {
            state = peakStateAttack;
        }
        else if (s == peakStateAttack && !flags[i])
        {
            state = peakStateRelease;
        }
        else if (s == peakStateRelease)
        {
            int d = frame.index - lastChange[peak.bin];
            if (d < 0)
                d += ringSize;
            if (d > holdFrames)
                state = peakStateSteady;
        }
        peak.state = state;
        if (state != s)
        {
            peak.stateChanged = true;
            for (int b = peak.start; b <= peak.end; ++b)
                lastChange[b] = frame.index;
        }
        if (s >= 0 && s <= peakStateRelease)
        {
            for (int b = peak.start; b <= peak.end; ++b)
                frame.binStates[b] = state;
        }
    }
}
