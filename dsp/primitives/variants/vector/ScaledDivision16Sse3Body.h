// Scaled 16-bit division of the SSE3 build. Included inside the build's anonymous namespace after
// ScaledDivisionEstimate.h.
//
// From sf = -5 up the scale is a shift: of the divisor for sf >= 0 (D = d << sf, Y = y), of the
// dividend for sf < 0 (Y = y << -sf, D = d), so that both stay exact in single precision. Single
// elements divide exactly; blocks of 8 use the refined estimate, the pattern adjustment and the
// exact-neighbour check after the conversion, with a zero divisor counting as 2^-15 times the
// dividend's shift, which saturates every nonzero quotient. Above sf = 16 d << sf would not fit
// 32 bits, and every quotient lies within one half as at 16. From sf = -6 down: (y F) / d in
// double, F = 2^-sf from a float exponent field, which saturates every nonzero quotient below -127.

struct ShiftScaleI16
{
    std::int32_t divisorShift;
    std::int32_t dividendShift;
    __m128 zeroDivisor;
    bool directed; // the caller's rounding mode is not to nearest
};

ShiftScaleI16 shiftScaleI16(std::int32_t sf)
{
    if (sf >= 0)
        return {sf, 0, _mm_set1_ps(0x1p-15f), callerRoundsDirected()};
    return {0, -sf, _mm_set1_ps(powerOfTwoF32(sf + 15)), callerRoundsDirected()};
}

// Single elements: one exact float division of the shifted operands.
std::int16_t divElementShiftDivisor_I16(std::int16_t d, std::int16_t y, std::int32_t shift, int& zeroLanes)
{
    if (d == 0)
    {
        zeroLanes = 1;
        return zeroDivisorValue<std::int16_t>(y, -32768, 32767);
    }
    return saturateToI16(convertSs(static_cast<float>(y) / static_cast<float>(d * (1 << shift))));
}

std::int16_t divElementShiftDividend_I16(std::int16_t d, std::int16_t y, std::int32_t shift, int& zeroLanes)
{
    if (d == 0)
    {
        zeroLanes = 1;
        return zeroDivisorValue<std::int16_t>(y, -32768, 32767);
    }
    return saturateToI16(convertSs(static_cast<float>(y * (1 << shift)) / static_cast<float>(d)));
}

// Eight quotients by the estimate; the zero divisors' lane bits go to zeroLanes.
__m128i shiftedBlockQuotientsI16(__m128i d, __m128i y, const ShiftScaleI16& scale, int& zeroLanes)
{
    const __m128i zero = _mm_cmpeq_epi16(d, _mm_setzero_si128());
    zeroLanes |= _mm_movemask_epi8(zero);
    const __m128i divisorShift = _mm_cvtsi32_si128(scale.divisorShift);
    const __m128i dividendShift = _mm_cvtsi32_si128(scale.dividendShift);
    const auto half = [&](__m128i d4, __m128i y4, __m128i zeroMask)
    {
        const __m128 divisor =
            select(_mm_castsi128_ps(zeroMask), scale.zeroDivisor, _mm_cvtepi32_ps(_mm_sll_epi32(d4, divisorShift)));
        const __m128 dividend = _mm_cvtepi32_ps(_mm_sll_epi32(y4, dividendShift));
        const __m128 q = refinedQuotient(dividend, divisor);
        const __m128i converted = _mm_cvtps_epi32(snappedToShortPattern(q, _mm_set1_epi32(1)));
        return scale.directed ? exactNeighbourTaken(converted, dividend, divisor, zeroMask) : converted;
    };
    const __m128i low = half(widenLowI16(d), widenLowI16(y), _mm_unpacklo_epi16(zero, zero));
    const __m128i high = half(widenHighI16(d), widenHighI16(y), _mm_unpackhi_epi16(zero, zero));
    return _mm_packs_epi32(low, high);
}

// Blocks of 8 while at least 8 remain; the destination is 16-byte aligned here.
template <bool alignedSources>
std::int32_t shiftedBlocksI16(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                              std::int32_t i, std::int32_t n, const ShiftScaleI16& scale, int& zeroLanes)
{
    for (; n - i >= 8; i += 8)
    {
        const __m128i d =
            alignedSources ? _mm_load_si128(reinterpret_cast<const __m128i*>(divisors + i)) : loadBytes(divisors + i);
        const __m128i y =
            alignedSources ? _mm_load_si128(reinterpret_cast<const __m128i*>(dividends + i)) : loadBytes(dividends + i);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), shiftedBlockQuotientsI16(d, y, scale, zeroLanes));
    }
    return i;
}

std::int32_t divideI16ByShift(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                              std::int32_t n, std::int32_t sf)
{
    const ShiftScaleI16 scale = shiftScaleI16(sf);
    const auto element = sf >= 0 ? divElementShiftDivisor_I16 : divElementShiftDividend_I16;
    const std::int32_t shift = sf >= 0 ? sf : -sf;
    int zeroLanes = 0;
    std::int32_t i = 0;
    for (; i < n && addressBitsSet(dst + i, 14); ++i)
        dst[i] = element(divisors[i], dividends[i], shift, zeroLanes);
    const bool aligned = !addressBitsSet(divisors + i, 15) && !addressBitsSet(dividends + i, 15);
    i = aligned ? shiftedBlocksI16<true>(divisors, dividends, dst, i, n, scale, zeroLanes)
                : shiftedBlocksI16<false>(divisors, dividends, dst, i, n, scale, zeroLanes);
    for (; i < n; ++i)
        dst[i] = element(divisors[i], dividends[i], shift, zeroLanes);
    return zeroLanes != 0 ? 1 : 0;
}

// Two quotients (y F) / d in the low lanes; a zero divisor divides by 2^-100, which takes any
// nonzero y F (at least 64) beyond the limits with its sign and keeps 0.
__m128i scaledPairInDouble(__m128i d, __m128i y, __m128d factor)
{
    const __m128d divisor = _mm_cvtepi32_pd(d);
    const __m128d usable = select(_mm_cmpeq_pd(divisor, _mm_setzero_pd()), _mm_set1_pd(0x1p-100), divisor);
    const __m128d q = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(y), factor), usable);
    const __m128i converted = _mm_cvtpd_epi32(limitPd(q, -32768.0, 32767.0));
    return _mm_packs_epi32(converted, converted);
}

__m128i loadTwoI16(const std::int16_t* p)
{
    std::int32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return _mm_cvtsi32_si128(bits);
}

std::int16_t divElementDouble_I16(std::int16_t d, std::int16_t y, __m128d factor, int& zeroLanes)
{
    zeroLanes |= d == 0 ? 1 : 0;
    return static_cast<std::int16_t>(
        _mm_cvtsi128_si32(scaledPairInDouble(_mm_cvtsi32_si128(d), _mm_cvtsi32_si128(y), factor)));
}

std::int32_t divideI16InDouble(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                               std::int32_t n, std::int32_t sf)
{
    const __m128d factor = _mm_set1_pd(static_cast<double>(powerOfTwoF32(sf)));
    int zeroLanes = 0;
    std::int32_t i = 0;
    if (addressBitsSet(dst, 2))
    {
        dst[0] = divElementDouble_I16(divisors[0], dividends[0], factor, zeroLanes);
        i = 1;
    }
    for (; n - i >= 2; i += 2)
    {
        const __m128i d = loadTwoI16(divisors + i);
        zeroLanes |= _mm_movemask_epi8(_mm_cmpeq_epi16(d, _mm_setzero_si128())) & 0xF;
        const std::int32_t q =
            _mm_cvtsi128_si32(scaledPairInDouble(widenLowI16(d), widenLowI16(loadTwoI16(dividends + i)), factor));
        std::memcpy(dst + i, &q, sizeof q);
    }
    if (i < n)
        dst[i] = divElementDouble_I16(divisors[i], dividends[i], factor, zeroLanes);
    return zeroLanes != 0 ? 1 : 0;
}

std::int32_t divideI16Scaled(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                             std::int32_t n, std::int32_t sf)
{
    if (sf > -6)
        return divideI16ByShift(divisors, dividends, dst, n, sf < 16 ? sf : 16);
    return divideI16InDouble(divisors, dividends, dst, n, sf > -127 ? sf : -127);
}
