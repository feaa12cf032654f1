/*
 * Brings one frame to the sizes that an FFT size and channel count imply and clears its contents,
 * allocating only where a size changed.
 */
#include "dsp/engine/AnalysisFrame.h"

namespace
{
// Allocates only when the size differs; a vector already of size n is refilled with 0 in place and
// keeps its storage.
template <typename V>
void sizeZeroed(V& v, int n)
{
    if (v.getSize() != n)
        v.allocate(n);
    else
        v.fill(0);
}
} // namespace

bool AnalysisFrame::init(int fftSize, int peakCapacityIn, int channelsIn)
{
    if (fftSize < 2 || peakCapacityIn < 0 || channelsIn < 1)
        return false;
    const int bins = fftSize / 2 + 1;
    // Cleared first, so a std::bad_alloc thrown by any allocation below leaves the frame marked
    // not initialised.
    initialised = false;

    if (spectra == nullptr || channelsIn != channels)
    {
        spectra.reset();
        // Kept at 0 until the new array exists, so a throw leaves channels matching the empty
        // spectra.
        channels = 0;
        spectra.reset(new ComplexVector[channelsIn]);
        channels = channelsIn;
    }
    for (int c = 0; c < channels; ++c)
    {
        if (spectra[c].getSize() != bins)
            spectra[c].resize(bins);
        else
            spectra[c].zero();
    }

    sizeZeroed(magnitude, bins);
    sizeZeroed(frequency, bins);
    if (binStates.getSize() != bins)
        binStates.allocate(bins);
    binStates.fill(peakStateSteady);

    peakCapacity = peakCapacityIn;
    peaks.reserve(static_cast<std::size_t>(peakCapacity));
    peaks.clear();
    index = 0;
    synthIndex = 0;
    initialised = true;
    return true;
}
