// Scaled 16-bit division of the SSE4.1 build. Included inside the build's anonymous namespace after
// ScaledDivisionEstimate.h.
//
// From sf = -5 up: y and d go to the upper halves of 32-bit lanes (so 65536 y and 65536 d, exact
// floats), q = Y r' with r' = (2 - D r) r, and the scale goes into q's exponent field together
// with one unit before the two lowest bits are cleared; an exact quotient that the estimate still
// misses is taken back after the conversion (exactNeighbourTaken). Beyond sf = 111 the exponent
// field would leave the normal floats; every quotient there lies below one half, as at 111. From
// sf = -6 down: y / (d 2^sf) in double, which saturates every nonzero quotient below -1022.

struct EstimateScaleI16
{
    __m128 zeroDivisor;   // 2^-sf: a zero divisor's quotient becomes 65536 y after the scaling
    __m128i addend;       // (-sf) 2^23 + 1, added to a nonzero q's pattern
    __m128 quotientScale; // 2^sf: with the divisor, what a converted quotient times gives the dividend
    bool directed;        // the caller's rounding mode is not to nearest
};

// Records the zero divisors' lane bits in zeroLanes and returns their mask; the quotients below
// put 2^-sf in those lanes.
__m128i divZeroPatch_I16(__m128i d, int& zeroLanes)
{
    const __m128i zero = _mm_cmpeq_epi16(d, _mm_setzero_si128());
    zeroLanes |= _mm_movemask_epi8(zero);
    return zero;
}

// Eight 16-bit quotients.
__m128i exponentCorrectedQuotients(__m128i d, __m128i y, const EstimateScaleI16& scale, int& zeroLanes)
{
    const __m128i zero = divZeroPatch_I16(d, zeroLanes);
    const auto half = [&](__m128i upperD, __m128i upperY, __m128i zeroMask)
    {
        const __m128 divisor = select(_mm_castsi128_ps(zeroMask), scale.zeroDivisor, _mm_cvtepi32_ps(upperD));
        const __m128 r = _mm_rcp_ps(divisor);
        const __m128 refined = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(divisor, r)), r);
        const __m128 dividend = _mm_cvtepi32_ps(upperY);
        const __m128 q = _mm_mul_ps(dividend, refined);
        const __m128i addend = _mm_andnot_si128(_mm_castps_si128(_mm_cmpeq_ps(q, _mm_setzero_ps())), scale.addend);
        const __m128i converted = _mm_cvtps_epi32(snappedToShortPattern(q, addend));
        return scale.directed
                   ? exactNeighbourTaken(converted, dividend, _mm_mul_ps(divisor, scale.quotientScale), zeroMask)
                   : converted;
    };
    const __m128i none = _mm_setzero_si128();
    const __m128i low = half(_mm_unpacklo_epi16(none, d), _mm_unpacklo_epi16(none, y), _mm_unpacklo_epi16(zero, zero));
    const __m128i high = half(_mm_unpackhi_epi16(none, d), _mm_unpackhi_epi16(none, y), _mm_unpackhi_epi16(zero, zero));
    return _mm_packs_epi32(low, high);
}

// 1 to 8 elements: the lanes repeat them, and exactly they are stored.
void divPartialBlock_I16(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                         std::int32_t count, const EstimateScaleI16& scale, int& zeroLanes)
{
    alignas(16) std::int16_t d[8];
    alignas(16) std::int16_t y[8];
    alignas(16) std::int16_t q[8];
    for (std::int32_t lane = 0; lane < 8; ++lane)
    {
        d[lane] = divisors[lane % count];
        y[lane] = dividends[lane % count];
    }
    const __m128i quotients =
        exponentCorrectedQuotients(_mm_load_si128(reinterpret_cast<const __m128i*>(d)),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(y)), scale, zeroLanes);
    _mm_store_si128(reinterpret_cast<__m128i*>(q), quotients);
    copyElements(dst, q, count);
}

template <bool alignedSources>
__m128i loadEight(const std::int16_t* p)
{
    if constexpr (alignedSources)
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    else
        return loadBytes(p);
}

// Blocks of 16 while at least 16 remain; the destination is 16-byte aligned here.
template <bool alignedSources>
std::int32_t exponentCorrectedBlocks(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                                     std::int32_t i, std::int32_t n, const EstimateScaleI16& scale, int& zeroLanes)
{
    do
    {
        for (std::int32_t k = i; k < i + 16; k += 8)
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + k),
                            exponentCorrectedQuotients(loadEight<alignedSources>(divisors + k),
                                                       loadEight<alignedSources>(dividends + k), scale, zeroLanes));
        i += 16;
    } while (n - i >= 16);
    return i;
}

std::int32_t divideI16ByEstimate(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                                 std::int32_t n, std::int32_t sf)
{
    const EstimateScaleI16 scale{_mm_set1_ps(powerOfTwoF32(sf)), _mm_set1_epi32(-sf * (1 << 23) + 1),
                                 _mm_set1_ps(powerOfTwoF32(-sf)), callerRoundsDirected()};
    int zeroLanes = 0;
    std::int32_t i = 0;
    if (addressBitsSet(dst, 14))
    {
        const std::int32_t toBoundary = 8 - static_cast<std::int32_t>((reinterpret_cast<std::uintptr_t>(dst) >> 1) & 7);
        i = toBoundary < n ? toBoundary : n;
        divPartialBlock_I16(divisors, dividends, dst, i, scale, zeroLanes);
    }
    if (n - i > 16)
    {
        const bool aligned = !addressBitsSet(divisors + i, 15) && !addressBitsSet(dividends + i, 15);
        i = aligned ? exponentCorrectedBlocks<true>(divisors, dividends, dst, i, n, scale, zeroLanes)
                    : exponentCorrectedBlocks<false>(divisors, dividends, dst, i, n, scale, zeroLanes);
    }
    if (n - i >= 8)
    {
        divPartialBlock_I16(divisors + i, dividends + i, dst + i, 8, scale, zeroLanes);
        i += 8;
    }
    if (i < n)
        divPartialBlock_I16(divisors + i, dividends + i, dst + i, n - i, scale, zeroLanes);
    return zeroLanes;
}

// The double method: multiplying d by the exact power 2^sf is the same as adding sf to its
// exponent field. A zero divisor's lane divides by 2^-100, which takes every nonzero dividend
// beyond the limits with its sign and keeps 0.
std::int16_t quotientI16InDouble(std::int16_t d, std::int16_t y, double power, int& zeroLanes)
{
    if (d == 0)
    {
        zeroLanes = 1;
        return zeroDivisorValue<std::int16_t>(y, -32768, 32767);
    }
    const double q = y / (d * power);
    return saturateToI16(convertSd(q < 32767.0 ? (q > -32768.0 ? q : -32768.0) : 32767.0));
}

__m128d quotientPairInDouble(__m128i d, __m128i y, __m128d power)
{
    const __m128d divisor = _mm_cvtepi32_pd(d);
    const __m128d scaled =
        select(_mm_cmpeq_pd(divisor, _mm_setzero_pd()), _mm_set1_pd(0x1p-100), _mm_mul_pd(divisor, power));
    return limitPd(_mm_div_pd(_mm_cvtepi32_pd(y), scaled), -32768.0, 32767.0);
}

std::int32_t divideI16InDouble(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                               std::int32_t n, std::int32_t sf)
{
    const double power = powerOfTwoF64(-sf);
    const __m128d powers = _mm_set1_pd(power);
    int zeroLanes = 0;
    std::int32_t i = 0;
    for (; i < n && addressBitsSet(dst + i, 14); ++i)
        dst[i] = quotientI16InDouble(divisors[i], dividends[i], power, zeroLanes);
    for (; n - i >= 8; i += 8)
    {
        const __m128i d8 = loadBytes(divisors + i);
        const __m128i y8 = loadBytes(dividends + i);
        zeroLanes |= _mm_movemask_epi8(_mm_cmpeq_epi16(d8, _mm_setzero_si128()));
        const __m128i d03 = widenLowI16(d8);
        const __m128i d47 = widenHighI16(d8);
        const __m128i y03 = widenLowI16(y8);
        const __m128i y47 = widenHighI16(y8);
        const __m128i low =
            convertFourPd(quotientPairInDouble(d03, y03, powers),
                          quotientPairInDouble(_mm_unpackhi_epi64(d03, d03), _mm_unpackhi_epi64(y03, y03), powers));
        const __m128i high =
            convertFourPd(quotientPairInDouble(d47, y47, powers),
                          quotientPairInDouble(_mm_unpackhi_epi64(d47, d47), _mm_unpackhi_epi64(y47, y47), powers));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(low, high));
    }
    for (; i < n; ++i)
        dst[i] = quotientI16InDouble(divisors[i], dividends[i], power, zeroLanes);
    return zeroLanes;
}

std::int32_t divideI16Scaled(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                             std::int32_t n, std::int32_t sf)
{
    if (sf > -6)
        return divideI16ByEstimate(divisors, dividends, dst, n, sf < 111 ? sf : 111);
    return divideI16InDouble(divisors, dividends, dst, n, sf > -1022 ? sf : -1022);
}
