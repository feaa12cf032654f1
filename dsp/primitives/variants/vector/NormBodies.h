// Norm kernels, written once for the builds their list entries name; SSE2 operations only. Included inside a build's
// anonymous namespace after VariantLanes.h.
//
// 16-bit norms are exact integer arithmetic, so their heads, blocks and tails decide speed only. Float norms fix
// their order: two vector accumulators A and B from +0; the first vector's address decides the
// head; blocks go half to A, half to B; tails go to A; short loads pad with +0, which the sums and
// maxima then meet like any value. Maxima are p > q ? p : q.

// ---- 16-bit: eight lanes to a vector ----

// Elements before the 16-byte (or 8-byte) boundary that the head takes: none for an odd address, an
// aligned one, or a count that does not reach past the boundary.
std::uint32_t headElements16(const std::int16_t* p, std::uint32_t count, std::uintptr_t boundary)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    if (address % 2 != 0 || address % boundary == 0)
        return 0;
    const auto k = static_cast<std::uint32_t>((boundary - address % boundary) / 2);
    return count > k ? k : 0;
}

// Element i read through memcpy: the 16-bit norms also take vectors at odd addresses.
std::int16_t element16(const std::int16_t* p, std::uint32_t i)
{
    std::int16_t x;
    std::memcpy(&x, p + i, sizeof x);
    return x;
}

__m128i load16(const std::int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i loadAligned16(const std::int16_t* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// 8, 4, 2 or 1 elements from p, the lanes not loaded zero.
__m128i loadPiece16(const std::int16_t* p, std::uint32_t elements)
{
    if (elements == 8)
        return load16(p);
    if (elements == 4)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    std::int32_t bits = 0;
    std::memcpy(&bits, p, 2 * elements);
    return _mm_cvtsi32_si128(bits);
}

// The same piece with the lanes not loaded repeating loaded ones: neutral for minima and maxima.
__m128i loadRepeatedPiece16(const std::int16_t* p, std::uint32_t elements)
{
    const __m128i v = loadPiece16(p, elements);
    if (elements == 4)
        return _mm_unpacklo_epi64(v, v);
    if (elements == 2)
        return _mm_shuffle_epi32(v, 0);
    if (elements == 1)
        return _mm_set1_epi16(static_cast<std::int16_t>(_mm_cvtsi128_si32(v)));
    return v;
}

// Unsigned 16-bit maximum from SSE2 operations.
__m128i largerUnsigned16(__m128i a, __m128i b)
{
    return _mm_add_epi16(_mm_subs_epu16(a, b), b);
}

// Lane 0 of the result combines all eight lanes.
template <class Combine>
std::int32_t acrossLanes16(__m128i v, Combine combine)
{
    v = combine(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = combine(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = combine(v, _mm_srli_epi32(v, 16));
    return _mm_extract_epi16(v, 0);
}

// 32-bit lanes, taken as unsigned, added into the two 64-bit lanes of acc.
__m128i addUnsigned32To64(__m128i acc, __m128i lanes)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_add_epi64(acc, _mm_add_epi64(_mm_unpacklo_epi32(lanes, zero), _mm_unpackhi_epi32(lanes, zero)));
}

std::int64_t sumOf64(__m128i v)
{
    return _mm_cvtsi128_si64(v) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v));
}

// A running minimum and maximum from 32767 and -32768, each negated when not positive, the larger
// wins: -32768 gives 32768, and so does an empty vector. The head goes in pieces of 4, 2 and 1.
void normInf16(const std::int16_t* src, std::uint32_t count, std::int32_t* result)
{
    __m128i low = _mm_set1_epi16(32767), high = _mm_set1_epi16(-32768);
    const auto take = [&](__m128i v)
    {
        low = _mm_min_epi16(low, v);
        high = _mm_max_epi16(high, v);
    };
    std::uint32_t i = 0;
    const std::uint32_t head = headElements16(src, count, 16);
    for (std::uint32_t piece = 4; piece >= 1; piece /= 2)
        if (head - i >= piece)
        {
            take(loadRepeatedPiece16(src + i, piece));
            i += piece;
        }
    if (reinterpret_cast<std::uintptr_t>(src + i) % 16 == 0)
        for (; count - i >= 16; i += 16)
        {
            take(loadAligned16(src + i));
            take(loadAligned16(src + i + 8));
        }
    else
        for (; count - i >= 16; i += 16)
        {
            take(load16(src + i));
            take(load16(src + i + 8));
        }
    for (std::uint32_t piece = 8; piece >= 1; piece /= 2)
        if (count - i >= piece)
        {
            take(loadRepeatedPiece16(src + i, piece));
            i += piece;
        }
    auto lowest =
        static_cast<std::int16_t>(acrossLanes16(low, [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); }));
    auto highest =
        static_cast<std::int16_t>(acrossLanes16(high, [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); }));
    const std::int32_t fromLow = lowest <= 0 ? -std::int32_t{lowest} : lowest;
    const std::int32_t fromHigh = highest <= 0 ? -std::int32_t{highest} : highest;
    *result = fromLow > fromHigh ? fromLow : fromHigh;
}

// |x| in 16 bits taken as unsigned (-32768 gives 32768), widened into 32-bit lanes.
__m128i addMagnitudes16(__m128i acc, __m128i x)
{
    const __m128i sign = _mm_srai_epi16(x, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
    const __m128i zero = _mm_setzero_si128();
    return _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(magnitude, zero), _mm_unpackhi_epi16(magnitude, zero)));
}

std::uint32_t magnitude16(std::int16_t x)
{
    return x < 0 ? static_cast<std::uint32_t>(-std::int32_t{x}) : static_cast<std::uint32_t>(x);
}

// The low 32 bits of the exact sum: 32-bit lanes wrap just as the result does.
void normL1_16(const std::int16_t* src, std::uint32_t count, std::int32_t* result)
{
    __m128i lanes = _mm_setzero_si128();
    std::uint32_t scalar = 0;
    std::uint32_t i = 0;
    for (const std::uint32_t head = headElements16(src, count, 16); i < head; ++i)
        scalar += magnitude16(element16(src, i));
    for (; count - i >= 16; i += 16)
        lanes = addMagnitudes16(addMagnitudes16(lanes, load16(src + i)), load16(src + i + 8));
    for (std::uint32_t piece = 8; piece >= 4; piece /= 2)
        if (count - i >= piece)
        {
            lanes = addMagnitudes16(lanes, loadPiece16(src + i, piece));
            i += piece;
        }
    for (; i < count; ++i)
        scalar += magnitude16(element16(src, i));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    *result = static_cast<std::int32_t>(scalar + static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes)));
}

// Pairs of squares as 32-bit sums taken unsigned (two -32768 give 2^31), widened to 64 bits.
__m128i addSquares16(__m128i acc, __m128i x)
{
    return addUnsigned32To64(acc, _mm_madd_epi16(x, x));
}

void normL2Sq16(const std::int16_t* src, std::uint32_t count, std::int64_t* result)
{
    __m128i lanes = _mm_setzero_si128();
    std::int64_t scalar = 0;
    std::uint32_t i = 0;
    for (const std::uint32_t head = headElements16(src, count, 8); i < head; ++i)
        scalar += std::int64_t{element16(src, i)} * element16(src, i);
    for (; count - i >= 16; i += 16)
        lanes = addSquares16(addSquares16(lanes, load16(src + i)), load16(src + i + 8));
    for (std::uint32_t piece = 8; piece >= 4; piece /= 2)
        if (count - i >= piece)
        {
            lanes = addSquares16(lanes, loadPiece16(src + i, piece));
            i += piece;
        }
    for (; i < count; ++i)
        scalar += std::int64_t{element16(src, i)} * element16(src, i);
    *result = scalar + sumOf64(lanes);
}

// |a - b| exactly, 0 to 65535 in unsigned 16-bit lanes: both biased by flipping the top bit, which
// keeps their order, then the saturating differences both ways joined.
__m128i distances16(__m128i a, __m128i b)
{
    const __m128i bias = _mm_set1_epi16(INT16_MIN);
    a = _mm_xor_si128(a, bias);
    b = _mm_xor_si128(b, bias);
    return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
}

// Blocks of eight distances after the head, the second vector's loads aligned where it allows.
template <class Take>
std::uint32_t distanceBlocks16(const std::int16_t* a, const std::int16_t* b, std::uint32_t i, std::uint32_t count,
                               Take take)
{
    if (reinterpret_cast<std::uintptr_t>(b + i) % 16 == 0)
        for (; count - i >= 8; i += 8)
            take(distances16(load16(a + i), loadAligned16(b + i)));
    else
        for (; count - i >= 8; i += 8)
            take(distances16(load16(a + i), load16(b + i)));
    return i;
}

void normDiffInf16(const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result)
{
    __m128i largest = _mm_setzero_si128();
    const auto take = [&](__m128i d) { largest = largerUnsigned16(largest, d); };
    // Pieces load zeros into both vectors' spare lanes: a distance of 0, neutral here.
    const auto pieces = [&](std::uint32_t& i, std::uint32_t end, std::uint32_t from)
    {
        for (std::uint32_t piece = from; piece >= 1; piece /= 2)
            if (end - i >= piece)
            {
                take(distances16(loadPiece16(a + i, piece), loadPiece16(b + i, piece)));
                i += piece;
            }
    };
    std::uint32_t i = 0;
    pieces(i, headElements16(a, count, 16), 4);
    i = distanceBlocks16(a, b, i, count, take);
    pieces(i, count, 4);
    *result = static_cast<std::uint16_t>(acrossLanes16(largest, largerUnsigned16));
}

std::int64_t distance16(std::int16_t a, std::int16_t b)
{
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

// Distances widened into four 32-bit lanes (elements 0-3 and 4-7 of a block both into lanes 0-3).
// A lane takes at most 2 x 65535 a block, so the lanes move into 64-bit totals every 32768 blocks
// and the sum stays exact for every count, not only up to 2^18 elements.
void normDiffL1_16(const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result)
{
    constexpr std::uint32_t blocksPerFlush = 32768;
    __m128i lanes = _mm_setzero_si128(), totals = _mm_setzero_si128();
    std::uint32_t blocks = 0;
    const __m128i zero = _mm_setzero_si128();
    const auto take = [&](__m128i d)
    {
        lanes = _mm_add_epi32(lanes, _mm_add_epi32(_mm_unpacklo_epi16(d, zero), _mm_unpackhi_epi16(d, zero)));
        if (++blocks == blocksPerFlush)
        {
            totals = addUnsigned32To64(totals, lanes);
            lanes = zero;
            blocks = 0;
        }
    };
    std::int64_t scalar = 0;
    std::uint32_t i = 0;
    for (const std::uint32_t head = headElements16(a, count, 16); i < head; ++i)
        scalar += distance16(element16(a, i), element16(b, i));
    i = distanceBlocks16(a, b, i, count, take);
    if (count - i >= 4)
    {
        take(distances16(loadPiece16(a + i, 4), loadPiece16(b + i, 4)));
        i += 4;
    }
    for (; i < count; ++i)
        scalar += distance16(element16(a, i), element16(b, i));
    *result = scalar + sumOf64(addUnsigned32To64(totals, lanes));
}

// A scalar loop, two elements a step from the end towards the start, then element 0 for an odd
// count.
void normDiffL2Sq16(const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result)
{
    std::int64_t sum = 0;
    std::uint32_t i = count;
    for (; i >= 2; i -= 2)
    {
        const std::int64_t d1 = distance16(element16(a, i - 1), element16(b, i - 1));
        const std::int64_t d0 = distance16(element16(a, i - 2), element16(b, i - 2));
        sum += d1 * d1 + d0 * d0;
    }
    if (i == 1)
    {
        const std::int64_t d = distance16(element16(a, 0), element16(b, 0));
        sum += d * d;
    }
    *result = sum;
}

// ---- float and double: the values each element contributes, with +0 in lanes not loaded ----

// Loads need no more than byte alignment: these kernels also take vectors off their element size.
// `aligned` loads of four floats or two doubles are for the body at a 16-byte boundary.
template <bool aligned>
__m128 loadFloats(const float* p, std::uint32_t lanes)
{
    if (lanes == 4)
        return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
    if (lanes == 2)
        return _mm_castpd_ps(_mm_loadl_pd(_mm_setzero_pd(), reinterpret_cast<const double*>(p)));
    std::int32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return _mm_castsi128_ps(_mm_cvtsi32_si128(bits));
}

template <bool aligned>
__m128d loadDoubles(const double* p, std::uint32_t lanes)
{
    if (lanes == 2)
        return aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
    return _mm_loadl_pd(_mm_setzero_pd(), p);
}

template <bool aligned>
__m128 load(const float* p, std::uint32_t lanes)
{
    return loadFloats<aligned>(p, lanes);
}
template <bool aligned>
__m128d load(const double* p, std::uint32_t lanes)
{
    return loadDoubles<aligned>(p, lanes);
}
__m128 absolute(__m128 v)
{
    return clearSign(v);
}
__m128d absolute(__m128d v)
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}
__m128 subtract(__m128 a, __m128 b)
{
    return _mm_sub_ps(a, b);
}
__m128d subtract(__m128d a, __m128d b)
{
    return _mm_sub_pd(a, b);
}
__m128 multiply(__m128 a, __m128 b)
{
    return _mm_mul_ps(a, b);
}
__m128d multiply(__m128d a, __m128d b)
{
    return _mm_mul_pd(a, b);
}
__m128 add(__m128 a, __m128 b)
{
    return _mm_add_ps(a, b);
}
__m128d add(__m128d a, __m128d b)
{
    return _mm_add_pd(a, b);
}
__m128 larger(__m128 a, __m128 b)
{
    return _mm_max_ps(a, b);
} // a > b ? a : b
__m128d larger(__m128d a, __m128d b)
{
    return _mm_max_pd(a, b);
} // a > b ? a : b

enum class Contribution
{
    magnitude,       // |x|
    square,          // x^2
    distance,        // |a - b|
    squaredDistance, // (a - b)^2
};

template <class T, Contribution contribution>
struct NormSource
{
    const T* a;
    const T* b;

    // Aligned loads where both vectors allow them, which the caller has checked.
    bool alignedFrom(std::uint32_t i) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(a + i);
        return at % 16 == 0 && (b == nullptr || reinterpret_cast<std::uintptr_t>(b + i) % 16 == 0);
    }

    template <bool aligned = false>
    auto values(std::uint32_t i, std::uint32_t lanes) const
    {
        const auto x = load<aligned>(a + i, lanes);
        if constexpr (contribution == Contribution::magnitude)
            return absolute(x);
        else if constexpr (contribution == Contribution::square)
            return multiply(x, x);
        else
        {
            const auto d = subtract(x, load<aligned>(b + i, lanes));
            if constexpr (contribution == Contribution::distance)
                return absolute(d);
            else
                return multiply(d, d);
        }
    }
};

template <bool maximum, class Reg>
Reg step(Reg acc, Reg v)
{
    if constexpr (maximum)
        return larger(acc, v);
    else
        return add(acc, v);
}

template <bool maximum, class Source>
float normF32(const Source& source, std::uint32_t count)
{
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    std::uint32_t i = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(source.a);
    if (address % 4 == 0 && address % 16 != 0)
    {
        const std::uint32_t k = static_cast<std::uint32_t>((16 - address % 16) / 4);
        if (count > k)
        {
            if (k >= 2)
            {
                a = step<maximum>(a, source.values(0, 2));
                i = 2;
            }
            if (k != 2)
            {
                a = step<maximum>(a, source.values(i, 1));
                ++i;
            }
        }
    }
    const auto body = [&](auto aligned)
    {
        for (; count - i >= 8; i += 8)
        {
            a = step<maximum>(a, source.template values<decltype(aligned)::value>(i, 4));
            b = step<maximum>(b, source.template values<decltype(aligned)::value>(i + 4, 4));
        }
    };
    if (source.alignedFrom(i))
        body(std::true_type{});
    else
        body(std::false_type{});
    if (count - i >= 4)
    {
        a = step<maximum>(a, source.values(i, 4));
        i += 4;
    }
    if (count - i >= 2)
    {
        a = step<maximum>(a, source.values(i, 2));
        i += 2;
    }
    if (count - i >= 1)
        a = step<maximum>(a, source.values(i, 1));
    alignas(16) float s[4];
    _mm_store_ps(s, step<maximum>(a, b));
    if constexpr (maximum)
    {
        const float p0 = s[0] > s[2] ? s[0] : s[2];
        const float p1 = s[1] > s[3] ? s[1] : s[3];
        return p1 > p0 ? p1 : p0;
    }
    else
        return (s[0] + s[2]) + (s[1] + s[3]);
}

// The head element goes first at an address 8 past 16; a count of 0 reads nothing and gives +0.
template <bool maximum, class Source>
double normF64(const Source& source, std::uint32_t count)
{
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    std::uint32_t i = 0;
    if (count != 0 && reinterpret_cast<std::uintptr_t>(source.a) % 16 == 8)
    {
        a = step<maximum>(a, source.values(0, 1));
        i = 1;
    }
    const auto body = [&](auto aligned)
    {
        for (; count - i >= 4; i += 4)
        {
            a = step<maximum>(a, source.template values<decltype(aligned)::value>(i, 2));
            b = step<maximum>(b, source.template values<decltype(aligned)::value>(i + 2, 2));
        }
    };
    if (source.alignedFrom(i))
        body(std::true_type{});
    else
        body(std::false_type{});
    if (count - i >= 2)
    {
        a = step<maximum>(a, source.values(i, 2));
        i += 2;
    }
    if (count - i >= 1)
        a = step<maximum>(a, source.values(i, 1));
    alignas(16) double s[2];
    _mm_store_pd(s, step<maximum>(a, b));
    if constexpr (maximum)
        return s[0] > s[1] ? s[0] : s[1];
    else
        return s[0] + s[1];
}

template <bool maximum, Contribution contribution, class T>
void normOf(const T* a, const T* b, std::uint32_t count, T* result)
{
    const NormSource<T, contribution> source{a, b};
    if constexpr (sizeof(T) == 4)
        *result = normF32<maximum>(source, count);
    else
        *result = normF64<maximum>(source, count);
}
