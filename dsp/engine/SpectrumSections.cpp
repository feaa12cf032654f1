/*
 * Allocates one spectrum of bins bins per channel. It then copies or rotates the same bin range
 * across every channel, skipping any call whose range fails inRange.
 */
#include "dsp/engine/SpectrumSections.h"

#include "dsp/engine/ComplexVector.h"

void SpectrumSections::allocate(std::unique_ptr<ComplexVector[]>& spectra) const
{
    // reset releases any earlier array before the new one takes its place.
    spectra.reset(new ComplexVector[channels]);
    for (int c = 0; c < channels; ++c)
        spectra[c].resize(bins);
}

void SpectrumSections::copy(ComplexVector* dst, ComplexVector* src, int a, int b) const noexcept
{
    if (!inRange(a, b))
        return;
    // The section length b - a + 1 counts both ends: bins 3 to 5 make 3.
    for (int c = 0; c < channels; ++c)
        dst[c].section(a, b - a + 1).copyFrom(src[c].section(a, b - a + 1));
}

void SpectrumSections::rotate(ComplexVector* dst, int a, int b, float theta) const noexcept
{
    if (!inRange(a, b))
        return;
    for (int c = 0; c < channels; ++c)
        dst[c].section(a, b - a + 1).rotate(theta);
}
