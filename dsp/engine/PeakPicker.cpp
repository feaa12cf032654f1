#include "dsp/engine/PeakPicker.h"

#include "dsp/engine/FloatOrder.h"

#include <algorithm>
#include <cassert>

bool PeakPicker::init(int halfWidthIn, int fftSize)
{
    if (halfWidthIn < 1 || halfWidthIn > fftSize / 2 - 1)
        return false;
    const int newCapacity = fftSize / (2 * halfWidthIn + 2);
    bins = capacity = count = 0; // finds nothing if an allocation below throws
    // The lists that pickPlain appends to without branching have a spare entry.
    startBins.allocate(newCapacity + 1);
    peakBinList.allocate(newCapacity + 1);
    endBins.allocate(newCapacity + 1);
    orderScratch.allocate(newCapacity);
    binKinds.allocate(fftSize / 2 + 1);
    halfWidth = halfWidthIn;
    bins = fftSize / 2 + 1;
    capacity = newCapacity;
    return true;
}

namespace
{
constexpr float noneYet = 3.4028235e38f; // FLT_MAX: the running minimum before any value

// Whether v lies in [0, FLT_MAX), as magnitudes of finite audio do; 1 when it does not. An
// integer rather than a bool, so that loops folding it vectorise.
unsigned outside(float v) noexcept
{
    return static_cast<unsigned>(v < 0.0f) | static_cast<unsigned>(!(v < noneYet));
}
} // namespace

int PeakPicker::pick(const Vector<float>& m) noexcept
{
    count = 0;
    if (bins == 0 || m.getSize() < bins) // bins is 0 until an init succeeds, then at least 3
        return 0;
    const float* v = m.getData();
    int found = halfWidth == 1 ? pickPlain(v) : -1;
    if (found < 0)
        found = pickAny(v);
    assert(found <= capacity); // peaks lie at least halfWidth + 1 bins apart
    count = found;
    if (found == 0)
        return 0;
    startBins[0] = 0;
    endBins[found] = bins - 1;
    return found;
}

int PeakPicker::pickPlain(const float* v) noexcept
{
    // With no value negative, NaN or above FLT_MAX, the values between two neighbouring peaks
    // never rise and then fall again (the top of such a rise would be a peak between them): they
    // fall to the first lowest bin, stay level, then rise. That bin is the last one between the
    // peaks that a strict fall leads into and no fall leaves ("lows"), or the lower peak itself
    // when there is none.
    // The bins are classified first, in a loop that vectorises (the kinds have the width of the
    // values, so no lanes are narrowed).
    int* kind = binKinds.getData();
    const int last = bins - 1;
    unsigned anyOutside = outside(v[0]) | outside(v[last]);
    for (int i = 1; i < last; ++i)
    {
        const float below = v[i - 1];
        const float x = v[i];
        const float above = v[i + 1];
        const int peak = (below < x) & (above <= x);
        const int low = (below > x) & (above >= x);
        kind[i] = peak | (low << 1);
        anyOutside |= outside(x);
    }
    if (anyOutside != 0)
        return -1;
    // A branch-free list: every bin is written as a peak at the next free entry, which only the
    // peaks keep; entries past the last found are spare room. The split below a peak is the last
    // low since the previous peak, or that peak itself: the last peak or low before it. It ends
    // the region below, and the bin after it starts the peak's own.
    int* peaks = peakBinList.getData();
    int* endsBelow = endBins.getData(); // entry j: the end of peak j - 1
    int peakCount = 0;
    int before = 0;
    for (int i = 1; i < last; ++i)
    {
        const int k = kind[i];
        peaks[peakCount] = i;
        endsBelow[peakCount] = before;
        peakCount += k & 1;
        before = k != 0 ? i : before;
    }
    int* starts = startBins.getData();
    for (int j = 1; j < peakCount; ++j)
        starts[j] = endsBelow[j] + 1;
    return peakCount;
}

int PeakPicker::pickAny(const float* v) noexcept
{
    const int h = halfWidth;
    int* list = peakBinList.getData();
    int* starts = startBins.getData();
    int* ends = endBins.getData() + 1;
    int found = 0;
    // One pass finds the peaks and, since the last peak, the first lowest bin: the split between
    // it and the next. With infinities or NaN between two peaks no value is below the start; the
    // split then stays just under the upper peak, which keeps the regions contiguous.
    float smallest = noneYet;
    int split = -1;
    auto step = [&](int i, bool peak)
    {
        const bool lower = v[i] < smallest;
        smallest = lower ? v[i] : smallest;
        split = lower ? i : split;
        // The entry past the last peak is spare room.
        list[found] = i;
        if (!peak)
            return;
        if (found > 0)
        {
            const int end = split < 0 || split > i - 1 ? i - 1 : split;
            ends[found - 1] = end;
            starts[found] = end + 1;
        }
        ++found;
        smallest = v[i] < noneYet ? v[i] : noneYet;
        split = v[i] < noneYet ? i : -1;
    };
    // Lower neighbours must be below (or NaN), upper ones not above. The engine's width of one
    // bin each side has its own loop, free of the inner ones.
    const int last = bins - 1;
    if (h == 1)
    {
        for (int i = 1; i < last; ++i)
        {
            const float x = v[i];
            step(i, (x > 0.0f) & !(v[i - 1] >= x) & !(v[i + 1] > x));
        }
    }
    else
    {
        for (int i = h; i < bins - h; ++i)
        {
            const float x = v[i];
            bool peak = x > 0.0f;
            for (int j = i - h; j < i; ++j)
                peak &= !(v[j] >= x);
            for (int j = i + 1; j <= i + h; ++j)
                peak &= !(v[j] > x);
            step(i, peak);
        }
    }
    return found;
}

void PeakPicker::fillPeaks(AnalysisFrame& frame)
{
    // The order is settled on (frequency, peak) pairs, a quarter of a peak's size, and each peak
    // is then written once, in place.
    PeakOrder* order = orderScratch.getData();
    const int n = count;
    const int* peakBin = peakBinList.getData();
    const float* frequency = frame.frequency.getData();
    // Bin order is nearly frequency order: each pair is inserted as it is made, unless the input
    // turns out far from sorted; the rest is then only appended and sorted with the others.
    auto below = [](const PeakOrder& a, const PeakOrder& b) { return isBelow(a.frequency, b.frequency); };
    const long moveLimit = 4L * n;
    long moves = 0;
    // The frame's peak list was last written many hops ago and has left the caches: its lines are
    // fetched while the order is settled, one peak's worth each step, so that the writes below find
    // them at hand rather than waiting on each in turn.
    const char* destination = reinterpret_cast<const char*>(frame.peaks.data());
    const bool fetch = frame.peaks.capacity() >= static_cast<std::size_t>(n);
    for (int i = 0; i < n; ++i)
    {
        if (fetch)
            __builtin_prefetch(destination + static_cast<std::size_t>(i) * sizeof(SpectralPeak), 1);
        const PeakOrder p = {frequency[peakBin[i]], i};
        int j = i;
        if (moves <= moveLimit)
            for (; j > 0 && below(p, order[j - 1]); --j)
                order[j] = order[j - 1];
        order[j] = p;
        moves += i - j;
    }
    if (moves > moveLimit)
        std::sort(order, order + n, below);

    // Every field of every peak is written: what the frame kept from its last use needs no
    // clearing, and no append checks the capacity.
    frame.peaks.resize(static_cast<std::size_t>(n));
    SpectralPeak* out = frame.peaks.data();
    const float* magnitude = frame.magnitude.getData();
    const int* starts = startBins.getData();
    const int* ends = endBins.getData() + 1;
    for (int k = 0; k < n; ++k)
    {
        const int i = order[k].peak;
        SpectralPeak peak;
        peak.start = starts[i];
        peak.bin = peakBin[i];
        peak.end = ends[i];
        peak.frequency = order[k].frequency;
        peak.magnitude = magnitude[peak.bin];
        out[k] = peak;
    }
}
