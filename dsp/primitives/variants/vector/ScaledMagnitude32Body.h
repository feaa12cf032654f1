// The scaled magnitude of 32-bit pairs, written once for the builds its list entry names; SSE2 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h.

// 32-bit results, in double: round(sqrt(re^2 + im^2) 2^-sf) to nearest even, capped at 2^31 - 1,
// with the rounding mode set to nearest for the call.
void magnitudeCI32Scaled(const std::int32_t* src, std::int32_t* dst, std::int32_t n, std::int32_t sf)
{
    // Beyond +-64 the factor's exponent field would wrap; the results there are those of +-64 (all
    // 0, or the cap for every nonzero input).
    const std::int32_t limited = sf < -64 ? -64 : sf > 64 ? 64 : sf;
    const __m128d factor = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<std::int64_t>(1023 - limited) << 52));
    const __m128d cap = _mm_set1_pd(2147483647.0);
    const unsigned caller = _mm_getcsr();
    const bool nearest = (caller & _MM_ROUND_MASK) == _MM_ROUND_NEAREST;
    if (!nearest)
        _mm_setcsr(caller & ~_MM_ROUND_MASK);
    std::int32_t i = 0;
    const auto rounded = [&](__m128d re, __m128d im)
    {
        const __m128d root = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)));
        return _mm_cvtpd_epi32(_mm_min_pd(_mm_mul_pd(root, factor), cap));
    };
    for (; i + 2 <= n; i += 2)
    {
        const __m128i pairs = loadBytes(src + 2 * i); // re0 im0 re1 im1
        const __m128d re = _mm_cvtepi32_pd(_mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0)));
        const __m128d im = _mm_cvtepi32_pd(_mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 0, 3, 1)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), rounded(re, im));
    }
    if (i < n)
        dst[i] = _mm_cvtsi128_si32(
            rounded(_mm_cvtsi32_sd(_mm_setzero_pd(), src[2 * i]), _mm_cvtsi32_sd(_mm_setzero_pd(), src[2 * i + 1])));
    if (!nearest) // only the rounding field goes back: flags raised meanwhile stay
        _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | (caller & _MM_ROUND_MASK));
}
