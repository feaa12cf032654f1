// Absolute-value kernels, for the builds their list entries name. Included inside a build's anonymous
// namespace after FillExtremeLanes.h. Integer results saturate (-32768 and -2^31 map to the type's
// maximum), by SSE4.1's absolute-value instructions where the build has them and by sign masks
// where it does not; both give the same bits, and the single elements of the head follow
// the same rule.

namespace fillExtreme
{
struct AbsoluteF64
{
    using T = double;
    static constexpr std::int32_t blockElements = 8;
    static constexpr bool headUntilAligned = false; // at most one element: dst is 8-byte aligned

    static T one(T x)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits &= ~(std::uint64_t{1} << 63);
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    static __m128i many(__m128i v)
    {
        return _mm_andnot_si128(_mm_set1_epi64x(static_cast<long long>(std::uint64_t{1} << 63)), v);
    }
};

struct AbsoluteI16
{
    using T = std::int16_t;
    static constexpr std::int32_t blockElements = 16;
    static constexpr bool headUntilAligned = true;

    static T one(T x) { return x == INT16_MIN ? T{INT16_MAX} : static_cast<T>(x < 0 ? -x : x); }
#ifdef __SSE4_1__
    static __m128i many(__m128i v)
    {
        return _mm_abs_epi16(_mm_max_epi16(v, _mm_set1_epi16(-32767)));
    }
#else
    // (x ^ s) - s with signed saturation, s the sign mask: -32768 gives 32767 + 1, held at 32767.
    static __m128i many(__m128i v)
    {
        const __m128i s = _mm_srai_epi16(v, 15);
        return _mm_subs_epi16(_mm_xor_si128(v, s), s);
    }
#endif
};

struct AbsoluteI32
{
    using T = std::int32_t;
    static constexpr std::int32_t blockElements = 8;
    static constexpr bool headUntilAligned = true;

    static T one(T x) { return x == INT32_MIN ? T{INT32_MAX} : (x < 0 ? -x : x); }
#ifdef __SSE4_1__
    // The absolute value leaves -2^31 negative; flipping all its bits gives 2^31 - 1.
    static __m128i many(__m128i v)
    {
        const __m128i a = _mm_abs_epi32(v);
        return _mm_xor_si128(a, _mm_srai_epi32(a, 31));
    }
#else
    // (x ^ s) - (s ^ e), e marking -2^31: its complement 2^31 - 1 is then left as it is.
    static __m128i many(__m128i v)
    {
        const __m128i s = _mm_srai_epi32(v, 31);
        const __m128i e = _mm_cmpeq_epi32(v, _mm_set1_epi32(INT32_MIN));
        return _mm_sub_epi32(_mm_xor_si128(v, s), _mm_xor_si128(s, e));
    }
#endif
};

template <bool alignedSource, bool alignedDestination>
void transformVector(const void* from, void* to, __m128i (*op)(__m128i))
{
    const __m128i v = alignedSource ? _mm_load_si128(static_cast<const __m128i*>(from))
                                    : _mm_loadu_si128(static_cast<const __m128i*>(from));
    if constexpr (alignedDestination)
        _mm_store_si128(static_cast<__m128i*>(to), op(v));
    else
        _mm_storeu_si128(static_cast<__m128i*>(to), op(v));
}

// Whole blocks from src + i to dst + i; returns the index after the last one.
template <class Kind, bool alignedSource, bool alignedDestination>
std::int32_t absoluteBlocks(const typename Kind::T* src, typename Kind::T* dst, std::int32_t i, std::int32_t count)
{
    constexpr std::int32_t perVector = 16 / sizeof(typename Kind::T);
    for (; count - i >= Kind::blockElements; i += Kind::blockElements)
        for (std::int32_t v = 0; v < Kind::blockElements; v += perVector)
            transformVector<alignedSource, alignedDestination>(src + i + v, dst + i + v, Kind::many);
    return i;
}

// Singles until dst is 16-byte aligned, blocks, then halves of a block down to one element.
// src may be dst: every vector is loaded before it is stored.
template <class Kind>
void absoluteEach(const typename Kind::T* src, typename Kind::T* dst, std::int32_t count)
{
    using T = typename Kind::T;
    std::int32_t i = 0;
    if constexpr (Kind::headUntilAligned)
        for (; i < count && !alignedTo<16>(dst + i); ++i)
            writeOne(dst + i, Kind::one(readOne(src + i)));
    else if (count > 0 && reinterpret_cast<std::uintptr_t>(dst) % 16 == 8)
    {
        writeOne(dst, Kind::one(readOne(src)));
        i = 1;
    }
    const bool alignedSource = alignedTo<16>(src + i);
    if (!alignedTo<16>(dst + i))
        i = absoluteBlocks<Kind, false, false>(src, dst, i, count);
    else if (alignedSource)
        i = absoluteBlocks<Kind, true, true>(src, dst, i, count);
    else
        i = absoluteBlocks<Kind, false, true>(src, dst, i, count);
    for (std::int32_t piece = Kind::blockElements / 2; piece > 0 && i < count; piece /= 2)
    {
        if ((count - i) < piece)
            continue;
        const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(piece);
        if (bytes >= 16)
            for (std::size_t at = 0; at < bytes; at += 16)
                transformVector<false, false>(reinterpret_cast<const unsigned char*>(src + i) + at,
                                              reinterpret_cast<unsigned char*>(dst + i) + at, Kind::many);
        else if (bytes == 8)
            storeLow8(dst + i, Kind::many(loadLow8(src + i)));
        else if (bytes == 4)
            storeLow4(dst + i, Kind::many(loadLow4(src + i)));
        else
            writeOne(dst + i, Kind::one(readOne(src + i)));
        i += piece;
    }
}
} // namespace fillExtreme
