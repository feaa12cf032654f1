// Extremes with their index, for the builds their list entries name: the smallest or largest double of a
// vector with the index of its first occurrence, and the 16-bit pieces of such a search (the
// extreme over aligned blocks, then the first element equal to it). Included inside a build's
// anonymous namespace after FillExtremeLanes.h.
//
// The double steps (stepLanes, stepLow) decide NaNs and signed zeros by the order in which elements
// meet the accumulators; the index search then looks for the winner's bits, which makes the
// reported index that of the first element with those bits.

namespace fillExtreme
{
// The first index whose element has `value`'s bits: with an odd count element 0 alone, then pairs.
// The value came from the vector, so the search ends inside it.
std::int32_t firstIndexOfBits(const double* src, std::uint32_t count, double value)
{
    std::int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const __m128i target = _mm_set1_epi64x(bits);
    std::uint32_t i = 0;
    if (count % 2 == 1)
    {
        if (readOne(reinterpret_cast<const std::int64_t*>(src)) == bits)
            return 0;
        i = 1;
    }
    for (; i < count; i += 2)
    {
        // 64-bit equality from two 32-bit halves: no 64-bit compare below SSE4.1.
        const __m128i halves = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), target);
        const __m128i whole = _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
        const int found = _mm_movemask_pd(_mm_castsi128_pd(whole));
        if (found != 0)
            return static_cast<std::int32_t>(i) + ((found & 1) != 0 ? 0 : 1);
    }
    return 0;
}

// A count of 0 reads and writes nothing.
template <bool greatest>
void extremeWithIndexF64(const double* src, std::uint32_t count, double* valueOut, std::int32_t* indexOut)
{
    if (count == 0)
        return;
    __m128d a = _mm_set1_pd(src[0]);
    __m128d b = a;
    const double* p = src;
    std::uint32_t n = count;
    if ((reinterpret_cast<std::uintptr_t>(src) & 8) != 0)
    {
        a = stepLow<greatest>(a, _mm_load_sd(p));
        ++p;
        --n;
    }
    for (; n >= 4; n -= 4, p += 4)
    {
        a = stepLanes<greatest>(a, _mm_loadu_pd(p));
        b = stepLanes<greatest>(b, _mm_loadu_pd(p + 2));
    }
    for (; n > 0; --n, ++p)
        a = stepLow<greatest>(a, _mm_load_sd(p));
    const __m128d m = stepLanes<greatest>(a, b);
    const double value = _mm_cvtsd_f64(stepLow<greatest>(m, _mm_unpackhi_pd(m, m)));
    *valueOut = value;
    *indexOut = firstIndexOfBits(src, count, value);
}

// count is a positive multiple of 16 and src 16-byte aligned.
template <bool greatest>
std::int32_t blockExtreme16(const std::int16_t* src, std::uint32_t count)
{
    const auto* v = reinterpret_cast<const __m128i*>(src);
    __m128i a = _mm_load_si128(v);
    __m128i b = _mm_load_si128(v + 1);
    for (std::uint32_t k = 2; k < count / 8; k += 2)
    {
        a = step16<greatest>(a, _mm_load_si128(v + k));
        b = step16<greatest>(b, _mm_load_si128(v + k + 1));
    }
    return fold16<greatest>(step16<greatest>(a, b));
}

// Unbounded: the caller passes a value that occurs, normally the extreme just found.
std::int32_t findFirst16(const std::int16_t* src, std::int32_t value)
{
    const auto wanted = static_cast<std::int16_t>(value);
    const __m128i target = _mm_set1_epi16(wanted);
    for (std::int32_t group = 0;; group += 16)
    {
        const auto* v = reinterpret_cast<const __m128i*>(src + group);
        const __m128i equal =
            _mm_or_si128(_mm_cmpeq_epi16(_mm_load_si128(v), target), _mm_cmpeq_epi16(_mm_load_si128(v + 1), target));
        if (_mm_movemask_epi8(equal) != 0)
            for (std::int32_t k = 0;; ++k)
                if (src[group + k] == wanted)
                    return group + k;
    }
}
} // namespace fillExtreme
