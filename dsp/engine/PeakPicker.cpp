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
    startBins.allocate(newCapacity);
    peakBinList.allocate(newCapacity + 1);
    endBins.allocate(newCapacity);
    halfWidth = halfWidthIn;
    bins = fftSize / 2 + 1;
    capacity = newCapacity;
    return true;
}

int PeakPicker::pick(const Vector<float>& m) noexcept
{
    count = 0;
    if (m.getSize() < bins)
        return 0;
    const int h = halfWidth;
    const float* v = m.getData();
    int* list = peakBinList.getData();
    // One pass finds the peaks and, since the last peak, the first lowest bin: the split between
    // it and the next. With infinities or NaN between two peaks no value is below the start; the
    // split then stays just under the upper peak, which keeps the regions contiguous.
    constexpr float noneYet = 3.4028235e38f;
    float smallest = noneYet;
    int split = -1;
    auto step = [&](int i, bool peak) {
        const bool lower = v[i] < smallest;
        smallest = lower ? v[i] : smallest;
        split = lower ? i : split;
        // The entry past the last peak is spare room.
        list[count] = i;
        if (!peak)
            return;
        if (count > 0)
        {
            const int end = split < 0 || split > i - 1 ? i - 1 : split;
            endBins[count - 1] = end;
            startBins[count] = end + 1;
        }
        ++count;
        smallest = v[i] < noneYet ? v[i] : noneYet;
        split = v[i] < noneYet ? i : -1;
    };
    // Lower neighbours must be below (or NaN), upper ones not above. The engine's width of one
    // bin each side has its own loop, free of the inner ones.
    if (h == 1)
    {
        for (int i = 1; i < bins - 1; ++i)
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
    assert(count <= capacity); // peaks lie at least h + 1 bins apart
    if (count == 0)
        return 0;
    startBins[0] = 0;
    endBins[count - 1] = bins - 1;
    return count;
}

void PeakPicker::fillPeaks(AnalysisFrame& frame) const
{
    frame.peaks.clear();
    for (int i = 0; i < count; ++i)
    {
        SpectralPeak peak;
        peak.start = startBins[i];
        peak.bin = peakBinList[i];
        peak.end = endBins[i];
        peak.frequency = frame.frequency[peak.bin];
        peak.magnitude = frame.magnitude[peak.bin];
        frame.peaks.push_back(peak);
    }
    // Bin order is nearly frequency order: insertion sort, unless the input is far from sorted.
    auto below = [](const SpectralPeak& a, const SpectralPeak& b) { return isBelow(a.frequency, b.frequency); };
    std::vector<SpectralPeak>& peaks = frame.peaks;
    const std::size_t n = peaks.size();
    std::size_t moves = 0;
    for (std::size_t i = 1; i < n && moves <= 4 * n; ++i)
    {
        const SpectralPeak p = peaks[i];
        std::size_t j = i;
        for (; j > 0 && below(p, peaks[j - 1]); --j)
            peaks[j] = peaks[j - 1];
        peaks[j] = p;
        moves += i - j;
    }
    if (moves > 4 * n)
        std::sort(peaks.begin(), peaks.end(), below);
}
