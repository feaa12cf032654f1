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

// Pass 2 (radix 4, blocks of 4 to blocks of 16) turns pass 1's groups of four into groups of
// eight consecutive values. A run of pass 2 takes four blocks: those of butterflies j0 + u and
// j0 + u + n/8 of one step of pass 1 (exponents 0 and 2) and those of j1 + u and j1 + u + n/8 of
// the next step (exponents 1 and 3). Pass 1 computes them with the blocks of exponents 0 and 1 in
// one vector and those of 2 and 3 in another, so the butterfly's sums and differences need no
// regrouping; only its outputs are regrouped, 0, 1 and 2, 3 into the two new groups. Every run
// turns by the same twiddles.
struct WidenTwiddles
{
    __m256 c01, t01, c23, t23;
};

WidenTwiddles widenTwiddles(const float* twiddles)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps();
    // Twiddles of exponents q = 1, 2, 3 for k = 0 .. 3: cosines at 8 (q - 1), negated sines 4 later.
    return {_mm256_insertf128_ps(one, _mm_load_ps(twiddles), 1), _mm256_insertf128_ps(zero, _mm_load_ps(twiddles + 4), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(twiddles + 8)), _mm_load_ps(twiddles + 16), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(twiddles + 12)), _mm_load_ps(twiddles + 20), 1)};
}

// One run: its blocks [exponent 0 | exponent 1] and [exponent 2 | exponent 3] as pass 1 left them,
// its result stored at p.
template <int S>
void widenRun(float* p, Cx low, Cx high, const WidenTwiddles& w)
{
    const Cx g01 = twiddle<S>(low, w.c01, w.t01);
    const Cx g23 = twiddle<S>(high, w.c23, w.t23);
    const Cx s = add(g01, g23); // [b0 + b2 | b1 + b3]
    const Cx d = sub(g01, g23); // [b0 - b2 | b1 - b3]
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
// bit-reversal table, t even) make, for each output u, the four blocks of one run of pass 2,
// which is finished before it is stored. Saves pass 2 its trip through memory.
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
        const auto nextStep = 2 * (static_cast<std::ptrdiff_t>(j1) - static_cast<std::ptrdiff_t>(j0));
        Cx low[4];
        Cx high[4];
        firstPassButterflies<S, Windowed>(src, window, n, j0, nextStep, low);
        firstPassButterflies<S, Windowed>(src, window, n, j0 + n / 8, nextStep, high);
        for (std::size_t u = 0; u < 4; ++u)
            widenRun<S>(area + firstPassPlace(bitReverse, j0, u), low[u], high[u], w);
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
