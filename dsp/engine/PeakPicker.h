#pragma once

// PeakPicker: the local maxima of a magnitude spectrum of N/2 + 1 bins, and a split of all bins
// into contiguous regions, one per peak.
//
// A bin i (halfWidth <= i < bins - halfWidth) is a peak when it holds the first largest value of
// m[i - halfWidth .. i + halfWidth] and that value is above 0, so of equal neighbouring maxima the
// lowest bin wins and a flat zero spectrum has none; bins 0 and N/2 are never peaks. Neighbouring
// regions meet at the lowest bin of the smallest value between their peaks, which goes to the lower
// peak; the first region starts at bin 0 and the last ends at bin N/2. A split never reaches the
// upper peak, so every region holds its own peak even when the spectrum carries infinities or NaN.
//
// Allocation: init allocates (std::bad_alloc); pick and the views allocate nothing and never throw.
// A view holds the peaks found before it was taken and stays readable until the next init.
// Thread: one at a time.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/containers/Vector.h"

class PeakPicker
{
public:
    // Sizes the picker for an N-point spectrum: room for N / (2 halfWidth + 2) peaks, as many as
    // any spectrum can hold (peaks lie at least halfWidth + 1 bins apart). False, with nothing
    // changed, unless 1 <= halfWidth and 2 halfWidth + 2 <= N.
    bool init(int halfWidth, int fftSize);

    // Peaks of m[0 .. N/2], ascending; m holds at least N/2 + 1 values (a shorter one gives none).
    int pick(const Vector<float>& magnitude) noexcept;

    int getCount() const noexcept { return count; }
    int getCapacity() const noexcept { return capacity; }
    // The first getCount() entries: region start, peak bin and region end of each peak.
    Vector<int>::Section starts() noexcept { return startBins.section(0, count); }
    Vector<int>::Section peakBins() noexcept { return peakBinList.section(0, count); }
    Vector<int>::Section ends() noexcept { return endBins.section(1, count); }

    // Replaces frame.peaks with the peaks of the last pick on frame.magnitude: each with its region
    // and its bin's frequency and magnitude, ascending in frequency (NaN last). Allocates nothing
    // when frame.peaks has room for getCount() peaks.
    void fillPeaks(AnalysisFrame& frame);

private:
    // Both fill the peak bins and the regions between neighbouring peaks and return the count.
    // pickPlain needs a width of one and returns -1, having found nothing, when a value is
    // negative, NaN or not below FLT_MAX; pickAny takes any spectrum.
    int pickPlain(const float* magnitude) noexcept;
    int pickAny(const float* magnitude) noexcept;

    int halfWidth = 1;
    int bins = 0;
    int capacity = 0;
    int count = 0;
    Vector<int> startBins;
    Vector<int> peakBinList;
    Vector<int> endBins;  // from entry 1; entry 0 is room for pickPlain's lists
    Vector<int> binKinds; // pickPlain's per bin: 1 peak, 2 candidate split
    struct PeakOrder
    {
        float frequency;
        int peak; // index into the lists above
    };
    Vector<PeakOrder> orderScratch; // fillPeaks' sort
};
