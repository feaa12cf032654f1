// Integer square roots of 16-bit inputs with a scale factor, signed and unsigned, written once
// for the builds their list entries name; SSE2 operations only. Included inside a build's anonymous
// namespace after VariantLanes.h and IntegerRootLanes.h.
//
// round(sqrt(x) 2^-sf) to nearest, ties to even, at most 32767 or 65535: a float estimate of the
// root is truncated to a candidate, and one exact integer comparison moves it up by one where the
// scaled root lies at or beyond the candidate + 1/2. The candidate must be within 1/2 of the
// scaled root on every processor: the bare estimate (relative error at most 1.5 2^-12) is close
// enough for the roots of scale factors above 0 (at most 128); the others, up to 65535, take one
// Newton step first.

namespace squareRoots
{
enum class RootScaling
{
    up,       // sf <= 0: roots of x 4^-sf, up to 2^16 after limiting x
    down,     // 1 <= sf up to the width's last factor with results above 0
    saturate, // sf <= -16: every positive input gives the cap
    vanish,   // beyond the last factor every root lies below 1/2
};

struct RootPlan
{
    RootScaling scaling;
    std::int32_t sf;
    std::int32_t cap;      // 32767 or 65535
    __m128 rootFactor;     // up: -0.5 2^-sf, the Newton step's constant with the scale folded in
    __m128i squareShift;   // up: -2 sf; down: sf - 1
    std::int32_t largestX; // up: inputs above it give x 4^-sf of 2^32 or more, so the cap
    __m128 downScale;      // down: 4^-sf
};

// `largestInput` bounds the inputs (below 2^31); from `lastDown` + 1 on every result is 0.
RootPlan rootPlan(std::int32_t sf, std::int32_t cap, std::int32_t largestInput = 65535, std::int32_t lastDown = 8)
{
    RootPlan p{};
    p.sf = sf;
    p.cap = cap;
    if (sf > lastDown)
        p.scaling = RootScaling::vanish;
    else if (sf <= -16)
        p.scaling = RootScaling::saturate;
    else if (sf >= 1)
    {
        p.scaling = RootScaling::down;
        p.squareShift = _mm_cvtsi32_si128(sf - 1);
        p.downScale = _mm_castsi128_ps(_mm_set1_epi32((127 - 2 * sf) << 23));
    }
    else
    {
        p.scaling = RootScaling::up;
        p.rootFactor = _mm_castsi128_ps(
            _mm_set1_epi32(static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(126 - sf) << 23)));
        p.squareShift = _mm_cvtsi32_si128(-2 * sf);
        const std::uint32_t largest = 0xFFFFFFFFu >> (-2 * sf);
        p.largestX =
            largest < static_cast<std::uint32_t>(largestInput) ? static_cast<std::int32_t>(largest) : largestInput;
    }
    return p;
}

// 2^-119 keeps the estimate finite for x = 0 and is lost in the rounding of any x >= 1.
__m128 estimateOperand(__m128 v)
{
    return _mm_add_ps(v, _mm_set1_ps(0x1p-119f));
}

// sqrt(v) from the 1/sqrt estimate with one Newton step; a power-of-two scale of the root rides
// on the step's constant -0.5.
__m128 refinedRoot(__m128 v, __m128 minusHalfFactor)
{
    const __m128 y = _mm_rsqrt_ps(v);
    const __m128 vy = _mm_mul_ps(v, y);
    return _mm_mul_ps(_mm_mul_ps(minusHalfFactor, vy), _mm_sub_ps(_mm_mul_ps(y, vy), _mm_set1_ps(3.0f)));
}

// sf <= 0, inputs 0 <= x < 2^31: the refined root of x times 2^-sf truncated to r, then r + 1
// where X = x 4^-sf exceeds r^2 + r. Inputs whose X would reach 2^32 get the cap.
__m128i roundedRootsUp(__m128i x, const RootPlan& p)
{
    const __m128i limited = atMostInt(x, p.largestX);
    const __m128i r =
        atMostInt(_mm_cvttps_epi32(refinedRoot(estimateOperand(_mm_cvtepi32_ps(limited)), p.rootFactor)), 65535);
    // X - r^2 is small whatever X and r (up to 2^32 - 1 and 65535) are, so its 32-bit wrap is exact.
    const __m128i X = _mm_sll_epi32(limited, p.squareShift);
    const __m128i up = _mm_cmpgt_epi32(_mm_sub_epi32(X, squareLow32(r)), r);
    const __m128i beyond = _mm_cmpgt_epi32(x, _mm_set1_epi32(p.largestX));
    return select(beyond, _mm_set1_epi32(p.cap), atMostInt(_mm_sub_epi32(r, up), p.cap));
}

// The rounded scaled roots of four inputs 0 <= x <= 65535.
__m128i scaledRoots16(__m128i x, const RootPlan& p)
{
    switch (p.scaling)
    {
    case RootScaling::vanish:
        return _mm_setzero_si128();
    case RootScaling::saturate:
        return _mm_and_si128(_mm_cmpgt_epi32(x, _mm_setzero_si128()), _mm_set1_epi32(p.cap));
    case RootScaling::down:
    {
        const __m128 v = estimateOperand(_mm_mul_ps(_mm_cvtepi32_ps(x), p.downScale));
        const __m128i c = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_rsqrt_ps(v)));
        // Up from c when x + (c & 1) > (c + 1/2)^2 4^sf: ties go to the even neighbour.
        const __m128i one = _mm_set1_epi32(1);
        const __m128i edge = _mm_sll_epi32(_mm_add_epi32(_mm_add_epi32(c, c), one), p.squareShift);
        const __m128i up = _mm_cmpgt_epi32(_mm_add_epi32(x, _mm_and_si128(c, one)), squareLow32(edge));
        return _mm_sub_epi32(c, up);
    }
    case RootScaling::up:
        break;
    }
    return roundedRootsUp(x, p);
}

// Eight results from eight inputs; `negatives` gathers the signed inputs' bits.
template <bool isSigned>
__m128i scaledRootsOfEight(__m128i in, const RootPlan& p, __m128i& negatives)
{
    __m128i lo, hi;
    if (isSigned)
    {
        negatives = _mm_or_si128(negatives, in);
        const __m128i x = _mm_max_epi16(in, _mm_setzero_si128());
        lo = _mm_unpacklo_epi16(x, _mm_setzero_si128());
        hi = _mm_unpackhi_epi16(x, _mm_setzero_si128());
        return _mm_packs_epi32(scaledRoots16(lo, p), scaledRoots16(hi, p));
    }
    lo = _mm_unpacklo_epi16(in, _mm_setzero_si128());
    hi = _mm_unpackhi_epi16(in, _mm_setzero_si128());
    // Results up to 65535 go through the signed pack offset by 32768.
    const __m128i offset = _mm_set1_epi32(32768);
    const __m128i packed =
        _mm_packs_epi32(_mm_sub_epi32(scaledRoots16(lo, p), offset), _mm_sub_epi32(scaledRoots16(hi, p), offset));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<std::int16_t>(0x8000)));
}

// 1 to 7 elements as one block whose other lanes repeat the first.
template <bool isSigned, class T>
void partialRootsOfEight(const T* src, T* dst, std::int32_t count, const RootPlan& p, __m128i& negatives)
{
    alignas(16) T lanes[8];
    for (std::int32_t k = 0; k < 8; ++k)
        lanes[k] = src[k < count ? k : 0];
    _mm_store_si128(
        reinterpret_cast<__m128i*>(lanes),
        scaledRootsOfEight<isSigned>(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)), p, negatives));
    copyElements(dst, lanes, count);
}

// A head up to dst's 16-byte boundary, blocks of eight, a remainder; returns the sign bits seen.
template <bool isSigned, class T>
std::int32_t integerSqrt16(const T* src, T* dst, std::int32_t n, std::int32_t sf)
{
    const RootPlan p = rootPlan(sf, isSigned ? 32767 : 65535);
    __m128i negatives = _mm_setzero_si128();
    const std::uintptr_t misalignment = reinterpret_cast<std::uintptr_t>(dst) & 15;
    std::int32_t i =
        misalignment == 0 || misalignment % 2 != 0 ? 0 : static_cast<std::int32_t>((16 - misalignment) / 2);
    i = i < n ? i : n;
    if (i > 0)
        partialRootsOfEight<isSigned>(src, dst, i, p, negatives);
    const bool alignedSrc = (reinterpret_cast<std::uintptr_t>(src + i) & 15) == 0;
    const bool alignedDst = (reinterpret_cast<std::uintptr_t>(dst + i) & 15) == 0;
    for (; i + 8 <= n; i += 8)
    {
        const auto* from = reinterpret_cast<const __m128i*>(src + i);
        auto* to = reinterpret_cast<__m128i*>(dst + i);
        const __m128i w =
            scaledRootsOfEight<isSigned>(alignedSrc ? _mm_load_si128(from) : _mm_loadu_si128(from), p, negatives);
        if (alignedDst)
            _mm_store_si128(to, w);
        else
            _mm_storeu_si128(to, w);
    }
    if (i < n)
        partialRootsOfEight<isSigned>(src + i, dst + i, n - i, p, negatives);
    return _mm_movemask_epi8(negatives) & 0xAAAA;
}

std::int32_t sqrtI16Scaled(const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    return integerSqrt16<true>(src, dst, n, sf);
}

// Above 8 every root is below 1/2: zeros, and no input is read.
void sqrtU16Scaled(const std::uint16_t* src, std::uint16_t* dst, std::int32_t n, std::int32_t sf)
{
    if (sf > 8)
        std::memset(dst, 0, sizeof(std::uint16_t) * static_cast<std::size_t>(n));
    else
        integerSqrt16<false>(src, dst, n, sf);
}
} // namespace squareRoots
