// Scaled 8-bit unsigned division, the same code in the builds its list entries name;
// SSE2 operations only.
// Included inside a build's anonymous namespace after ScaledDivisionEstimate.h.
//
// The scale is a shift of the divisor (sf >= 0) or of the dividend (sf < 0); single elements divide
// exactly, blocks of 8 use the refined estimate and, as the 16-bit blocks do, the pattern
// adjustment: without it an exact quotient such as 6 / 3 comes out just below or above 2, which a
// directed rounding mode turns into 1 or 3. Below sf = -23 the shifted dividend would not fit
// 32 bits and every nonzero quotient saturates; from sf = 9 up every quotient lies below one half,
// and the shift stops at 9 so that the shifted divisor stays exact.

struct ShiftScaleU8
{
    std::int32_t divisorShift;
    std::int32_t dividendShift;
    __m128 zeroDivisor; // 2^-15 times the dividend's shift: 255 for every nonzero dividend
};

ShiftScaleU8 shiftScaleU8(std::int32_t sf)
{
    const std::int32_t s = limitedScaleFactor(sf, -23, 9);
    if (s >= 0)
        return {s, 0, _mm_set1_ps(0x1p-15f)};
    return {0, -s, _mm_set1_ps(powerOfTwoF32(s + 15))};
}

// Single elements: one exact float division of the shifted operands (a quotient at most 255 for a
// shifted divisor, saturated for a shifted dividend).
std::uint8_t divElementShiftDivisor_U8(std::uint8_t d, std::uint8_t y, std::int32_t shift, int& zeroDivisors)
{
    if (d == 0)
    {
        zeroDivisors = 1;
        return y != 0 ? 255 : 0;
    }
    return static_cast<std::uint8_t>(convertSs(static_cast<float>(y) / static_cast<float>(d << shift)));
}

std::uint8_t divElementShiftDividend_U8(std::uint8_t d, std::uint8_t y, std::int32_t shift, int& zeroDivisors)
{
    if (d == 0)
    {
        zeroDivisors = 1;
        return y != 0 ? 255 : 0;
    }
    const int rounded = convertSs(static_cast<float>(y << shift) / static_cast<float>(d));
    return static_cast<std::uint8_t>(rounded > 255 ? 255 : rounded);
}

// Eight bytes: divisors and dividends widened to 32-bit lanes, shifted, divided by the estimate.
__m128i shiftedBlockQuotientsU8(__m128i d, __m128i y, const ShiftScaleU8& scale, int& zeroDivisors)
{
    const __m128i none = _mm_setzero_si128();
    const __m128i d16 = _mm_unpacklo_epi8(d, none);
    const __m128i y16 = _mm_unpacklo_epi8(y, none);
    const __m128i zero = _mm_cmpeq_epi16(d16, none);
    zeroDivisors |= _mm_movemask_epi8(zero);
    const __m128i divisorShift = _mm_cvtsi32_si128(scale.divisorShift);
    const __m128i dividendShift = _mm_cvtsi32_si128(scale.dividendShift);
    const auto half = [&](__m128i d4, __m128i y4, __m128i zeroMask)
    {
        const __m128 divisor =
            select(_mm_castsi128_ps(zeroMask), scale.zeroDivisor, _mm_cvtepi32_ps(_mm_sll_epi32(d4, divisorShift)));
        const __m128 q = refinedQuotient(_mm_cvtepi32_ps(_mm_sll_epi32(y4, dividendShift)), divisor);
        return _mm_cvtps_epi32(snappedToShortPattern(q, _mm_set1_epi32(1)));
    };
    const __m128i low =
        half(_mm_unpacklo_epi16(d16, none), _mm_unpacklo_epi16(y16, none), _mm_unpacklo_epi16(zero, zero));
    const __m128i high =
        half(_mm_unpackhi_epi16(d16, none), _mm_unpackhi_epi16(y16, none), _mm_unpackhi_epi16(zero, zero));
    const __m128i words = _mm_packs_epi32(low, high);
    return _mm_packus_epi16(words, words);
}

std::int32_t divideU8Scaled(const std::uint8_t* divisors, const std::uint8_t* dividends, std::uint8_t* dst,
                            std::int32_t n, std::int32_t sf)
{
    const ShiftScaleU8 scale = shiftScaleU8(sf);
    const auto element = scale.dividendShift == 0 ? divElementShiftDivisor_U8 : divElementShiftDividend_U8;
    const std::int32_t shift = scale.divisorShift + scale.dividendShift;
    int zeroDivisors = 0;
    std::int32_t i = 0;
    for (; i < n && addressBitsSet(dst + i, 7); ++i)
        dst[i] = element(divisors[i], dividends[i], shift, zeroDivisors);
    for (; n - i >= 8; i += 8)
    {
        const __m128i q = shiftedBlockQuotientsU8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(divisors + i)),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dividends + i)),
                                                  scale, zeroDivisors);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), q);
    }
    for (; i < n; ++i)
        dst[i] = element(divisors[i], dividends[i], shift, zeroDivisors);
    return zeroDivisors != 0 ? 1 : 0;
}
