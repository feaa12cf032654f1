#include "dsp/engine/PhaseLock.h"

#include "dsp/engine/ComplexVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// std::hypot of two finite floats without the library call. Their squares are exact in double, and
// the library (glibc's hypotf) rounds the double sum's square root to float just so: the same bits
// for every finite pair (none differed among 2e8 random pairs).
float finiteHypot(float x, float y) noexcept
{
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

// e^(i arg z); a zero takes the angle atan2 gives it (0 or pi by the sign of its real part).
Phasor unitPhasor(float x, float y) noexcept
{
    const float m = magnitudeOf(x, y);
    if (m > 0.0f)
        return {x / m, y / m};
    return {std::copysign(1.0f, x), 0.0f};
}

// Rotating by the unit phasor of s_c conj(s_0) keeps the phase difference between a channel and
// channel 0 without computing either angle: e keeps its magnitude and takes the locked phase
// plus that difference.
void lockBin(float* e, const float* sc, const float* s0, Phasor locked) noexcept
{
    const Phasor u = unitPhasor(sc[0], sc[1]);
    const Phasor v = unitPhasor(s0[0], s0[1]);
    const float dRe = u.re * v.re + u.im * v.im;
    const float dIm = u.im * v.re - u.re * v.im;
    const float m = magnitudeOf(e[0], e[1]);
    e[0] = m * (locked.re * dRe - locked.im * dIm);
    e[1] = m * (locked.im * dRe + locked.re * dIm);
}

// lockBin over count bins into locked[0 .. 2 count), without its branches: magnitudeOf as for
// finite values, unitPhasor always dividing. Where every value is finite and no source is 0 that is
// the same arithmetic; otherwise the result is not finite: a zero or non-finite source gives a NaN
// phasor, a non-finite e an infinite or NaN magnitude. The loop vectorises (this file is built
// without errno for sqrt). True when every result is finite: then they are lockBin's.
bool lockRun(float* lockedOut, const float* e, const float* sc, const float* s0, int count, Phasor locked) noexcept
{
    for (int j = 0; j < 2 * count; j += 2)
    {
        const float mc = finiteHypot(sc[j], sc[j + 1]);
        const float m0 = finiteHypot(s0[j], s0[j + 1]);
        const float uRe = sc[j] / mc;
        const float uIm = sc[j + 1] / mc;
        const float vRe = s0[j] / m0;
        const float vIm = s0[j + 1] / m0;
        const float dRe = uRe * vRe + uIm * vIm;
        const float dIm = uIm * vRe - uRe * vIm;
        const float m = finiteHypot(e[j], e[j + 1]);
        lockedOut[j] = m * (locked.re * dRe - locked.im * dIm);
        lockedOut[j + 1] = m * (locked.im * dRe + locked.re * dIm);
    }
    // An all-ones exponent marks infinities and NaN.
    std::uint32_t exponents = 0;
    for (int i = 0; i < 2 * count; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, lockedOut + i, sizeof bits);
        exponents |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    }
    return exponents == 0;
}
} // namespace

// Infinities and NaN go to the library.
float magnitudeOf(float x, float y) noexcept
{
    if (!(std::isfinite(x) && std::isfinite(y)))
        return std::hypot(x, y);
    return finiteHypot(x, y);
}

void PhaseLock::init(int channelsIn, int binsIn)
{
    lockScratch.allocate(2 * binsIn);
    channels = channelsIn;
    bins = binsIn;
}

void PhaseLock::lockOtherChannels(ComplexVector* shifted, const ComplexVector* src, int a, int b, int offset,
                                  Phasor locked) noexcept
{
    // Bins whose source q = j - offset lies in the spectrum need no clamp.
    const int innerFirst = std::clamp(offset, a, b + 1);
    const int innerLast = std::max(std::min(b, bins - 1 + offset), innerFirst - 1);
    const float* s0 = src[0].getRe();
    for (int c = 1; c < channels; ++c)
    {
        const float* sc = src[c].getRe();
        float* e = shifted[c].getRe();
        const auto lockClamped = [&](int from, int to)
        {
            for (int j = from; j <= to; ++j)
            {
                const int q = std::clamp(j - offset, 0, bins - 1);
                lockBin(e + 2 * j, sc + 2 * q, s0 + 2 * q, locked);
            }
        };
        lockClamped(a, innerFirst - 1);
        const int count = innerLast - innerFirst + 1;
        const int q0 = innerFirst - offset;
        float* const run = lockScratch.getData();
        if (count > 0 && lockRun(run, e + 2 * innerFirst, sc + 2 * q0, s0 + 2 * q0, count, locked))
            std::copy_n(run, 2 * count, e + 2 * innerFirst);
        else
            lockClamped(innerFirst, innerLast);
        lockClamped(innerLast + 1, b);
    }
}
