// Division of one constant by every element, dst[i] = c / src[i], for floats (through the build's
// group division, `groupDivision`) and unsigned 16-bit integers. SSE2 operations only. Included
// inside a build's anonymous namespace after FloatDivisionBodies.h, with `groupDivision` declared.

// ---- F32 ----

// The group routine's method without a zero divisor, which blocks of eight take inline.
__m128 estimatedQuotients(__m128 divisors, __m128 dividends, __m128 ones)
{
    const __m128 r = _mm_rcp_ps(divisors);
    const __m128 e = _mm_sub_ps(ones, _mm_mul_ps(divisors, r));
    const __m128 q0 = _mm_mul_ps(dividends, r);
    return _mm_add_ps(q0, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(e, q0), q0), e));
}

struct ReverseDivisionF32
{
    const float* src;
    float* dst;
    __m128 constant;
    __m128 ones;
    std::int32_t zeroDivisor;

    // The next `size` (4, 2 or 1) elements through the group routine; missing divisors are 1.0.
    // Short groups go through memory, so any byte address does.
    void group(std::int32_t size)
    {
        if (size == 4)
            _mm_storeu_ps(dst, groupDivision(_mm_loadu_ps(src), constant, ones, zeroDivisor));
        else
        {
            alignas(16) float lanes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            copyElements(lanes, src, size);
            _mm_store_ps(lanes, groupDivision(_mm_load_ps(lanes), constant, ones, zeroDivisor));
            copyElements(dst, lanes, size);
        }
        src += size;
        dst += size;
    }

    // Eight elements to a 16-byte aligned destination: a zero anywhere among them sends both
    // halves through the group routine.
    template <bool sourceAligned>
    void block8()
    {
        const __m128 low = loadPacked<sourceAligned>(src), high = loadPacked<sourceAligned>(src + 4);
        const __m128 zero = _mm_or_ps(_mm_cmpeq_ps(low, _mm_setzero_ps()), _mm_cmpeq_ps(high, _mm_setzero_ps()));
        if (_mm_movemask_ps(zero) == 0)
        {
            _mm_store_ps(dst, estimatedQuotients(low, constant, ones));
            _mm_store_ps(dst + 4, estimatedQuotients(high, constant, ones));
        }
        else
        {
            _mm_store_ps(dst, groupDivision(low, constant, ones, zeroDivisor));
            _mm_store_ps(dst + 4, groupDivision(high, constant, ones, zeroDivisor));
        }
        src += 8;
        dst += 8;
    }
};

std::int32_t divRevConstF32(const float* src, const float* constant, float* dst, std::int32_t count)
{
    ReverseDivisionF32 d{src, dst, _mm_set1_ps(*constant), _mm_set1_ps(1.0f), 0};
    const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const float* const end = src + count;
    const auto left = [&] { return end - d.src; };
    if (((address(src) | address(dst)) & 3u) != 0)
    {
        while (left() >= 4)
            d.group(4);
    }
    else
    {
        if ((address(d.dst) & 4u) != 0)
            d.group(1);
        if ((address(d.dst) & 8u) != 0 && left() >= 1)
            d.group(left() >= 2 ? 2 : 1);
        if (alignedTo<16>(d.src))
            while (left() >= 8)
                d.block8<true>();
        else
            while (left() >= 8)
                d.block8<false>();
        if (left() >= 4)
            d.group(4);
    }
    if (left() >= 2)
        d.group(2);
    if (left() >= 1)
        d.group(1);
    return d.zeroDivisor;
}

// ---- U16 ----

// A zero element gives 65535; others the float quotient, converted in the caller's rounding mode
// (it never exceeds 65535).
std::uint16_t divRevConstElement_U16(std::uint16_t x, float c, std::int32_t& indication)
{
    if (x == 0)
    {
        indication |= 1;
        return 65535;
    }
    return static_cast<std::uint16_t>(_mm_cvtss_si32(_mm_set_ss(c / static_cast<float>(x))));
}

// c / x with the estimate r of 1 / x taken to two more terms: e = 1 - x r, q1 = q0 + e q0 with
// q0 = c r, then q1 + (e e) q1.
__m128i estimatedQuotientsU16(__m128i x32, __m128 c)
{
    const __m128 x = _mm_cvtepi32_ps(x32);
    const __m128 r = _mm_rcp_ps(x);
    const __m128 e = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(x, r));
    const __m128 q0 = _mm_mul_ps(c, r);
    const __m128 q1 = _mm_add_ps(q0, _mm_mul_ps(e, q0));
    return _mm_cvtps_epi32(_mm_add_ps(q1, _mm_mul_ps(_mm_mul_ps(e, e), q1)));
}

// Eight elements; zero elements divide 1 instead and then store 65535. A quotient just above 65535
// (rounded up under a directed mode) saturates, as 32-bit lanes packed with unsigned saturation
// through the signed pack: shifted down by 32768, packed, shifted back.
__m128i divideBlock8RevU16(__m128i x, __m128 c, std::int32_t& indication)
{
    const __m128i zero = _mm_cmpeq_epi16(x, _mm_setzero_si128());
    indication |= _mm_movemask_epi8(zero);
    const __m128i safe = _mm_or_si128(x, _mm_and_si128(zero, _mm_set1_epi16(1)));
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i low = _mm_sub_epi32(estimatedQuotientsU16(_mm_unpacklo_epi16(safe, _mm_setzero_si128()), c), bias);
    const __m128i high = _mm_sub_epi32(estimatedQuotientsU16(_mm_unpackhi_epi16(safe, _mm_setzero_si128()), c), bias);
    const __m128i packed = _mm_xor_si128(_mm_packs_epi32(low, high), _mm_set1_epi16(-32768));
    return _mm_or_si128(packed, zero);
}

std::int32_t divRevConstU16(const std::uint16_t* src, std::uint16_t constant, std::uint16_t* dst, std::int32_t count)
{
    const float c = constant;
    const __m128 cs = _mm_set1_ps(c);
    std::int32_t indication = 0;
    const std::int64_t n = count;
    std::int64_t i = 0;
    while ((reinterpret_cast<std::uintptr_t>(dst + i) & 14u) != 0)
    {
        dst[i] = divRevConstElement_U16(src[i], c, indication);
        if (++i >= n)
            return indication;
    }
    if (alignedTo<16>(src + i))
        for (; n - i >= 8; i += 8)
            _mm_store_si128(
                reinterpret_cast<__m128i*>(dst + i),
                divideBlock8RevU16(_mm_load_si128(reinterpret_cast<const __m128i*>(src + i)), cs, indication));
    else
        for (; n - i >= 8; i += 8)
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + i),
                            divideBlock8RevU16(loadBytes(src + i), cs, indication));
    for (; i < n; ++i)
        dst[i] = divRevConstElement_U16(src[i], c, indication);
    return indication;
}
