// Scaled division of complex 16-bit values, written once for the builds their list entries name; SSE2
// operations only. Included inside a build's anonymous namespace after ScaledDivisionLanes.h.
//
// One complex value per 32-bit lane, real part in the low half. |d|^2 and the numerators of
// y conj(d) come exactly from 16-bit multiply-adds; each part is then num (F / den) in double,
// limited to the 16-bit range and converted in the caller's mode. Beyond sf = +-64 every nonzero
// part already lies below 2^-33 or beyond 2^33, so F = 2^-sf stays a normal double.

__m128d scaleFactorForCI16(std::int32_t sf)
{
    return _mm_set1_pd(powerOfTwoF64(limitedScaleFactor(sf, -64, 64)));
}

// Sums of two 16-bit products lie within -2^31 + 2^16 .. 2^31, so a sum that wrapped to -2^31 was
// +2^31. The two low lanes, as doubles.
__m128d exactSumsPd(__m128i sums)
{
    const __m128d v = _mm_cvtepi32_pd(sums);
    return select(_mm_cmpeq_pd(v, _mm_set1_pd(-2147483648.0)), _mm_set1_pd(2147483648.0), v);
}

struct ComplexNumerators
{
    __m128i re; // yr dr + yi di
    __m128i im; // yi dr - yr di
};

ComplexNumerators numeratorsOf(__m128i d, __m128i y)
{
    // -di = ~di + 1, and ~di never overflows: yi dr - yr di = (yi dr + yr ~di) + yr.
    const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(y, 0xB1), 0xB1);
    const __m128i mixed = _mm_xor_si128(d, _mm_set1_epi32(static_cast<int>(0xFFFF0000u)));
    const __m128i yr = _mm_srai_epi32(_mm_slli_epi32(y, 16), 16);
    return {_mm_madd_epi16(y, d), _mm_add_epi32(_mm_madd_epi16(swapped, mixed), yr)};
}

// Eight 16-bit parts of four quotients: lanes 0 and 1 scaled by g01, lanes 2 and 3 by g23.
__m128i scaledComplexParts(const ComplexNumerators& num, __m128d g01, __m128d g23)
{
    const auto pair = [](__m128i re, __m128i im, __m128d g)
    {
        const __m128i reParts = _mm_cvtpd_epi32(limitPd(_mm_mul_pd(exactSumsPd(re), g), -32768.0, 32767.0));
        const __m128i imParts = _mm_cvtpd_epi32(limitPd(_mm_mul_pd(exactSumsPd(im), g), -32768.0, 32767.0));
        return _mm_unpacklo_epi32(reParts, imParts);
    };
    return _mm_packs_epi32(pair(num.re, num.im, g01),
                           pair(_mm_unpackhi_epi64(num.re, num.re), _mm_unpackhi_epi64(num.im, num.im), g23));
}

// Four quotients with one packed division per two. A zero divisor becomes 1 - 1i with a zero
// dividend, so its lane computes 0 + 0i; its lane bit goes to zeroLanes.
__m128i complexQuotients(__m128i d, __m128i y, __m128d factor, int lanes, int& zeroLanes)
{
    const __m128i zero = _mm_cmpeq_epi32(d, _mm_setzero_si128());
    zeroLanes |= _mm_movemask_ps(_mm_castsi128_ps(zero)) & lanes;
    const __m128i divisor = select(zero, _mm_set1_epi32(static_cast<int>(0xFFFF0001u)), d);
    const __m128i den = _mm_madd_epi16(divisor, divisor);
    const __m128d g01 = _mm_div_pd(factor, exactSumsPd(den));
    const __m128d g23 = _mm_div_pd(factor, exactSumsPd(_mm_unpackhi_epi64(den, den)));
    return scaledComplexParts(numeratorsOf(divisor, _mm_andnot_si128(zero, y)), g01, g23);
}

__m128i loadComplexI16(const std::int16_t* p)
{
    std::int32_t word;
    std::memcpy(&word, p, sizeof word);
    return _mm_set1_epi32(word);
}

void storeComplexI16(std::int16_t* p, __m128i parts)
{
    const std::int32_t word = _mm_cvtsi128_si32(parts);
    std::memcpy(p, &word, sizeof word);
}

// One value; its parts are always limited before the conversion, so one element routine serves
// every scale factor.
void divElementClamped_CI16(const std::int16_t* d, const std::int16_t* y, std::int16_t* dst, __m128d factor,
                            int& zeroLanes)
{
    storeComplexI16(dst, complexQuotients(loadComplexI16(d), loadComplexI16(y), factor, 1, zeroLanes));
}

std::int32_t divideCI16Scaled(const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst,
                              std::int32_t n, std::int32_t sf)
{
    const __m128d factor = scaleFactorForCI16(sf);
    int zeroLanes = 0;
    const auto single = [&](std::int32_t i)
    { divElementClamped_CI16(divisors + 2 * i, dividends + 2 * i, dst + 2 * i, factor, zeroLanes); };
    std::int32_t i = 0;
    if (addressBitsSet(dst, 12))
    {
        single(i++);
        for (; i < n && addressBitsSet(dst + 2 * i, 12); ++i)
            single(i);
    }
    for (; n - i >= 4; i += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dst + 2 * i),
            complexQuotients(loadBytes(divisors + 2 * i), loadBytes(dividends + 2 * i), factor, 15, zeroLanes));
    for (; i < n; ++i)
        single(i);
    return zeroLanes != 0 ? 1 : 0;
}

// c = (-32768, -32768) gives |c|^2 = 2^31, which the unwrapping above also covers.
struct ComplexConstant
{
    __m128i c;
    __m128d g;
};

template <bool alignedSource>
std::int32_t constantQuotientBlocks(const std::int16_t* src, std::int16_t* dst, std::int32_t i, std::int32_t n,
                                    const ComplexConstant& k)
{
    for (; n - i >= 4; i += 4)
    {
        const __m128i x =
            alignedSource ? _mm_load_si128(reinterpret_cast<const __m128i*>(src + 2 * i)) : loadBytes(src + 2 * i);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + 2 * i), scaledComplexParts(numeratorsOf(k.c, x), k.g, k.g));
    }
    return i;
}

void divideCI16ByConstantScaled(const std::int16_t* src, std::uint32_t c, std::int16_t* dst, std::int32_t n,
                                std::int32_t sf)
{
    const __m128i constant = _mm_set1_epi32(static_cast<int>(c));
    const ComplexConstant k{constant,
                            _mm_div_pd(scaleFactorForCI16(sf), exactSumsPd(_mm_madd_epi16(constant, constant)))};
    std::int32_t i = 0;
    for (; i < n && addressBitsSet(dst + 2 * i, 15); ++i)
        storeComplexI16(dst + 2 * i, scaledComplexParts(numeratorsOf(constant, loadComplexI16(src + 2 * i)), k.g, k.g));
    i = addressBitsSet(src + 2 * i, 15) ? constantQuotientBlocks<false>(src, dst, i, n, k)
                                        : constantQuotientBlocks<true>(src, dst, i, n, k);
    if (n - i >= 2)
    {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 2 * i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i),
                         scaledComplexParts(numeratorsOf(constant, x), k.g, k.g));
        i += 2;
    }
    if (i < n)
        storeComplexI16(dst + 2 * i, scaledComplexParts(numeratorsOf(constant, loadComplexI16(src + 2 * i)), k.g, k.g));
}
