// Magnitudes with floating-point results, written once for every build; SSE2 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h. Element-wise: every element
// gets the same value whichever group of four carries it, so the tails run as padded groups.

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

// Below the smallest normal float the estimate is useless, so those sums take the exact root. An
// infinite sum would come out NaN (its estimate is 0); it gives +inf instead. A NaN stays NaN.
__m128 estimatedRoot(__m128 s)
{
    const __m128 tiny = _mm_cmplt_ps(s, _mm_set1_ps(0x1p-126f));
    const __m128 infinite = _mm_cmpeq_ps(s, _mm_set1_ps(__builtin_inff()));
    __m128 root = refinedRoot(s);
    if (_mm_movemask_ps(_mm_or_ps(tiny, infinite)) != 0)
        root = select(infinite, s, select(tiny, _mm_sqrt_ps(s), root));
    return root;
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

void magnitudeSplitF32(const float* re, const float* im, float* dst, std::int32_t n)
{
    forGroupsOfFour(re, im, dst, n, 0.0f, [](__m128 r, __m128 i) { return estimatedRoot(sumOfSquaresF32(r, i)); });
}

void magnitudeCI16toF32(const std::int16_t* src, float* dst, std::int32_t n)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, estimatedRoot(sumOfSquaresCI16(loadBytes(src + 2 * i))));
    if (i >= n)
        return;
    // Zero pairs pad the group: their root is +0 and is not stored.
    alignas(16) std::int16_t pairs[8] = {};
    alignas(16) float out[4];
    copyElements(pairs, src + 2 * i, 2 * (n - i));
    _mm_store_ps(out, estimatedRoot(sumOfSquaresCI16(_mm_load_si128(reinterpret_cast<const __m128i*>(pairs)))));
    copyElements(dst + i, out, n - i);
}

void magnitudeCF64(const double* src, double* dst, std::int32_t n)
{
    std::int32_t i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const __m128d first = _mm_loadu_pd(src + 2 * i);
        const __m128d second = _mm_loadu_pd(src + 2 * i + 2);
        _mm_storeu_pd(dst + i, exactRoot(_mm_unpacklo_pd(first, second), _mm_unpackhi_pd(first, second)));
    }
    if (i < n)
        _mm_store_sd(dst + i, exactRoot(_mm_load_sd(src + 2 * i), _mm_load_sd(src + 2 * i + 1)));
}

void magnitudeSplitF64(const double* re, const double* im, double* dst, std::int32_t n)
{
    std::int32_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(dst + i, exactRoot(_mm_loadu_pd(re + i), _mm_loadu_pd(im + i)));
    if (i < n)
        _mm_store_sd(dst + i, exactRoot(_mm_load_sd(re + i), _mm_load_sd(im + i)));
}
