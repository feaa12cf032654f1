// Magnitudes with floating-point results, written once for the builds their list entries
// name; SSE2 operations only. Included inside a build's anonymous namespace after VariantLanes.h,
// with MELVORA_VARIANT_BUILD defined (it names the build's block routines). Which loop takes an element
// never changes its value: the head, the blocks and the tails all run the same lane-wise steps.

#include "dsp/primitives/variants/vector/BuildName.h"
#include "dsp/primitives/variants/vector/PartialVectors.h"

// One Newton step on the reciprocal-square-root estimate, in exactly this order of float steps.
__m128 refinedRoot(__m128 s)
{
    const __m128 r = _mm_rsqrt_ps(s);
    const __m128 t = _mm_mul_ps(s, r);
    const __m128 u = _mm_mul_ps(r, t);
    const __m128 v = _mm_sub_ps(_mm_set1_ps(3.0f), u);
    const __m128 w = _mm_mul_ps(v, _mm_set1_ps(0.5f));
    return _mm_mul_ps(w, t);
}

// Sums the estimate cannot serve: below the smallest normal float (the exact root instead) and
// infinite (its estimate is 0, which would make NaN; +inf instead). A NaN sum stays NaN either way.
__m128 beyondTheEstimate(__m128 s)
{
    return _mm_or_ps(_mm_cmplt_ps(s, _mm_set1_ps(0x1p-126f)), _mm_cmpeq_ps(s, _mm_set1_ps(__builtin_inff())));
}

__m128 withExactLanes(__m128 s, __m128 estimated)
{
    const __m128 tiny = _mm_cmplt_ps(s, _mm_set1_ps(0x1p-126f));
    const __m128 infinite = _mm_cmpeq_ps(s, _mm_set1_ps(__builtin_inff()));
    return select(infinite, s, select(tiny, _mm_sqrt_ps(s), estimated));
}

__m128 rootsOfFour(__m128 s)
{
    const __m128 estimated = refinedRoot(s);
    return _mm_movemask_ps(beyondTheEstimate(s)) == 0 ? estimated : withExactLanes(s, estimated);
}

// One test for the whole block: without such sums every lane keeps the estimate, unselected.
void rootsOfEight(__m128& low, __m128& high)
{
    const __m128 sLow = low, sHigh = high;
    low = refinedRoot(sLow);
    high = refinedRoot(sHigh);
    if (_mm_movemask_ps(_mm_or_ps(beyondTheEstimate(sLow), beyondTheEstimate(sHigh))) != 0)
    {
        low = withExactLanes(sLow, low);
        high = withExactLanes(sHigh, high);
    }
}

__m128 sumOfSquaresF32(__m128 re, __m128 im)
{
    return _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
}

// Four interleaved 16-bit pairs: the sums are exact in 32 bits except (-32768, -32768), which
// wraps to -2^31 and whose float's sign is dropped to give 2^31.
__m128 sumOfSquaresCI16(__m128i pairs)
{
    return clearSign(_mm_cvtepi32_ps(_mm_madd_epi16(pairs, pairs)));
}

__m128d exactRoot(__m128d re, __m128d im)
{
    return _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)));
}

// Single elements until the destination is 16-byte aligned; one that is not even 4-byte aligned
// never gets there, so its head stops within 4 bytes past a boundary and unaligned stores go on.
template <class One>
std::int32_t headToSixteen(const float* dst, std::int32_t n, One one)
{
    std::int32_t i = 0;
    for (; i < n && addressValue(dst + i) % 16 >= 4; ++i)
        one(i);
    return i;
}

// ---- F32 split ----

// count = 8, 4, 2 or 1 elements at any alignment: the unaligned loops, the head and the tails.
void MELVORA_IN_BUILD(magnitudeBlock8_F32_Split)(const float* re, const float* im, float* dst, std::int32_t count)
{
    if (count == 8)
    {
        __m128 low = sumOfSquaresF32(_mm_loadu_ps(re), _mm_loadu_ps(im));
        __m128 high = sumOfSquaresF32(_mm_loadu_ps(re + 4), _mm_loadu_ps(im + 4));
        rootsOfEight(low, high);
        _mm_storeu_ps(dst, low);
        _mm_storeu_ps(dst + 4, high);
        return;
    }
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
    const __m128 s =
        sumOfSquaresF32(_mm_castsi128_ps(loadLowBytes(re, bytes)), _mm_castsi128_ps(loadLowBytes(im, bytes)));
    storeLowBytes(dst, _mm_castps_si128(rootsOfFour(s)), bytes);
}

void magnitudeSplitF32(const float* re, const float* im, float* dst, std::int32_t n)
{
    const auto block = MELVORA_IN_BUILD(magnitudeBlock8_F32_Split);
    std::int32_t i = headToSixteen(dst, n, [&](std::int32_t k) { block(re + k, im + k, dst + k, 1); });
    if ((addressValue(dst + i) | addressValue(re + i) | addressValue(im + i)) % 16 == 0)
        for (; n - i >= 8; i += 8)
        {
            __m128 low = sumOfSquaresF32(_mm_load_ps(re + i), _mm_load_ps(im + i));
            __m128 high = sumOfSquaresF32(_mm_load_ps(re + i + 4), _mm_load_ps(im + i + 4));
            rootsOfEight(low, high);
            _mm_store_ps(dst + i, low);
            _mm_store_ps(dst + i + 4, high);
        }
    else
        for (; n - i >= 8; i += 8)
            block(re + i, im + i, dst + i, 8);
    for (std::int32_t tail = 4; tail >= 1; tail /= 2)
        if (n - i >= tail)
        {
            block(re + i, im + i, dst + i, tail);
            i += tail;
        }
}

// ---- CI16 to F32 ----

// count = 4, 2 or 1 pairs: the head and the tails.
void int16MagnitudesUpToFour(const std::int16_t* src, float* dst, std::int32_t count)
{
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
    storeLowBytes(dst, _mm_castps_si128(rootsOfFour(sumOfSquaresCI16(loadLowBytes(src, bytes)))), bytes);
}

template <bool srcAligned, bool dstAligned>
std::int32_t int16MagnitudeBlocks(const std::int16_t* src, float* dst, std::int32_t n)
{
    std::int32_t i = 0;
    for (; n - i >= 8; i += 8)
    {
        const auto* pairs = reinterpret_cast<const __m128i*>(src + 2 * i);
        __m128 low = sumOfSquaresCI16(srcAligned ? _mm_load_si128(pairs) : _mm_loadu_si128(pairs));
        __m128 high = sumOfSquaresCI16(srcAligned ? _mm_load_si128(pairs + 1) : _mm_loadu_si128(pairs + 1));
        rootsOfEight(low, high);
        if constexpr (dstAligned)
        {
            _mm_store_ps(dst + i, low);
            _mm_store_ps(dst + i + 4, high);
        }
        else
        {
            _mm_storeu_ps(dst + i, low);
            _mm_storeu_ps(dst + i + 4, high);
        }
    }
    return i;
}

void magnitudeCI16toF32(const std::int16_t* src, float* dst, std::int32_t n)
{
    std::int32_t i = headToSixteen(dst, n, [&](std::int32_t k) { int16MagnitudesUpToFour(src + 2 * k, dst + k, 1); });
    const bool srcAligned = addressValue(src + 2 * i) % 16 == 0, dstAligned = addressValue(dst + i) % 16 == 0;
    if (srcAligned)
        i += dstAligned ? int16MagnitudeBlocks<true, true>(src + 2 * i, dst + i, n - i)
                        : int16MagnitudeBlocks<true, false>(src + 2 * i, dst + i, n - i);
    else
        i += dstAligned ? int16MagnitudeBlocks<false, true>(src + 2 * i, dst + i, n - i)
                        : int16MagnitudeBlocks<false, false>(src + 2 * i, dst + i, n - i);
    for (std::int32_t tail = 4; tail >= 1; tail /= 2)
        if (n - i >= tail)
        {
            int16MagnitudesUpToFour(src + 2 * i, dst + i, tail);
            i += tail;
        }
}

// ---- CF64 and F64 split ----

void magnitudeCF64(const double* src, double* dst, std::int32_t n)
{
    if (n < 1)
        return;
    const auto one = [&](std::int32_t k)
    { _mm_store_sd(dst + k, exactRoot(_mm_load_sd(src + 2 * k), _mm_load_sd(src + 2 * k + 1))); };
    std::int32_t i = 0;
    if (addressValue(dst) % 16 == 8)
        one(i++);
    const bool dstAligned = addressValue(dst + i) % 16 == 0;
    for (; n - i >= 2; i += 2)
    {
        const __m128d first = _mm_loadu_pd(src + 2 * i);
        const __m128d second = _mm_loadu_pd(src + 2 * i + 2);
        const __m128d roots = exactRoot(_mm_unpacklo_pd(first, second), _mm_unpackhi_pd(first, second));
        if (dstAligned)
            _mm_store_pd(dst + i, roots);
        else
            _mm_storeu_pd(dst + i, roots);
    }
    if (i < n)
        one(i);
}

// The sum is symmetric, so the arrays may change roles: the first one is the one the head aligns.
void magnitudeSplitF64(const double* re, const double* im, double* dst, std::int32_t n)
{
    if (n < 1)
        return;
    if (addressValue(re) % 8 != 0)
    {
        const double* first = im;
        im = re;
        re = first;
    }
    const auto one = [&](std::int32_t k)
    { _mm_store_sd(dst + k, exactRoot(_mm_load_sd(re + k), _mm_load_sd(im + k))); };
    std::int32_t i = 0;
    if (addressValue(re) % 16 == 8)
        one(i++);
    const bool firstAligned = addressValue(re + i) % 16 == 0;
    for (; n - i >= 2; i += 2)
        _mm_storeu_pd(dst + i,
                      exactRoot(firstAligned ? _mm_load_pd(re + i) : _mm_loadu_pd(re + i), _mm_loadu_pd(im + i)));
    if (i < n)
        one(i);
}
