// The largest or smallest element of a double or 16-bit vector with a 64-bit count, for the builds
// their list entries name (the same 128-bit code in each). Included inside a build's anonymous
// namespace after FillExtremeLanes.h. A count below 2 stores src[0].

namespace fillExtreme
{
template <bool aligned>
__m128d loadPair(const double* p)
{
    return aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
}

// Lane j of accumulator k meets the elements 2k + j modulo 8 after the peel, so NaNs and signed
// zeros come out the same in every build, though the peel makes them depend on the address.
template <bool greatest, bool aligned>
__m128d extremeLanesF64(__m128d a0, const double* p, std::int64_t n)
{
    if (n >= 8)
    {
        __m128d a1 = a0, a2 = a0, a3 = a0;
        for (; n >= 8; n -= 8, p += 8)
        {
            a0 = stepLanes<greatest>(a0, loadPair<aligned>(p));
            a1 = stepLanes<greatest>(a1, loadPair<aligned>(p + 2));
            a2 = stepLanes<greatest>(a2, loadPair<aligned>(p + 4));
            a3 = stepLanes<greatest>(a3, loadPair<aligned>(p + 6));
        }
        a0 = stepLanes<greatest>(a0, a1);
        a2 = stepLanes<greatest>(a2, a3);
        a0 = stepLanes<greatest>(a0, a2);
    }
    if (n >= 4)
    {
        a0 = stepLanes<greatest>(a0, loadPair<aligned>(p));
        a0 = stepLanes<greatest>(a0, loadPair<aligned>(p + 2));
        p += 4;
        n -= 4;
    }
    if (n >= 2)
    {
        a0 = stepLanes<greatest>(a0, loadPair<aligned>(p));
        p += 2;
        n -= 2;
    }
    if (n >= 1)
        a0 = stepLow<greatest>(a0, loadLowDouble(p));
    return a0;
}

template <bool greatest>
void extremeF64(const double* src, std::int64_t n, double* out)
{
    const __m128d first = _mm_set1_pd(readOne(src)); // src need not be 8-byte aligned
    const double* p = src;
    // At 8 past 16 element 0 is taken as seen in both lanes; elsewhere it meets lane 0 again.
    if ((reinterpret_cast<std::uintptr_t>(src) & 8) != 0)
    {
        ++p;
        --n;
    }
    const __m128d a =
        alignedTo<16>(p) ? extremeLanesF64<greatest, true>(first, p, n) : extremeLanesF64<greatest, false>(first, p, n);
    *out = _mm_cvtsd_f64(stepLow<greatest>(_mm_unpackhi_pd(a, a), a));
}

// 8 or more elements: the first eight seed the lanes, blocks run from p (where the seed covers
// everything before it) and one unaligned load of the last eight covers the rest.
template <bool greatest, bool aligned>
__m128i extremeLanes16(const std::int16_t* src, const std::int16_t* p, const std::int16_t* end)
{
    const auto load = [](const std::int16_t* at)
    {
        return aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(at))
                       : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    if (end - p >= 32)
    {
        __m128i a1 = acc, a2 = acc, a3 = acc;
        for (; end - p >= 32; p += 32)
        {
            acc = step16<greatest>(acc, load(p));
            a1 = step16<greatest>(a1, load(p + 8));
            a2 = step16<greatest>(a2, load(p + 16));
            a3 = step16<greatest>(a3, load(p + 24));
        }
        acc = step16<greatest>(step16<greatest>(acc, a1), step16<greatest>(a2, a3));
    }
    if (end - p >= 16)
    {
        acc = step16<greatest>(step16<greatest>(acc, load(p)), load(p + 8));
        p += 16;
    }
    if (end - p >= 8)
    {
        acc = step16<greatest>(acc, load(p));
        p += 8;
    }
    if (end != p)
        acc = step16<greatest>(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 8)));
    return acc;
}

// Reads nothing outside src[0] .. src[max(n, 1) - 1]: short vectors compare overlapping windows.
template <bool greatest>
void extremeI16(const std::int16_t* src, std::int64_t n, std::int16_t* out)
{
    std::int32_t result;
    if (n < 2)
        result = readOne(src); // an odd address is allowed
    else if (n < 4)
    {
        const __m128i v = step16<greatest>(loadLow4(src), loadLow4(src + n - 2)); // lanes 0 and 1
        result = static_cast<std::int16_t>(_mm_cvtsi128_si32(step16<greatest>(v, _mm_srli_epi32(v, 16))) & 0xFFFF);
    }
    else if (n < 8)
    {
        __m128i v = step16<greatest>(loadLow8(src), loadLow8(src + n - 4)); // lanes 0 to 3
        v = step16<greatest>(v, _mm_srli_epi64(v, 32));
        result = static_cast<std::int16_t>(_mm_cvtsi128_si32(step16<greatest>(v, _mm_srli_epi32(v, 16))) & 0xFFFF);
    }
    else
    {
        const std::int16_t* end = src + n;
        const auto address = reinterpret_cast<std::uintptr_t>(src);
        __m128i lanes;
        if (address % 16 == 0)
            lanes = extremeLanes16<greatest, true>(src, src, end);
        else if (address % 2 != 0)
            lanes = extremeLanes16<greatest, false>(src, src, end);
        else
            lanes = extremeLanes16<greatest, true>(src, src + (16 - address % 16) / 2, end);
        result = fold16<greatest>(lanes);
    }
    *out = static_cast<std::int16_t>(result);
}
} // namespace fillExtreme
