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
    peakBinList.allocate(newCapacity);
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
    for (int i = h; i < bins - h; ++i)
    {
        float best = 0.0f;
        int bestBin = -1;
        for (int j = i - h; j <= i + h; ++j)
        {
            if (m[j] > best)
            {
                best = m[j];
                bestBin = j;
            }
        }
        if (bestBin == i)
        {
            assert(count < capacity); // peaks lie at least h + 1 bins apart
            peakBinList[count++] = i;
        }
    }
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
    std::sort(frame.peaks.begin(), frame.peaks.end(),
              [](const SpectralPeak& a, const SpectralPeak& b) { return isBelow(a.frequency, b.frequency); });
}
