// Scaled division of 16-bit and 8-bit arrays by one constant, written once for the builds their list
// entries name; SSE2 operations only, but for the SSE4.1 build's byte widening. Included inside a build's
// anonymous namespace after ScaledDivisionLanes.h.
//
// One single-precision factor G = 2^-sf / float(c) per call; each element is float(x) G rounded
// once, converted in the caller's mode and saturated. Beyond sf = 64 every quotient already lies
// below one half (G stays normal there, so flush-to-zero cannot change the rounding); below -127
// 2^-sf would not fit a float, and every nonzero quotient saturates as at -127.

constexpr float largestFloatBelow2To31 = 2147483520.0f;

float constantFactor(std::int32_t c, std::int32_t sf)
{
    return powerOfTwoF32(limitedScaleFactor(sf, -127, 64)) / static_cast<float>(c);
}

// Products beyond the 32-bit conversion are limited first (a NaN product of a zero constant goes
// to the upper limit); the limiting is left out where no product can get there.
template <bool limited>
__m128i productsToI32(__m128i x, __m128 g)
{
    __m128 p = _mm_mul_ps(_mm_cvtepi32_ps(x), g);
    if constexpr (limited)
        p = _mm_max_ps(_mm_min_ps(p, _mm_set1_ps(largestFloatBelow2To31)), _mm_set1_ps(-2147483648.0f));
    return _mm_cvtps_epi32(p);
}

template <bool limited>
std::int16_t constantQuotientI16(std::int16_t x, __m128 g)
{
    return static_cast<std::int16_t>(
        _mm_cvtsi128_si32(_mm_packs_epi32(productsToI32<limited>(_mm_cvtsi32_si128(x), g), _mm_setzero_si128())));
}

template <bool limited, bool alignedSource>
std::int32_t constantBlocksI16(const std::int16_t* src, std::int16_t* dst, std::int32_t i, std::int32_t n, __m128 g)
{
    for (; n - i >= 8; i += 8)
    {
        const __m128i x =
            alignedSource ? _mm_load_si128(reinterpret_cast<const __m128i*>(src + i)) : loadBytes(src + i);
        _mm_store_si128(
            reinterpret_cast<__m128i*>(dst + i),
            _mm_packs_epi32(productsToI32<limited>(widenLowI16(x), g), productsToI32<limited>(widenHighI16(x), g)));
    }
    return i;
}

template <bool limited>
void divideI16ByConstant(const std::int16_t* src, std::int16_t* dst, std::int32_t n, __m128 g)
{
    std::int32_t i = 0;
    for (; i < n && addressBitsSet(dst + i, 15); ++i)
        dst[i] = constantQuotientI16<limited>(src[i], g);
    i = addressBitsSet(src + i, 15) ? constantBlocksI16<limited, false>(src, dst, i, n, g)
                                    : constantBlocksI16<limited, true>(src, dst, i, n, g);
    if (n - i >= 4)
    {
        const __m128i q =
            productsToI32<limited>(widenLowI16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i))), g);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(q, q));
        i += 4;
    }
    if (n - i >= 2)
    {
        std::int32_t pair;
        std::memcpy(&pair, src + i, sizeof pair);
        const __m128i q = productsToI32<limited>(widenLowI16(_mm_cvtsi32_si128(pair)), g);
        pair = _mm_cvtsi128_si32(_mm_packs_epi32(q, q));
        std::memcpy(dst + i, &pair, sizeof pair);
        i += 2;
    }
    if (i < n)
        dst[i] = constantQuotientI16<limited>(src[i], g);
}

void divideI16ByConstantScaled(const std::int16_t* src, std::int16_t c, std::int16_t* dst, std::int32_t n,
                               std::int32_t sf)
{
    const float g = constantFactor(c, sf);
    // The largest product magnitude is 32768 |G|; a negative G reaches +32768 |G| at x = -32768.
    const float largest = 32768.0f * (g < 0.0f ? -g : g);
    if (largest <= largestFloatBelow2To31)
        divideI16ByConstant<false>(src, dst, n, _mm_set1_ps(g));
    else
        divideI16ByConstant<true>(src, dst, n, _mm_set1_ps(g));
}

// Four bytes of 16 (group k: bytes 4k .. 4k + 3) as 32-bit integers.
template <int group>
__m128i bytesToI32(__m128i bytes)
{
#ifdef __SSE4_1__
    constexpr char z = -1; // a shuffle index with the top bit set writes 0
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(4 * group, z, z, z, 4 * group + 1, z, z, z, 4 * group + 2, z, z, z,
                                                 4 * group + 3, z, z, z));
#else
    const __m128i none = _mm_setzero_si128();
    const __m128i words = group < 2 ? _mm_unpacklo_epi8(bytes, none) : _mm_unpackhi_epi8(bytes, none);
    return group % 2 == 0 ? _mm_unpacklo_epi16(words, none) : _mm_unpackhi_epi16(words, none);
#endif
}

// Products are limited below 2^31 (2^31 and above go to 255) and pass a signed 16-bit stage.
__m128i productsToU8Words(__m128i x, __m128 g)
{
    return _mm_cvtps_epi32(_mm_min_ps(_mm_mul_ps(_mm_cvtepi32_ps(x), g), _mm_set1_ps(largestFloatBelow2To31)));
}

__m128i bytesOfWords(__m128i low, __m128i high)
{
    const __m128i words = _mm_packs_epi32(low, high);
    return _mm_packus_epi16(words, words);
}

std::uint8_t constantQuotientU8(std::uint8_t x, __m128 g)
{
    return static_cast<std::uint8_t>(
        _mm_cvtsi128_si32(bytesOfWords(productsToU8Words(_mm_cvtsi32_si128(x), g), _mm_setzero_si128())));
}

template <bool alignedSource>
std::int32_t constantBlocksU8(const std::uint8_t* src, std::uint8_t* dst, std::int32_t i, std::int32_t n, __m128 g)
{
    for (; n - i >= 16; i += 16)
    {
        const __m128i x =
            alignedSource ? _mm_load_si128(reinterpret_cast<const __m128i*>(src + i)) : loadBytes(src + i);
        const __m128i low =
            _mm_packs_epi32(productsToU8Words(bytesToI32<0>(x), g), productsToU8Words(bytesToI32<1>(x), g));
        const __m128i high =
            _mm_packs_epi32(productsToU8Words(bytesToI32<2>(x), g), productsToU8Words(bytesToI32<3>(x), g));
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(low, high));
    }
    return i;
}

void divideU8ByConstantScaled(const std::uint8_t* src, std::uint8_t c, std::uint8_t* dst, std::int32_t n,
                              std::int32_t sf)
{
    const __m128 g = _mm_set1_ps(constantFactor(c, sf));
    std::int32_t i = 0;
    for (; i < n && addressBitsSet(dst + i, 15); ++i)
        dst[i] = constantQuotientU8(src[i], g);
    i = addressBitsSet(src + i, 15) ? constantBlocksU8<false>(src, dst, i, n, g)
                                    : constantBlocksU8<true>(src, dst, i, n, g);
    if (n - i >= 8)
    {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i),
                         bytesOfWords(productsToU8Words(bytesToI32<0>(x), g), productsToU8Words(bytesToI32<1>(x), g)));
        i += 8;
    }
    const auto fewBytes = [&](std::size_t width)
    {
        std::int32_t bytes = 0;
        std::memcpy(&bytes, src + i, width);
        const std::int32_t q = _mm_cvtsi128_si32(
            bytesOfWords(productsToU8Words(bytesToI32<0>(_mm_cvtsi32_si128(bytes)), g), _mm_setzero_si128()));
        std::memcpy(dst + i, &q, width);
        i += static_cast<std::int32_t>(width);
    };
    if (n - i >= 4)
        fewBytes(4);
    if (n - i >= 2)
        fewBytes(2);
    if (i < n)
        dst[i] = constantQuotientU8(src[i], g);
}
