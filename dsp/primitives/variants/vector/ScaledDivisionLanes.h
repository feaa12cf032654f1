// Helpers of the scaled division bodies, SSE2 operations only. Included inside a build's anonymous
// namespace after VariantLanes.h.

std::int32_t limitedScaleFactor(std::int32_t sf, std::int32_t lowest, std::int32_t highest)
{
    return sf < lowest ? lowest : sf > highest ? highest : sf;
}

// 2^-sf from the exponent fields, -1022 <= -sf <= 1023 (double) or -126 <= -sf <= 127 (float).
double powerOfTwoF64(std::int32_t sf)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(1023 - sf) << 52;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float powerOfTwoF32(std::int32_t sf)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(127 - sf) << 23;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool addressBitsSet(const void* p, std::uintptr_t bits)
{
    return (reinterpret_cast<std::uintptr_t>(p) & bits) != 0;
}

// Minimum with the upper bound first, then maximum with the lower one.
__m128d limitPd(__m128d q, double lowest, double highest)
{
    return _mm_max_pd(_mm_min_pd(q, _mm_set1_pd(highest)), _mm_set1_pd(lowest));
}

// The four 16-bit values of the low half sign-extended to 32 bits.
__m128i widenLowI16(__m128i v)
{
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}

__m128i widenHighI16(__m128i v)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
}

// Four int32 from two pairs of doubles, each converted in the caller's rounding mode.
__m128i convertFourPd(__m128d low, __m128d high)
{
    return _mm_unpacklo_epi64(_mm_cvtpd_epi32(low), _mm_cvtpd_epi32(high));
}

int convertSd(double q)
{
    return _mm_cvtsd_si32(_mm_set_sd(q));
}

int convertSs(float q)
{
    return _mm_cvtss_si32(_mm_set_ss(q));
}

std::int16_t saturateToI16(std::int32_t v)
{
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// What a zero divisor yields: the type's extreme on the dividend's side, or 0 for a zero dividend.
template <class Int>
Int zeroDivisorValue(std::int64_t dividend, Int lowest, Int highest)
{
    return dividend > 0 ? highest : dividend < 0 ? lowest : Int{0};
}
