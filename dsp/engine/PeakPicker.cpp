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
    // Without branches: most bins fail, at random. Lower neighbours must be below (or NaN), upper
    // ones not above; the entry past the last peak is spare room. The engine's width of one bin
    // each side has its own loop, free of the inner ones.
    if (h == 1)
    {
        for (int i = 1; i < bins - 1; ++i)
        {
            const float x = v[i];
            list[count] = i;
            count += (x > 0.0f) & !(v[i - 1] >= x) & !(v[i + 1] > x) ? 1 : 0;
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
            list[count] = i;
            count += peak ? 1 : 0;
        }
    }
    assert(count <= capacity); // peaks lie at least h + 1 bins apart
    if (count == 0)
        return 0;

    startBins[0] = 0;
    endBins[count - 1] = bins - 1;
    for (int j = 0; j + 1 < count; ++j)
    {
        const int lower = peakBinList[j];
        const int upper = peakBinList[j + 1];
        // With infinities or NaN between the peaks no value may be below the start; the split then
        // stays just under the upper peak, which keeps the regions contiguous.
        float smallest = 3.4028235e38f;
        int split = upper - 1;
        for (int b = lower; b <= upper; ++b)
        {
            if (m[b] < smallest)
            {
                smallest = m[b];
                split = b;
            }
        }
        if (split > upper - 1)
            split = upper - 1;
        endBins[j] = split;
        startBins[j + 1] = split + 1;
    }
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
