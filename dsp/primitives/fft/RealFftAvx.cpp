// The AVX build of the real FFT, compiled with -mavx alone (no AVX2, no fused multiply-add). Every
// kernel and helper lives in an anonymous namespace, so the linker can never hand this build's code
// to another one.

#include "dsp/primitives/fft/RealFftShared.h"
#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/CacheSize.h"
#include "dsp/vector/CpuIdentification.h"

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace avxFft
{
namespace
{
#include "dsp/primitives/fft/FftAvxLanes.h"
using L = FftAvxLanes;

struct B
{
    static constexpr PlanRule plan = PlanRule::avx;
    static constexpr int firstOrder = 8;
    static constexpr int lastOrder = 19;
    static constexpr int twoLevelOrder = 19; // the first order with two-level spectrum tables
    static constexpr std::size_t areaAlignment = 32;
    static constexpr bool widensGroups = true;
    static constexpr bool blockedSpectrumTables = false;
    static int mulConst(float c, float* p, int n) { return vecMulConst_AVX(c, p, n); }
};

#include "dsp/primitives/fft/RealFftPasses.h"

// Pass 2 (radix 4, blocks of 4 to blocks of 16) turns pass 1's groups of eight, which hold two
// blocks each, into groups of eight consecutive values. A run of four blocks is two groups:
// [block 0 | block 1] and [block 2 | block 3], whose blocks carry the exponents 0, 2 and 1, 3.
// The 128-bit halves are regrouped so that the butterfly's outputs 0, 1 and 2, 3 come out as the
// two new groups. Every run turns by the same twiddles.
struct WidenTwiddles
{
    __m256 c0, t0, c1, t1;
};

WidenTwiddles widenTwiddles(const float* twiddles)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps();
    // Twiddles of exponents q = 1, 2, 3 for k = 0 .. 3: cosines at 8 (q - 1), negated sines 4 later.
    return {_mm256_insertf128_ps(one, _mm_load_ps(twiddles + 8), 1), _mm256_insertf128_ps(zero, _mm_load_ps(twiddles + 12), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(twiddles)), _mm_load_ps(twiddles + 16), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(twiddles + 4)), _mm_load_ps(twiddles + 20), 1)};
}

// One run: its two groups as pass 1 left them, its result stored at p.
template <int S>
void widenRun(float* p, Cx first, Cx second, const WidenTwiddles& w)
{
    const Cx g0 = twiddle<S>(first, w.c0, w.t0);
    const Cx g1 = twiddle<S>(second, w.c1, w.t1);
    const Cx low = {_mm256_permute2f128_ps(g0.re, g1.re, 0x20), _mm256_permute2f128_ps(g0.im, g1.im, 0x20)};
    const Cx high = {_mm256_permute2f128_ps(g0.re, g1.re, 0x31), _mm256_permute2f128_ps(g0.im, g1.im, 0x31)};
    const Cx s = add(low, high); // [b0 + b2 | b1 + b3]
    const Cx d = sub(low, high); // [b0 - b2 | b1 - b3]
    const Cx a = {_mm256_permute2f128_ps(s.re, d.re, 0x20), _mm256_permute2f128_ps(s.im, d.im, 0x20)};
    const Cx b = {_mm256_permute2f128_ps(s.re, d.re, 0x31), _mm256_permute2f128_ps(s.im, d.im, 0x31)};
    // The high half (b1 - b3) turned by S i.
    Cx turned;
    if constexpr (S < 0)
        turned = {_mm256_blend_ps(b.re, b.im, 0xF0), _mm256_blend_ps(b.im, L::negate(b.re), 0xF0)};
    else
        turned = {_mm256_blend_ps(b.re, L::negate(b.im), 0xF0), _mm256_blend_ps(b.im, b.re, 0xF0)};
    storeGroup(p, add(a, turned));
    storeGroup(p + 16, sub(a, turned));
}

// Passes 1 and 2 in one sweep: two consecutive steps of pass 1 (entries 8t and 8t + 8 of the
// bit-reversal table, t even) make, for each output u, the two groups of one run of pass 2, which
// is finished before it is stored. Saves pass 2 its trip through memory.
static_assert(B::firstOrder >= 8, "pass 1 takes an even number of steps: n / 32 for n >= 128 complex values");
template <int S, bool Windowed>
void firstTwoPasses(const float* src, const float* window, float* area, std::size_t n, const std::int32_t* bitReverse,
                    const float* twiddles)
{
    const WidenTwiddles w = widenTwiddles(twiddles);
    for (std::size_t t = 0; t < n / 32; t += 2)
    {
        const std::size_t j0 = 2 * static_cast<std::size_t>(bitReverse[8 * t]);
        const std::size_t j1 = 2 * static_cast<std::size_t>(bitReverse[8 * t + 8]);
        Cx first[4];
        Cx second[4];
        firstPassButterflies<S, Windowed>(src, window, n, j0, first);
        firstPassButterflies<S, Windowed>(src, window, n, j1, second);
        for (std::size_t u = 0; u < 4; ++u)
            widenRun<S>(area + firstPassPlace(bitReverse, j0, u), first[u], second[u], w);
    }
}

#include "dsp/primitives/fft/RealFftCore.h"
#include "dsp/primitives/fft/RealFftTables.h"
#include "dsp/primitives/fft/RealFftSpectrum.h"
#include "dsp/primitives/vector/ZeroBytesAvx.h"
#include "dsp/primitives/fft/RealFftEntries.h"
} // namespace
} // namespace avxFft

int fftRealGetSize_AVX(int order, int mode, int hint, int* recordBytes, int* initBytes, int* workBytes)
{
    return avxFft::getSizeEntry(order, mode, hint, recordBytes, initBytes, workBytes);
}

int fftRealInit_AVX(RealFftSpec** record, int order, int mode, int hint, void* recordBlock, void* initBuffer)
{
    return avxFft::initEntry(record, order, mode, hint, recordBlock, initBuffer);
}

int fftRealForward_AVX(const float* src, float* dst, const RealFftSpec* record, void* workBuffer)
{
    return avxFft::forwardEntry(src, nullptr, dst, record, workBuffer);
}

int fftRealForwardWindowed_AVX(const float* src, const float* window, float* dst, const RealFftSpec* record, void* workBuffer)
{
    return avxFft::forwardEntry(src, window, dst, record, workBuffer);
}

int fftRealInverse_AVX(const float* src, float* dst, const RealFftSpec* record, void* workBuffer)
{
    return avxFft::inverseEntry(src, dst, record, workBuffer);
}

const RealFftBuild realFftAvx = {
    "AVX", fftRealGetSize_AVX, fftRealInit_AVX, fftRealForward_AVX, fftRealForwardWindowed_AVX, fftRealInverse_AVX, avxFft::B::firstOrder, avxFft::B::lastOrder,
};
