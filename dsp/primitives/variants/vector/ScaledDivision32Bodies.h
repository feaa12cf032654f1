// Scaled division of 32-bit dividends by 32-bit and 16-bit divisors, written once for the builds
// their list entries name; SSE2 operations only. Included inside a build's anonymous namespace after
// ScaledDivisionLanes.h.

// Beyond +-64 every nonzero quotient of 32-bit operands already lies below 2^-33 or beyond 2^32, so
// the factor is limited there and 2^-sf never leaves the normal doubles.
__m128d scaleFactorForI32(std::int32_t sf)
{
    return _mm_set1_pd(powerOfTwoF64(limitedScaleFactor(sf, -64, 64)));
}

// The quotients of the two low lanes; `lanes` masks which of them count for the zero-divisor bits.
__m128i scaledQuotientsI32(__m128i divisors, __m128i dividends, __m128d factor, int lanes, int& zeroLanes)
{
    const __m128d d = _mm_cvtepi32_pd(divisors);
    const __m128d zero = _mm_cmpeq_pd(d, _mm_setzero_pd());
    zeroLanes |= _mm_movemask_pd(zero) & lanes;
    // A zero divisor divides by 2^-100 instead: any nonzero y F (at least 2^-64) goes far beyond the
    // limits with its sign, and 0 stays 0, without touching the other lane.
    const __m128d q =
        _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(dividends), factor), select(zero, _mm_set1_pd(0x1p-100), d));
    return _mm_cvtpd_epi32(limitPd(q, -2147483648.0, 2147483647.0));
}

std::int32_t divideI32Scaled(const std::int32_t* divisors, const std::int32_t* dividends, std::int32_t* dst,
                             std::int32_t n, std::int32_t sf)
{
    const __m128d factor = scaleFactorForI32(sf);
    int zeroLanes = 0;
    const auto single = [&](std::int32_t i)
    {
        const __m128i q =
            scaledQuotientsI32(_mm_cvtsi32_si128(divisors[i]), _mm_cvtsi32_si128(dividends[i]), factor, 1, zeroLanes);
        dst[i] = _mm_cvtsi128_si32(q);
    };
    std::int32_t i = 0;
    if (addressBitsSet(dst, 4))
        single(i++);
    for (; n - i >= 2; i += 2)
    {
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(divisors + i));
        const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dividends + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), scaledQuotientsI32(d, y, factor, 3, zeroLanes));
    }
    if (i < n)
        single(i);
    return zeroLanes != 0 ? 1 : 0;
}

// With sf > 0 every quotient lies within 2^30 and converts directly; otherwise it is limited to the
// 16-bit range first. Either way the stored value is the rounded quotient saturated to 16 bits.
template <bool limited>
std::int16_t quotientI32ByI16(std::int16_t d, std::int32_t y, double factor, int& zeroDivisors)
{
    if (d == 0)
    {
        zeroDivisors = 1;
        return zeroDivisorValue<std::int16_t>(y, -32768, 32767);
    }
    double q = static_cast<double>(y) / d * factor;
    if constexpr (limited)
    {
        q = q < 32767.0 ? q : 32767.0;
        q = q > -32768.0 ? q : -32768.0;
    }
    return saturateToI16(convertSd(q));
}

// The pair reciprocals leave a quotient up to about two units in the last place off, which in a
// directed mode would take an exact quotient such as 6 / 3 to the integer below or above it.
// Adding 128 units and clearing the 8 lowest fraction bits puts every quotient within 128 units of
// a value whose 8 lowest bits are clear onto that value: integers and halves of the 16-bit range
// have such patterns and come out exact, while any other quotient of these operands lies at least
// some 2^20 units from the nearest integer or half, so its rounding does not change.
__m128d snappedToShortSignificand(__m128d q)
{
    const __m128i bits = _mm_add_epi64(_mm_castpd_si128(q), _mm_set1_epi64x(0x80));
    return _mm_castsi128_pd(_mm_and_si128(bits, _mm_set1_epi64x(~0xFFll)));
}

// Four quotients with two divisions: R0 = F / (d0 d2) and R1 = F / (d1 d3) serve both members of
// their pair. A zero divisor counts as 1 and its lane takes its value by the dividend's sign.
template <bool limited>
__m128i blockQuotientsI32ByI16(__m128i divisors, __m128i dividends, __m128d factor, int& zeroLanes)
{
    const __m128i d = widenLowI16(divisors);
    const __m128i zero = _mm_cmpeq_epi32(d, _mm_setzero_si128());
    zeroLanes |= _mm_movemask_ps(_mm_castsi128_ps(zero));
    const __m128i usable = select(zero, _mm_set1_epi32(1), d);
    const __m128d d01 = _mm_cvtepi32_pd(usable);
    const __m128d d23 = _mm_cvtepi32_pd(_mm_unpackhi_epi64(usable, usable));
    const __m128d r = _mm_div_pd(factor, _mm_mul_pd(d01, d23));
    __m128d q01 = snappedToShortSignificand(_mm_mul_pd(_mm_cvtepi32_pd(dividends), _mm_mul_pd(d23, r)));
    __m128d q23 = snappedToShortSignificand(
        _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(dividends, dividends)), _mm_mul_pd(d01, r)));
    if constexpr (limited)
    {
        q01 = limitPd(q01, -32768.0, 32767.0);
        q23 = limitPd(q23, -32768.0, 32767.0);
    }
    const __m128i q = convertFourPd(q01, q23);
    const __m128i positive = _mm_and_si128(zero, _mm_cmpgt_epi32(dividends, _mm_setzero_si128()));
    const __m128i negative = _mm_and_si128(zero, _mm_cmplt_epi32(dividends, _mm_setzero_si128()));
    const __m128i patched = select(positive, _mm_set1_epi32(32767), select(negative, _mm_set1_epi32(-32768), q));
    return _mm_packs_epi32(patched, patched);
}

template <bool limited>
std::int32_t divideI32ByI16(const std::int16_t* divisors, const std::int32_t* dividends, std::int16_t* dst,
                            std::int32_t n, std::int32_t sf)
{
    const __m128d factor = scaleFactorForI32(sf);
    const double f = _mm_cvtsd_f64(factor);
    int zeroDivisors = 0;
    std::int32_t i = 0;
    // Single elements until the destination is 8-byte aligned, the first one before the count is read.
    if (addressBitsSet(dst, 6))
    {
        dst[0] = quotientI32ByI16<limited>(divisors[0], dividends[0], f, zeroDivisors);
        for (i = 1; i < n && addressBitsSet(dst + i, 6); ++i)
            dst[i] = quotientI32ByI16<limited>(divisors[i], dividends[i], f, zeroDivisors);
    }
    for (; n - i >= 4; i += 4)
    {
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(divisors + i));
        const __m128i y = loadBytes(dividends + i);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i),
                         blockQuotientsI32ByI16<limited>(d, y, factor, zeroDivisors));
    }
    for (; i < n; ++i)
        dst[i] = quotientI32ByI16<limited>(divisors[i], dividends[i], f, zeroDivisors);
    return zeroDivisors != 0 ? 1 : 0;
}

std::int32_t divideI32ByI16Scaled(const std::int16_t* divisors, const std::int32_t* dividends, std::int16_t* dst,
                                  std::int32_t n, std::int32_t sf)
{
    return sf > 0 ? divideI32ByI16<false>(divisors, dividends, dst, n, sf)
                  : divideI32ByI16<true>(divisors, dividends, dst, n, sf);
}
