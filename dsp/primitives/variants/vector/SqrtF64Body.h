// Square roots of doubles, written once for the SSE4.1 and SSE3 builds; SSE2 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h.

namespace squareRoots
{
// Exact IEEE roots of two lanes; a lane below zero sets its bit in `negatives`.
__m128d exactRootsF64(__m128d x, std::int32_t& negatives)
{
    negatives |= _mm_movemask_pd(_mm_cmplt_pd(x, _mm_setzero_pd()));
    return _mm_sqrt_pd(x);
}

// x = m 4^k: m keeps x's 52 fraction bits and the lowest exponent bit under the exponent field
// 1022, so m lies in [0.5, 2).
__m128d reducedF64(__m128d x)
{
    const __m128i keep = _mm_set1_epi64x(0x001FFFFFFFFFFFFFll);
    const __m128i exponent = _mm_set1_epi64x(0x3FE0000000000000ll);
    return _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(_mm_castpd_si128(x), keep), exponent));
}

// k 2^20 in the high word, 0 in the low one (x and m share their low words).
__m128i rootExponentF64(__m128d x, __m128d m)
{
    return _mm_srai_epi32(_mm_sub_epi32(_mm_castpd_si128(x), _mm_castpd_si128(m)), 1);
}

// sqrt(m) for m in [0.5, 2) from the refined float estimate y of 1/sqrt(m).
__m128d rootOfReducedF64(__m128d m, __m128d y)
{
    const __m128d three = _mm_set1_pd(3.0);
    const __m128d minusHalf = _mm_set1_pd(-0.5);
    const __m128d y2 = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(_mm_mul_pd(y, y), m), three), _mm_mul_pd(minusHalf, y));
    const __m128d s0 = _mm_mul_pd(m, y2);
    return _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(y2, s0), three), _mm_mul_pd(minusHalf, s0));
}

// Four positive normal finite inputs, without a division or a square-root instruction.
void refinedRootsF64(__m128d& lo, __m128d& hi)
{
    const __m128d mLo = reducedF64(lo);
    const __m128d mHi = reducedF64(hi);
    const __m128 mf = _mm_movelh_ps(_mm_cvtpd_ps(mLo), _mm_cvtpd_ps(mHi));
    const __m128 y0 = _mm_rsqrt_ps(mf);
    const __m128 y1 = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_mul_ps(y0, y0), mf), _mm_set1_ps(3.0f)),
                                 _mm_mul_ps(_mm_set1_ps(-0.5f), y0));
    const __m128d sLo = rootOfReducedF64(mLo, _mm_cvtps_pd(y1));
    const __m128d sHi = rootOfReducedF64(mHi, _mm_cvtps_pd(_mm_movehl_ps(y1, y1)));
    lo = _mm_castsi128_pd(_mm_add_epi32(_mm_castpd_si128(sLo), rootExponentF64(lo, mLo)));
    hi = _mm_castsi128_pd(_mm_add_epi32(_mm_castpd_si128(sHi), rootExponentF64(hi, mHi)));
}

// Lanes that the estimate cannot take: not above the smallest normal (zeros, subnormals,
// negatives), NaN or +inf.
__m128d needsExactRootF64(__m128d x)
{
    return _mm_or_pd(_mm_cmpngt_pd(x, _mm_set1_pd(2.2250738585072014e-308)),
                     _mm_cmpeq_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7FF0000000000000ll))));
}

template <bool alignedSrc, bool alignedDst>
void rootBlocksF64(const double* src, double* dst, std::int32_t count, std::int32_t& negatives)
{
    for (std::int32_t i = 0; i + 4 <= count; i += 4)
    {
        __m128d lo = alignedSrc ? _mm_load_pd(src + i) : _mm_loadu_pd(src + i);
        __m128d hi = alignedSrc ? _mm_load_pd(src + i + 2) : _mm_loadu_pd(src + i + 2);
        if (_mm_movemask_pd(_mm_or_pd(needsExactRootF64(lo), needsExactRootF64(hi))) != 0)
        {
            lo = exactRootsF64(lo, negatives);
            hi = exactRootsF64(hi, negatives);
        }
        else
            refinedRootsF64(lo, hi);
        if (alignedDst)
        {
            _mm_store_pd(dst + i, lo);
            _mm_store_pd(dst + i + 2, hi);
        }
        else
        {
            _mm_storeu_pd(dst + i, lo);
            _mm_storeu_pd(dst + i + 2, hi);
        }
    }
}

bool alignedTo16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

std::int32_t sqrtF64(const double* src, double* dst, std::int32_t n)
{
    const unsigned entry = _mm_getcsr();
    std::int32_t negatives = 0;
    if ((reinterpret_cast<std::uintptr_t>(dst) & 8) != 0)
    {
        _mm_store_sd(dst, exactRootsF64(_mm_load_sd(src), negatives));
        ++src;
        ++dst;
        --n;
    }
    if (!alignedTo16(dst))
        rootBlocksF64<false, false>(src, dst, n, negatives);
    else if (!alignedTo16(src))
        rootBlocksF64<false, true>(src, dst, n, negatives);
    else
        rootBlocksF64<true, true>(src, dst, n, negatives);
    const std::int32_t done = n > 0 ? n / 4 * 4 : 0;
    if (n - done >= 2)
        _mm_storeu_pd(dst + done, exactRootsF64(_mm_loadu_pd(src + done), negatives));
    if ((n - done) % 2 == 1)
        _mm_store_sd(dst + n - 1, exactRootsF64(_mm_load_sd(src + n - 1), negatives));
    // Only an invalid flag of the kernel's own comparisons and roots is taken back; every control
    // bit, denormals-are-zero included, stays as the caller set it.
    const unsigned now = _mm_getcsr();
    if (((now ^ entry) & _MM_EXCEPT_INVALID) != 0)
        _mm_setcsr((now & ~_MM_EXCEPT_INVALID) | (entry & _MM_EXCEPT_INVALID));
    return negatives;
}
} // namespace squareRoots
