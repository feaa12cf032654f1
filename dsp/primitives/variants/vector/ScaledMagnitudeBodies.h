// Scaled integer magnitudes, written once for every build; SSE2 operations only. Included inside
// a build's anonymous namespace after VariantLanes.h.
//
// 16-bit results: round(sqrt(s) 2^-sf), ties to even, capped at 32767, from a float estimate and
// one exact 32-bit integer test that moves it up by one where needed, so the result does not
// depend on the processor's estimate. From |sf| = 15 on the result follows directly from s.

// ScaleZero, ScaleDown (sf > 0) and ScaleUp (sf < 0): each sign class has its own loop.
enum class ScaleClass
{
    zero,
    down,
    up,
};

struct RootScale
{
    __m128 halfFactor;  // 0.5 2^-sf, by halving or doubling 0.5, as exact as sf allows
    __m128i shift;      // 2 |sf|: multiplies by 4^|sf|
    __m128i quarter;    // 4^sf / 4 (ScaleDown)
};

RootScale rootScaleFor(std::int32_t sf)
{
    float half = 0.5f;
    for (std::int32_t k = 0; k < sf; ++k)
        half *= 0.5f;
    for (std::int32_t k = 0; k > sf; --k)
        half *= 2.0f;
    const std::int32_t magnitude = sf < 0 ? -sf : sf;
    return {_mm_set1_ps(half), _mm_cvtsi32_si128(2 * magnitude), _mm_set1_epi32(sf > 0 ? 1 << (2 * sf - 2) : 0)};
}

__m128i atMost(__m128i v, std::int32_t cap)
{
    const __m128i limit = _mm_set1_epi32(cap);
    const __m128i above = _mm_cmpgt_epi32(v, limit);
    return _mm_or_si128(_mm_and_si128(above, limit), _mm_andnot_si128(above, v));
}

// q^2 for 0 <= q <= 32767: the 16-bit multiply-add of q with itself, the high halves being zero.
__m128i squareOfSmall(__m128i q)
{
    return _mm_madd_epi16(q, q);
}

// The rounded roots of four 32-bit sums of squares (2^31 arrives wrapped to -2^31); lanes may hold
// 32768, which the caller's saturating pack turns into 32767.
template <ScaleClass scaleClass>
__m128i roundedRoots(__m128i s, const RootScale& scale)
{
    const __m128 zeroSum = _mm_castsi128_ps(_mm_cmpeq_epi32(s, _mm_setzero_si128()));
    const __m128 sumAsFloat = clearSign(_mm_cvtepi32_ps(s));
    // A zero sum takes the estimate of 3.0, so that 0 times an infinite estimate cannot make a NaN.
    const __m128 r = _mm_rsqrt_ps(select(zeroSum, _mm_set1_ps(3.0f), sumAsFloat));
    const __m128 t = _mm_mul_ps(sumAsFloat, r);
    const __m128 u = _mm_mul_ps(r, t);
    const __m128 v = _mm_sub_ps(_mm_set1_ps(3.0f), u);
    const __m128 w = _mm_mul_ps(v, scale.halfFactor);
    __m128i q = _mm_cvttps_epi32(_mm_mul_ps(t, w));
    __m128i up;
    if constexpr (scaleClass == ScaleClass::zero)
    {
        q = atMost(q, 32767);
        up = _mm_cmpgt_epi32(_mm_sub_epi32(s, q), squareOfSmall(q)); // s > q^2 + q: sqrt(s) > q + 1/2
    }
    else if constexpr (scaleClass == ScaleClass::down)
    {
        // s - 4^sf/4 - q 4^sf + (q mod 2) > q^2 4^sf: above q + 1/2, or on it with q odd.
        const __m128i left = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(s, scale.quarter), _mm_sll_epi32(q, scale.shift)),
                                           _mm_and_si128(q, _mm_set1_epi32(1)));
        up = _mm_cmpgt_epi32(left, _mm_sll_epi32(squareOfSmall(q), scale.shift));
    }
    else
    {
        q = atMost(q, 32767);
        up = _mm_cmpgt_epi32(atMost(_mm_sub_epi32(_mm_sll_epi32(s, scale.shift), squareOfSmall(q)), 32767), q);
    }
    return _mm_sub_epi32(q, up);
}

// The results that follow from s alone: sf = 16 gives 1 above s = 2^30 (2^30 itself is a tie to
// 0), sf <= -15 gives 32767 for every nonzero sum.
__m128i rootsAtScale16(__m128i s)
{
    const __m128i bias = _mm_set1_epi32(INT32_MIN); // unsigned compare: the wrapped 2^31 counts as 2^31
    return _mm_srli_epi32(_mm_cmpgt_epi32(_mm_xor_si128(s, bias), _mm_xor_si128(_mm_set1_epi32(1 << 30), bias)), 31);
}

__m128i rootsWhenEnlargedBeyondRange(__m128i s)
{
    return _mm_andnot_si128(_mm_cmpeq_epi32(s, _mm_setzero_si128()), _mm_set1_epi32(32767));
}

// Four 16-bit pairs (re, im) from element i: interleaved, or gathered from two arrays.
struct InterleavedPairs
{
    const std::int16_t* src;
    __m128i four(std::int32_t i) const { return loadBytes(src + 2 * i); }
    void copy(std::int16_t* pairs, std::int32_t i, std::int32_t count) const { copyElements(pairs, src + 2 * i, 2 * count); }
};

struct SplitPairs
{
    const std::int16_t* re;
    const std::int16_t* im;
    __m128i four(std::int32_t i) const
    {
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(re + i)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(im + i)));
    }
    void copy(std::int16_t* pairs, std::int32_t i, std::int32_t count) const
    {
        for (std::int32_t k = 0; k < count; ++k)
        {
            pairs[2 * k] = re[i + k];
            pairs[2 * k + 1] = im[i + k];
        }
    }
};

void storeFourResults(std::int16_t* dst, __m128i results)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(results, results));
}

// Groups of four elements, the last padded with (0, 0) pairs whose results are not stored.
template <class Pairs, class Roots>
void scaledMagnitudes(const Pairs& pairs, std::int16_t* dst, std::int32_t n, Roots roots)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128i p = pairs.four(i);
        storeFourResults(dst + i, roots(_mm_madd_epi16(p, p)));
    }
    if (i >= n)
        return;
    alignas(16) std::int16_t last[8] = {};
    alignas(16) std::int16_t out[4];
    pairs.copy(last, i, n - i);
    const __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(last));
    storeFourResults(out, roots(_mm_madd_epi16(p, p)));
    copyElements(dst + i, out, n - i);
}

template <class Pairs>
void scaledMagnitudesOf(const Pairs& pairs, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    if (sf >= 17) // below one half for every input
    {
        for (std::int32_t i = 0; i < n; ++i)
            dst[i] = 0;
        return;
    }
    if (sf == 16)
        return scaledMagnitudes(pairs, dst, n, rootsAtScale16);
    if (sf <= -15)
        return scaledMagnitudes(pairs, dst, n, rootsWhenEnlargedBeyondRange);
    const RootScale scale = rootScaleFor(sf);
    if (sf == 0)
        return scaledMagnitudes(pairs, dst, n, [&](__m128i s) { return roundedRoots<ScaleClass::zero>(s, scale); });
    if (sf > 0)
        return scaledMagnitudes(pairs, dst, n, [&](__m128i s) { return roundedRoots<ScaleClass::down>(s, scale); });
    scaledMagnitudes(pairs, dst, n, [&](__m128i s) { return roundedRoots<ScaleClass::up>(s, scale); });
}

void magnitudeCI16Scaled(const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    scaledMagnitudesOf(InterleavedPairs{src}, dst, n, sf);
}

void magnitudeSplitI16Scaled(const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    scaledMagnitudesOf(SplitPairs{re, im}, dst, n, sf);
}
