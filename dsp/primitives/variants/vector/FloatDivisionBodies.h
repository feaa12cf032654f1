// Element-wise division dst[i] = dividends[i] / divisors[i] of doubles, complex floats and complex
// doubles, reporting zero divisors. Written once for the builds their list entries name: SSE2 operations
// only. Included inside a build's anonymous namespace after VariantLanes.h.

template <bool aligned>
__m128d loadPacked(const double* p)
{
    if constexpr (aligned)
        return _mm_load_pd(p);
    return _mm_loadu_pd(p);
}

template <bool aligned>
__m128 loadPacked(const float* p)
{
    if constexpr (aligned)
        return _mm_load_ps(p);
    return _mm_loadu_ps(p);
}

template <bool aligned>
void storePacked(double* p, __m128d v)
{
    if constexpr (aligned)
        _mm_store_pd(p, v);
    else
        _mm_storeu_pd(p, v);
}

template <bool aligned>
void storePacked(float* p, __m128 v)
{
    if constexpr (aligned)
        _mm_store_ps(p, v);
    else
        _mm_storeu_ps(p, v);
}

// ---- F64 ----

// Head and tail elements.
double divideOneF64(double divisor, double dividend, std::int32_t& indication)
{
    if (divisor != 0.0)
        return dividend / divisor;
    indication |= 1;
    if (dividend == 0.0 || dividend != dividend)
        return __builtin_nan("");
    return __builtin_copysign(__builtin_inf(), dividend);
}

// IEEE quotients of a lane pair; a zero divisor's quotient takes the dividend's sign (so x / -0 is
// an infinity of x's sign and 0 / 0 a NaN of the dividend's sign) and sets its lane bit.
__m128d divideExactPairF64(__m128d divisor, __m128d dividend, std::int32_t& indication)
{
    const __m128d quotient = _mm_div_pd(dividend, divisor);
    const __m128d zero = _mm_cmpeq_pd(divisor, _mm_setzero_pd());
    indication |= _mm_movemask_pd(zero);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d dividendSign = _mm_or_pd(_mm_andnot_pd(sign, quotient), _mm_and_pd(sign, dividend));
    return select(zero, dividendSign, quotient);
}

// Within 2^+-255 every divisor keeps each product, the product's reciprocal and each partial
// reciprocal of the shared-reciprocal method normal and finite, even with flush-to-zero on.
bool shareableDivisors(__m128d a, __m128d b, __m128d c, __m128d d)
{
    const __m128d sign = _mm_set1_pd(-0.0), low = _mm_set1_pd(0x1p-255), high = _mm_set1_pd(0x1p255);
    const auto inRange = [&](__m128d x)
    {
        const __m128d magnitude = _mm_andnot_pd(sign, x);
        return _mm_and_pd(_mm_cmpge_pd(magnitude, low), _mm_cmple_pd(magnitude, high));
    };
    return _mm_movemask_pd(_mm_and_pd(_mm_and_pd(inRange(a), inRange(b)), _mm_and_pd(inRange(c), inRange(d)))) == 3;
}

// The product reciprocal's error reaches the last two bits; adding 2 and clearing them rounds the
// quotient's pattern to a multiple of 4.
__m128d roundLowBitsF64(__m128d q)
{
    const __m128i pattern = _mm_add_epi64(_mm_castpd_si128(q), _mm_set1_epi64x(2));
    return _mm_castsi128_pd(_mm_andnot_si128(_mm_set1_epi64x(3), pattern));
}

// Eight quotients at a 16-byte aligned destination. Lane pairs A, B, C, D of divisors share one
// division: with P = (A C)(B D) and R = 1 / P, 1/A = C (B D R), 1/C = A (B D R), 1/B = D (A C R) and
// 1/D = B (A C R).
template <bool sourcesAligned>
void divideBlock8F64(const double* divisors, const double* dividends, double* dst, std::int32_t& indication)
{
    const __m128d a = loadPacked<sourcesAligned>(divisors), b = loadPacked<sourcesAligned>(divisors + 2);
    const __m128d c = loadPacked<sourcesAligned>(divisors + 4), d = loadPacked<sourcesAligned>(divisors + 6);
    const __m128d xa = loadPacked<sourcesAligned>(dividends), xb = loadPacked<sourcesAligned>(dividends + 2);
    const __m128d xc = loadPacked<sourcesAligned>(dividends + 4), xd = loadPacked<sourcesAligned>(dividends + 6);
    if (!shareableDivisors(a, b, c, d))
    {
        _mm_store_pd(dst, divideExactPairF64(a, xa, indication));
        _mm_store_pd(dst + 2, divideExactPairF64(b, xb, indication));
        _mm_store_pd(dst + 4, divideExactPairF64(c, xc, indication));
        _mm_store_pd(dst + 6, divideExactPairF64(d, xd, indication));
        return;
    }
    const __m128d ac = _mm_mul_pd(a, c), bd = _mm_mul_pd(b, d);
    const __m128d r = _mm_div_pd(_mm_set1_pd(1.0), _mm_mul_pd(ac, bd));
    const __m128d bdr = _mm_mul_pd(bd, r), acr = _mm_mul_pd(ac, r);
    _mm_store_pd(dst, roundLowBitsF64(_mm_mul_pd(xa, _mm_mul_pd(c, bdr))));
    _mm_store_pd(dst + 2, roundLowBitsF64(_mm_mul_pd(xb, _mm_mul_pd(d, acr))));
    _mm_store_pd(dst + 4, roundLowBitsF64(_mm_mul_pd(xc, _mm_mul_pd(a, bdr))));
    _mm_store_pd(dst + 6, roundLowBitsF64(_mm_mul_pd(xd, _mm_mul_pd(b, acr))));
}

std::int32_t divideF64(const double* divisors, const double* dividends, double* dst, std::int32_t count)
{
    std::int32_t indication = 0;
    const std::int64_t n = count;
    std::int64_t i = 0;
    if ((reinterpret_cast<std::uintptr_t>(dst) & 8u) != 0)
    {
        dst[0] = divideOneF64(divisors[0], dividends[0], indication);
        i = 1;
    }
    if (alignedTo<16>(divisors + i) && alignedTo<16>(dividends + i))
        for (; n - i >= 8; i += 8)
            divideBlock8F64<true>(divisors + i, dividends + i, dst + i, indication);
    else
        for (; n - i >= 8; i += 8)
            divideBlock8F64<false>(divisors + i, dividends + i, dst + i, indication);
    for (; i < n; ++i)
        dst[i] = divideOneF64(divisors[i], dividends[i], indication);
    return indication;
}

// ---- CF64 ----

// 1 / den0 and 1 / den1 from one division of den0 den1 where both lie within 2^+-510 (so that the
// product and its reciprocal stay normal and finite), else one division each; a zero den gives
// the default NaN and sets its lane bit.
__m128d reciprocalPairCF64(__m128d den, std::int32_t& indication)
{
    const __m128d swapped = _mm_shuffle_pd(den, den, 1);
    const __m128d inRange =
        _mm_and_pd(_mm_cmpge_pd(den, _mm_set1_pd(0x1p-510)), _mm_cmple_pd(den, _mm_set1_pd(0x1p510)));
    if (_mm_movemask_pd(inRange) == 3)
        return _mm_mul_pd(swapped, _mm_div_pd(_mm_set1_pd(1.0), _mm_mul_pd(den, swapped)));
    const __m128d zero = _mm_cmpeq_pd(den, _mm_setzero_pd());
    indication |= _mm_movemask_pd(zero);
    return select(zero, _mm_set1_pd(__builtin_nan("")), _mm_div_pd(_mm_set1_pd(1.0), den));
}

template <bool dstAligned, bool sourcesAligned>
void dividePairsCF64(const double* divisors, const double* dividends, double* dst, std::int64_t pairs,
                     std::int32_t& indication)
{
    for (std::int64_t k = 0; k < pairs; ++k, divisors += 4, dividends += 4, dst += 4)
    {
        const __m128d b0 = loadPacked<sourcesAligned>(divisors), b1 = loadPacked<sourcesAligned>(divisors + 2);
        const __m128d a0 = loadPacked<sourcesAligned>(dividends), a1 = loadPacked<sourcesAligned>(dividends + 2);
        const __m128d br = _mm_unpacklo_pd(b0, b1), bi = _mm_unpackhi_pd(b0, b1);
        const __m128d ar = _mm_unpacklo_pd(a0, a1), ai = _mm_unpackhi_pd(a0, a1);
        const __m128d den = _mm_add_pd(_mm_mul_pd(br, br), _mm_mul_pd(bi, bi));
        const __m128d nre = _mm_add_pd(_mm_mul_pd(br, ar), _mm_mul_pd(ai, bi));
        const __m128d nim = _mm_sub_pd(_mm_mul_pd(br, ai), _mm_mul_pd(bi, ar));
        const __m128d inv = reciprocalPairCF64(den, indication);
        const __m128d re = _mm_mul_pd(nre, inv), im = _mm_mul_pd(nim, inv);
        storePacked<dstAligned>(dst, _mm_unpacklo_pd(re, im));
        storePacked<dstAligned>(dst + 2, _mm_unpackhi_pd(re, im));
    }
}

std::int32_t divideCF64(const double* divisors, const double* dividends, double* dst, std::int32_t count)
{
    std::int32_t indication = 0;
    const std::int64_t n = count;
    const std::int64_t pairs = n / 2;
    if (!alignedTo<16>(dst))
        dividePairsCF64<false, false>(divisors, dividends, dst, pairs, indication);
    else if (alignedTo<16>(divisors) && alignedTo<16>(dividends))
        dividePairsCF64<true, true>(divisors, dividends, dst, pairs, indication);
    else
        dividePairsCF64<true, false>(divisors, dividends, dst, pairs, indication);
    if (n % 2 == 1)
    {
        const std::int64_t last = 2 * (n - 1);
        const double br = divisors[last], bi = divisors[last + 1], ar = dividends[last], ai = dividends[last + 1];
        const double den = br * br + bi * bi;
        if (den == 0.0)
            indication |= 1;
        if (den == 0.0 || den != den)
        {
            dst[last] = __builtin_nan("");
            dst[last + 1] = __builtin_nan("");
        }
        else
        {
            const double inv = 1.0 / den;
            dst[last] = (br * ar + ai * bi) * inv;
            dst[last + 1] = (br * ai - bi * ar) * inv;
        }
    }
    return indication;
}

// ---- CF32 ----

struct ComplexGroupF32
{
    __m128 re;
    __m128 im;
};

// Four complex quotients from four divisors (b01, b23) and four dividends (a01, a23), two complex
// values per vector. 1 / den is the reciprocal estimate r refined once, (2 - den r) r. A den below
// the smallest normal float, zero included, is a zero divisor: the estimate would be infinite
// there, so the lane divides 2 instead, its inverse becomes the default NaN, and its bit (bit k for
// lane k) joins the indication.
ComplexGroupF32 divGroupKernel_CF32(__m128 b01, __m128 b23, __m128 a01, __m128 a23, std::int32_t& indication)
{
    const __m128 br = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)),
                 bi = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 ar = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0)),
                 ai = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 den = _mm_add_ps(_mm_mul_ps(br, br), _mm_mul_ps(bi, bi));
    const __m128 nre = _mm_add_ps(_mm_mul_ps(br, ar), _mm_mul_ps(ai, bi));
    const __m128 nim = _mm_sub_ps(_mm_mul_ps(br, ai), _mm_mul_ps(bi, ar));
    const __m128 zero = _mm_cmplt_ps(den, _mm_set1_ps(0x1p-126f));
    indication |= _mm_movemask_ps(zero);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 safeDen = _mm_add_ps(den, _mm_and_ps(zero, two));
    const __m128 r = _mm_rcp_ps(safeDen);
    const __m128 refined = _mm_mul_ps(_mm_sub_ps(two, _mm_mul_ps(safeDen, r)), r);
    const __m128 inv = _mm_add_ps(refined, _mm_and_ps(zero, _mm_set1_ps(__builtin_nanf(""))));
    return {_mm_mul_ps(nre, inv), _mm_mul_ps(nim, inv)};
}

// A group of fewer than four complex values fills its other lanes with (2, 2), whose den is never
// zero, and stores only its own results.
ComplexGroupF32 divideShortGroupCF32(const float* divisors, const float* dividends, std::int64_t values,
                                     std::int32_t& indication)
{
    const __m128 filler = _mm_set1_ps(2.0f);
    if (values == 1)
        return divGroupKernel_CF32(_mm_loadl_pi(filler, reinterpret_cast<const __m64*>(divisors)), filler,
                                   _mm_loadl_pi(filler, reinterpret_cast<const __m64*>(dividends)), filler, indication);
    return divGroupKernel_CF32(_mm_loadu_ps(divisors), filler, _mm_loadu_ps(dividends), filler, indication);
}

void storeShortGroupCF32(float* dst, ComplexGroupF32 q, std::int64_t values)
{
    const __m128 first = _mm_unpacklo_ps(q.re, q.im);
    if (values == 1)
        _mm_storel_pi(reinterpret_cast<__m64*>(dst), first);
    else
        _mm_storeu_ps(dst, first);
}

template <bool dstAligned, bool sourcesAligned>
void divideGroupsCF32(const float* divisors, const float* dividends, float* dst, std::int64_t groups,
                      std::int32_t& indication)
{
    for (std::int64_t k = 0; k < groups; ++k, divisors += 8, dividends += 8, dst += 8)
    {
        const ComplexGroupF32 q = divGroupKernel_CF32(
            loadPacked<sourcesAligned>(divisors), loadPacked<sourcesAligned>(divisors + 4),
            loadPacked<sourcesAligned>(dividends), loadPacked<sourcesAligned>(dividends + 4), indication);
        storePacked<dstAligned>(dst, _mm_unpacklo_ps(q.re, q.im));
        storePacked<dstAligned>(dst + 4, _mm_unpackhi_ps(q.re, q.im));
    }
}

std::int32_t divideCF32(const float* divisors, const float* dividends, float* dst, std::int32_t count)
{
    std::int32_t indication = 0;
    const std::int64_t n = count;
    std::int64_t i = 0; // complex values done
    if ((reinterpret_cast<std::uintptr_t>(dst) & 8u) != 0)
    {
        storeShortGroupCF32(dst, divideShortGroupCF32(divisors, dividends, 1, indication), 1);
        i = 1;
    }
    const std::int64_t groups = n - i >= 4 ? (n - i) / 4 : 0;
    if (!alignedTo<16>(dst + 2 * i))
        divideGroupsCF32<false, false>(divisors + 2 * i, dividends + 2 * i, dst + 2 * i, groups, indication);
    else if (alignedTo<16>(divisors + 2 * i) && alignedTo<16>(dividends + 2 * i))
        divideGroupsCF32<true, true>(divisors + 2 * i, dividends + 2 * i, dst + 2 * i, groups, indication);
    else
        divideGroupsCF32<true, false>(divisors + 2 * i, dividends + 2 * i, dst + 2 * i, groups, indication);
    i += 4 * groups;
    const auto shortGroup = [&](std::int64_t size)
    {
        storeShortGroupCF32(dst + 2 * i, divideShortGroupCF32(divisors + 2 * i, dividends + 2 * i, size, indication),
                            size);
        i += size;
    };
    if (n - i >= 2)
        shortGroup(2);
    if (n - i >= 1)
        shortGroup(1);
    return indication;
}
