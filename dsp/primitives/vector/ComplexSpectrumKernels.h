// The magnitude and phase kernels: plain four-lane SSE, the same code in every build, except the
// phase, which runs on the build's lanes with the same bits in every lane. Nothing goes beyond
// SSE2 where the build does not (the SSE2 build serves the complex dispatch below the SSE3 level).
// Included inside a build's anonymous namespace after the intrinsics, <cstddef>, <cstdint>,
// <cstring>, ScalarAccess.h and the build's `Lanes` and `Reg`.

#include "dsp/primitives/vector/PhaseLanes.h"

// ---- magnitude ----

// sqrt(s) = s / sqrt(s) = s * r after one Newton step on the estimate r of 1 / sqrt(s). s * r is
// formed first so that no intermediate falls below the normal range for s near the smallest normal.
__m128 newtonMagnitude(__m128 s)
{
    const __m128 r = _mm_rsqrt_ps(s);
    const __m128 sr = _mm_mul_ps(s, r);
    return _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.5f), sr), _mm_sub_ps(_mm_mul_ps(r, sr), _mm_set1_ps(3.0f)));
}

// (a0 + a1, a2 + a3, b0 + b1, b2 + b3), each sum with its even element as the first operand, as
// SSE3's horizontal add forms it: of two NaNs the first operand's payload comes out, so every build
// must keep that order. Without SSE3 the addition is written in asm, where the compiler cannot
// swap its operands as it may swap those of an add intrinsic.
__m128 pairSums(__m128 a, __m128 b)
{
#ifdef __SSE3__
    return _mm_hadd_ps(a, b);
#else
    __m128 sums = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 odds = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    __asm__("addps %1, %0" : "+x"(sums) : "x"(odds));
    return sums;
#endif
}

// The sum of squares goes through pairSums, re re its first operand, so that of two NaNs the real
// part's comes out as in the groups; a plain re * re + im * im leaves the order to the compiler.
float magnitudeOfOne(float re, float im)
{
    const __m128 parts = _mm_setr_ps(re, im, re, im);
    const __m128 squares = _mm_mul_ps(parts, parts);
    // All four lanes hold the sum, so the unused ones raise no flag of their own.
    const __m128 sv = pairSums(squares, squares);
    const float s = _mm_cvtss_f32(sv);
    return _mm_cvtss_f32(s >= floatFromBits(smallestNormalBits) ? newtonMagnitude(sv) : _mm_sqrt_ps(sv));
}

// Eight values from 16 floats; the estimate is used only when it holds for all eight sums.
void magnitudeOfEight(const float* src, __m128& low, __m128& high)
{
    const __m128 v0 = _mm_loadu_ps(src);
    const __m128 v1 = _mm_loadu_ps(src + 4);
    const __m128 v2 = _mm_loadu_ps(src + 8);
    const __m128 v3 = _mm_loadu_ps(src + 12);
    const __m128 s0 = pairSums(_mm_mul_ps(v0, v0), _mm_mul_ps(v1, v1));
    const __m128 s1 = pairSums(_mm_mul_ps(v2, v2), _mm_mul_ps(v3, v3));
    const __m128 smallestNormal = constant(smallestNormalBits);
    const int normal =
        _mm_movemask_ps(_mm_cmpgt_ps(s0, smallestNormal)) & _mm_movemask_ps(_mm_cmpgt_ps(s1, smallestNormal));
    if (normal == 0xF)
    {
        low = newtonMagnitude(s0);
        high = newtonMagnitude(s1);
    }
    else
    {
        low = _mm_sqrt_ps(s0);
        high = _mm_sqrt_ps(s1);
    }
}

// In place is safe: every group loads its 16 source floats before it stores its 8 results, and
// result k lies at or below source float 2k.
void magnitudeKernel(const float* src, float* dst, std::size_t count)
{
    // A dst that is not even 4-byte aligned never reaches 16-byte alignment: no peel, unaligned stores.
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(dst) % 16;
    const bool peelable = misalignment % 4 == 0;
    std::size_t peel = peelable ? (16 - misalignment) % 16 / 4 : 0;
    if (peel > count)
        peel = count;
    std::size_t k = 0;
    for (; k < peel; ++k)
        storeOne(dst + k, magnitudeOfOne(loadOne(src + 2 * k), loadOne(src + 2 * k + 1)));

    __m128 low, high;
    for (; k + 8 <= count; k += 8)
    {
        magnitudeOfEight(src + 2 * k, low, high);
        if (peelable)
        {
            _mm_store_ps(dst + k, low);
            _mm_store_ps(dst + k + 4, high);
        }
        else
        {
            _mm_storeu_ps(dst + k, low);
            _mm_storeu_ps(dst + k + 4, high);
        }
    }

    const std::size_t rest = count - k;
    if (rest == 0)
        return;
    // (1, 1) pads the last group: its sum 2 never pulls the group onto the exact path.
    float padded[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::memcpy(padded, src + 2 * k, 2 * rest * sizeof(float));
    magnitudeOfEight(padded, low, high);
    float results[8];
    _mm_storeu_ps(results, low);
    _mm_storeu_ps(results + 4, high);
    std::memcpy(dst + k, results, rest * sizeof(float));
}

// ---- phase ----

// Angles of one register's worth of values at src into dst; the fix-up reads the pairs kept in
// registers, so dst may equal src.
void phaseOfGroup(const float* src, float* dst)
{
    Reg x, y, theta;
    Lanes::deinterleave(src, x, y);
    const int marked = phaseOfLanes(x, y, theta);
    if (marked == 0)
        Lanes::storeUnaligned(dst, theta);
    else
        storeFixedUpLanes(x, y, theta, marked, dst);
}

void phaseKernel(const float* src, float* dst, std::size_t count)
{
    constexpr std::size_t width = Lanes::lanes;
    std::size_t k = 0;
    for (; k + width <= count; k += width)
        phaseOfGroup(src + 2 * k, dst + k);

    const std::size_t rest = count - k;
    if (rest != 0)
    {
        // (1, 1) pads the last group: it takes the estimate path and is never marked.
        float padded[2 * width];
        for (float& f : padded)
            f = 1.0f;
        std::memcpy(padded, src + 2 * k, 2 * rest * sizeof(float));
        float angles[width];
        phaseOfGroup(padded, angles);
        std::memcpy(dst + k, angles, rest * sizeof(float));
    }

    // NaN comparisons and infinity times zero in marked lanes raise these flags for results that
    // the fix-up replaces; the callers' own flags of these kinds go with them.
    const unsigned csr = _mm_getcsr();
    if ((csr & (mxcsrInvalid | mxcsrUnderflow)) != 0)
        _mm_setcsr(csr & 0xFFEEu);
}

// The checking entry of a spectrum kernel: pointers first, then the count.
template <void (*Kernel)(const float*, float*, std::size_t)>
int spectrumEntry(const float* src, float* dst, int n)
{
    if (src == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    Kernel(src, dst, static_cast<std::size_t>(n));
    return primStatus::ok;
}
