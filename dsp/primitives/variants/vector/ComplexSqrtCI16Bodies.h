// Principal square roots of complex 16-bit integers, written once for the builds their list entries name;
// SSE2 operations only. Included inside a build's anonymous namespace after VariantLanes.h.
//
// re^2 + im^2 is the 16-bit multiply-add of a pair with itself, exact in 32 bits except for
// (-32768, -32768), whose 2^31 arrives as -2^31.

namespace squareRoots
{
__m128i realPartsCI16(__m128i pairs)
{
    return _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
}

__m128i imagPartsCI16(__m128i pairs)
{
    return _mm_srai_epi32(pairs, 16);
}

// sqrt(w) in float for 0 <= w < 2^24: the estimate with one Newton step (0.5 stands in for 0 in
// the estimate only, so that the root of 0 comes out as 0, not NaN).
__m128 refinedRootOfSmall(__m128i w)
{
    const __m128 wf = _mm_cvtepi32_ps(w);
    const __m128 zero = _mm_castsi128_ps(_mm_cmpeq_epi32(w, _mm_setzero_si128()));
    const __m128 y = _mm_rsqrt_ps(select(zero, _mm_set1_ps(0.5f), wf));
    const __m128 wy = _mm_mul_ps(wf, y);
    return _mm_mul_ps(_mm_mul_ps(wy, _mm_set1_ps(0.5f)), _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(y, wy)));
}

// Real and imaginary results of four elements, packed back into pairs with signed saturation.
__m128i packedPairs(__m128i real, __m128i imag)
{
    return _mm_packs_epi32(_mm_unpacklo_epi32(real, imag), _mm_unpackhi_epi32(real, imag));
}

__m128i negatedWhere(__m128i mask, __m128i v)
{
    return select(mask, _mm_sub_epi32(_mm_setzero_si128(), v), v);
}

// Four elements without a scale factor. A = |z| rounded to the nearest integer (the truncated
// estimate, moved up by one when q > A^2 + A); then the roots of ceil((A +- re) / 2), converted in
// the caller's rounding mode. The wrapped 2^31 is taken as 2^31 - 1.
__m128i complexRootsCI16(__m128i pairs)
{
    __m128i q = _mm_madd_epi16(pairs, pairs);
    q = select(_mm_srai_epi32(q, 31), _mm_set1_epi32(0x7FFFFFFF), q);
    const __m128 v =
        select(_mm_castsi128_ps(_mm_cmpeq_epi32(q, _mm_setzero_si128())), _mm_set1_ps(0.5f), _mm_cvtepi32_ps(q));
    const __m128 y = _mm_rsqrt_ps(v);
    const __m128 a = _mm_mul_ps(v, y);
    const __m128 m = _mm_mul_ps(_mm_mul_ps(a, _mm_set1_ps(0.5f)), _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(y, a)));
    __m128i A = _mm_cvttps_epi32(m); // at most 46340, so A^2 + A stays below 2^31
    A = _mm_sub_epi32(A, _mm_cmpgt_epi32(q, _mm_add_epi32(squareLow32(A), A)));
    const __m128i re = realPartsCI16(pairs);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i P = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(A, re), one), 1);
    const __m128i Q = _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(A, re), one), 1);
    const __m128i real = _mm_cvtps_epi32(refinedRootOfSmall(P));
    const __m128i imag = _mm_cvtps_epi32(refinedRootOfSmall(Q));
    const __m128i imagNegative = _mm_cmplt_epi32(imagPartsCI16(pairs), _mm_setzero_si128());
    return packedPairs(real, negatedWhere(imagNegative, imag));
}

// Scale factors below -23 would give roots beyond 32 bits and above 500 would leave the exponent
// range of k; every result there equals the result at the nearer limit (32767 for every nonzero
// part, or 0 and what the caller's rounding makes of a tiny positive root), so the limits stand in.
// k = 2^(-1 - 2 sf), the halving of the formulas folded in.
__m128d halfScaleCI16(std::int32_t sf)
{
    const std::int64_t limited = sf < -30 ? -30 : sf > 500 ? 500 : sf;
    return _mm_castsi128_pd(_mm_set1_epi64x((1022 - 2 * limited) << 52));
}

// Lanes 0 and 1, or 2 and 3, of a 32-bit vector as doubles.
__m128d lowDoubles(__m128i v)
{
    return _mm_cvtepi32_pd(v);
}

__m128d highDoubles(__m128i v)
{
    return _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)));
}

__m128i joinedInts(__m128i low, __m128i high)
{
    return _mm_unpacklo_epi64(low, high);
}

__m128d absoluteF64(__m128d v)
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

// Four elements, two roots each: sqrt((re + M) k) and sqrt((M - re) k), M = |z| in double.
__m128i complexRootsCI16Scaled(__m128i pairs, __m128d k)
{
    const __m128i q = _mm_madd_epi16(pairs, pairs);
    const __m128i re = realPartsCI16(pairs);
    const __m128d cap = _mm_set1_pd(2147483647.0);
    const auto roots = [&](__m128d qd, __m128d red, __m128i& real, __m128i& imag)
    {
        const __m128d M = _mm_sqrt_pd(absoluteF64(qd));
        real = _mm_cvtpd_epi32(_mm_min_pd(_mm_sqrt_pd(_mm_mul_pd(_mm_add_pd(red, M), k)), cap));
        imag = _mm_cvtpd_epi32(_mm_min_pd(_mm_sqrt_pd(_mm_mul_pd(_mm_sub_pd(M, red), k)), cap));
    };
    __m128i realLo, imagLo, realHi, imagHi;
    roots(lowDoubles(q), lowDoubles(re), realLo, imagLo);
    roots(highDoubles(q), highDoubles(re), realHi, imagHi);
    const __m128i imagNegative = _mm_cmplt_epi32(imagPartsCI16(pairs), _mm_setzero_si128());
    return packedPairs(joinedInts(realLo, realHi), negatedWhere(imagNegative, joinedInts(imagLo, imagHi)));
}

// Four elements, a root and a quotient: A = sqrt((M + |re|) k), B = |im| k / A (k where A is 0);
// (A, B) for re >= 0, (B, A) for re < 0, the imaginary part negative for im < 0; both limited to
// the 32-bit range before the conversion.
__m128i complexRootsCI16ScaledQuotient(__m128i pairs, __m128d k)
{
    const __m128i q = _mm_madd_epi16(pairs, pairs);
    const __m128i re = realPartsCI16(pairs);
    const __m128i im = imagPartsCI16(pairs);
    const auto parts = [&](__m128d qd, __m128d red, __m128d imd, __m128i& real, __m128i& imag)
    {
        const __m128d M = _mm_sqrt_pd(absoluteF64(qd));
        const __m128d A = _mm_sqrt_pd(_mm_mul_pd(_mm_add_pd(M, absoluteF64(red)), k));
        const __m128d zero = _mm_cmpeq_pd(A, _mm_setzero_pd());
        const __m128d divisor = _mm_or_pd(_mm_and_pd(zero, k), _mm_andnot_pd(zero, A));
        const __m128d B = _mm_div_pd(_mm_mul_pd(absoluteF64(imd), k), divisor);
        const __m128d realNegative = _mm_cmplt_pd(red, _mm_setzero_pd());
        const __m128d r = _mm_or_pd(_mm_and_pd(realNegative, B), _mm_andnot_pd(realNegative, A));
        __m128d i = _mm_or_pd(_mm_and_pd(realNegative, A), _mm_andnot_pd(realNegative, B));
        i = _mm_xor_pd(i, _mm_and_pd(imd, _mm_set1_pd(-0.0)));
        real = _mm_cvtpd_epi32(_mm_min_pd(r, _mm_set1_pd(2147483647.0)));
        imag = _mm_cvtpd_epi32(_mm_max_pd(_mm_min_pd(i, _mm_set1_pd(2147483647.0)), _mm_set1_pd(-2147483648.0)));
    };
    __m128i realLo, imagLo, realHi, imagHi;
    parts(lowDoubles(q), lowDoubles(re), lowDoubles(im), realLo, imagLo);
    parts(highDoubles(q), highDoubles(re), highDoubles(im), realHi, imagHi);
    return packedPairs(joinedInts(realLo, realHi), joinedInts(imagLo, imagHi));
}

// `count` (1 to 3) elements through one vector whose other lanes hold 0.
template <class Roots>
void partialCI16(const std::int16_t* src, std::int16_t* dst, std::int32_t count, Roots roots)
{
    alignas(16) std::int16_t lanes[8] = {};
    copyElements(lanes, src, 2 * count);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), roots(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes))));
    copyElements(dst, lanes, 2 * count);
}

// Unscaled: a head of 1 to 3 elements up to dst's 16-byte boundary, blocks of four, a tail.
void complexSqrtCI16(const std::int16_t* src, std::int16_t* dst, std::int32_t n)
{
    const auto roots = [](__m128i pairs) { return complexRootsCI16(pairs); };
    const std::uintptr_t misalignment = reinterpret_cast<std::uintptr_t>(dst) & 15;
    std::int32_t head = misalignment % 4 == 0 ? static_cast<std::int32_t>((16 - misalignment) % 16 / 4) : 0;
    head = head < n ? head : n;
    if (head > 0)
        partialCI16(src, dst, head, roots);
    std::int32_t i = head;
    const bool alignedDst = ((reinterpret_cast<std::uintptr_t>(dst + 2 * i)) & 15) == 0;
    const bool alignedSrc = ((reinterpret_cast<std::uintptr_t>(src + 2 * i)) & 15) == 0;
    for (; i + 4 <= n; i += 4)
    {
        const auto* from = reinterpret_cast<const __m128i*>(src + 2 * i);
        auto* to = reinterpret_cast<__m128i*>(dst + 2 * i);
        const __m128i w = roots(alignedSrc ? _mm_load_si128(from) : _mm_loadu_si128(from));
        if (alignedDst)
            _mm_store_si128(to, w);
        else
            _mm_storeu_si128(to, w);
    }
    if (i < n)
        partialCI16(src + 2 * i, dst + 2 * i, n - i, roots);
}

// Scaled: blocks of four with unaligned accesses, then single elements.
template <class Roots>
void scaledComplexRootsCI16(const std::int16_t* src, std::int16_t* dst, std::int32_t n, Roots roots)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), roots(loadBytes(src + 2 * i)));
    for (; i < n; ++i)
        partialCI16(src + 2 * i, dst + 2 * i, 1, roots);
}

void complexSqrtCI16Scaled(const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    const __m128d k = halfScaleCI16(sf);
    scaledComplexRootsCI16(src, dst, n, [k](__m128i pairs) { return complexRootsCI16Scaled(pairs, k); });
}

void complexSqrtCI16ScaledQuotient(const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    const __m128d k = halfScaleCI16(sf);
    scaledComplexRootsCI16(src, dst, n, [k](__m128i pairs) { return complexRootsCI16ScaledQuotient(pairs, k); });
}
} // namespace squareRoots
