#include "dsp/engine/RegionShifter.h"

#include "dsp/engine/FloatBits.h"
#include "dsp/vector/ComplexDispatch.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
// Bounds for bin arithmetic on floats: far outside any spectrum, far inside int.
constexpr float farBin = 1.0e9f;
// A move within this many bins of a whole number is that whole number. A clean steady tone's
// frequency, and so its ratio, wavers by about 1e-5 bins from frame to frame; a move hovering at a
// whole number would otherwise put the region's edge bins one way in one frame and the other way
// in the next, and a move of 0 would switch an in-tune tone between its own phases (ratio 1) and
// the single locked phase of a shifted region. A move of 0 leaves the region in place, passed as
// with ratio 1. Kept this small so that a tone that only passes through its target (vibrato) is
// rarely caught on the way.
constexpr float wholeBinTolerance = 1.0f / 16384.0f;

// Whole-valued x as an int; NaN counts as far below every bin.
int toBin(float x) noexcept
{
    if (!(x > -farBin))
        return -static_cast<int>(farBin);
    return x > farBin ? static_cast<int>(farBin) : static_cast<int>(x);
}
} // namespace

void RegionShifter::init(float sampleRateIn, int fftSizeIn, int hopSizeIn, int channelsIn)
{
    const SpectrumSections sized{channelsIn, fftSizeIn / 2 + 1};
    sized.allocate(shifted);
    previousOut.resize(sized.bins);
    phaseLock.init(sized.channels, sized.bins);
    sampleRate = sampleRateIn;
    fftSize = fftSizeIn;
    hopSize = hopSizeIn;
    sections = sized;
}

float RegionShifter::binShift(const SpectralPeak& p) const noexcept
{
    const float binHz = sampleRate / static_cast<float>(fftSize);
    float centre = p.frequency / binHz;
    if (!(centre >= 0.0f))
        centre = 0.0f;
    const float d = (p.ratio - 1.0f) * centre;
    const float whole = std::round(d);
    return std::fabs(d - whole) <= wholeBinTolerance ? whole : d;
}

bool RegionShifter::staysInPlace(const SpectralPeak& p) const noexcept
{
    // Ratio 1 first: a peak at an infinite frequency would make its move NaN.
    return isOne(p.ratio) || binShift(p) == 0.0f;
}

RegionShifter::Span RegionShifter::shiftRegion(ComplexVector* src, const SpectralPeak& p) noexcept
{
    const int bins = sections.bins;
    const float d = binShift(p);
    const int s0 = std::max(p.start - 1, 0);
    const float lowEdge = static_cast<float>(s0) + d;
    const float topEdge = static_cast<float>(p.end) + d;
    const int a = std::max(toBin(std::ceil(lowEdge)), 0);
    int b = std::min(toBin(std::floor(topEdge)), bins - 1);

    if (sections.inRange(a, b))
        interpolate(src, d, a, b);

    // One more bin above when the stretched region overshoots the last whole bin by enough.
    const float width = static_cast<float>(p.end - p.start + 1);
    if (1.0f - width * (p.ratio - 1.0f) < topEdge - static_cast<float>(b) && b < bins - 1)
    {
        b += 1;
        extrapolateTop(src, p, std::ceil(lowEdge) - lowEdge, b);
    }

    if (p.state == peakStateSteady && p.stateChanged)
    {
        // A region just become steady keeps its own phases, advanced by the shift over one hop.
        const float h = static_cast<float>(hopSize);
        sections.rotate(shifted.get(), a, b, d * (twoPi / static_cast<float>(fftSize)) * h);
    }
    else if (sections.inRange(a, b))
    {
        lockPhases(src, p, a, b);
    }
    return {a, b};
}

void RegionShifter::interpolate(ComplexVector* src, float d, int a, int b) noexcept
{
    const int bins = sections.bins;
    // Bin j takes the source at j - d, between bins i = j - u and i + 1.
    const int u = toBin(std::ceil(d));
    const float w = static_cast<float>(u) - d;
    // Sources outside the spectrum count as 0; between them neither bin needs the check.
    const int first = a - u;
    const int last = b - u;
    const int innerFirst = std::min(std::max(first, 0), last + 1);
    const int innerLast = std::max(std::min(last, bins - 2), innerFirst - 1);
    for (int c = 0; c < sections.channels; ++c)
    {
        const float* s = src[c].getRe();
        float* dst = shifted[c].getRe() + 2 * u;
        const auto checked = [&](int from, int to)
        {
            for (int i = from; i <= to; ++i)
            {
                const bool here = i >= 0 && i < bins;
                const bool next = i + 1 >= 0 && i + 1 < bins;
                const float re0 = here ? s[2 * i] : 0.0f;
                const float im0 = here ? s[2 * i + 1] : 0.0f;
                const float re1 = next ? s[2 * i + 2] : 0.0f;
                const float im1 = next ? s[2 * i + 3] : 0.0f;
                dst[2 * i] = (1.0f - w) * re0 + w * re1;
                dst[2 * i + 1] = (1.0f - w) * im0 + w * im1;
            }
        };
        checked(first, innerFirst - 1);
        for (int i = 2 * innerFirst; i < 2 * (innerLast + 1); ++i)
            dst[i] = (1.0f - w) * s[i] + w * s[i + 2];
        checked(innerLast + 1, last);
    }
}

void RegionShifter::extrapolateTop(ComplexVector* src, const SpectralPeak& p, float t, int b) noexcept
{
    const int bins = sections.bins;
    const int top = std::clamp(p.end, 0, bins - 1);
    const int below = std::clamp(p.end - 1, 0, bins - 1);
    for (int c = 0; b >= 0 && c < sections.channels; ++c)
    {
        const float* s = src[c].getRe();
        const float m1 = magnitudeOf(s[2 * top], s[2 * top + 1]);
        const float phi1 = std::atan2(s[2 * top + 1], s[2 * top]);
        const float m0 = magnitudeOf(s[2 * below], s[2 * below + 1]);
        const float phi0 = std::atan2(s[2 * below + 1], s[2 * below]);
        const float m = (m1 - m0) * t + m1;
        const float phi = (phi1 - phi0) * t + phi1;
        const ComplexVector::Element e = shifted[c].element(b);
        *e.re = m * std::cos(phi);
        *e.im = m * std::sin(phi);
    }
}

void RegionShifter::lockPhases(ComplexVector* src, const SpectralPeak& p, int a, int b) noexcept
{
    const int bins = sections.bins;
    const float h = static_cast<float>(hopSize);
    const int k = std::clamp(toBin(std::round(static_cast<float>(p.bin) * p.ratio)), 0, bins - 1);
    float previousPhase = 0.0f;
    dispatchComplexPhase(previousOut.getRe() + 2 * k, &previousPhase, 1);
    const float theta = h * (p.ratio * p.frequency / sampleRate) * twoPi + previousPhase;
    const float cosTheta = std::cos(theta);
    const float sinTheta = std::sin(theta);
    shifted[0].section(a, b - a + 1).setPhase(cosTheta, sinTheta);
    phaseLock.lockOtherChannels(shifted.get(), src, a, b, k - p.bin, {cosTheta, sinTheta});
}
