// Scaled integer magnitudes, written once for the builds their list entries name; SSE2 operations
// only. Included inside a build's anonymous namespace after VariantLanes.h, with
// MELVORA_VARIANT_BUILD defined (it names the build's block routines). The head, the blocks and the tails of a sign
// class give every element the same value.
//
// 16-bit results: round(sqrt(s) 2^-sf), ties to even, capped at 32767, from a float estimate and
// one exact 32-bit integer test that moves it up by one where needed, so the result does not
// depend on the processor's estimate. From |sf| = 15 on the result follows directly from s.

#include "dsp/primitives/variants/vector/BuildName.h"
#include "dsp/primitives/variants/vector/PartialVectors.h"

// ScaleZero, ScaleDown (sf > 0) and ScaleUp (sf < 0): each sign class has its own loop.
enum class ScaleClass
{
    zero,
    down,
    up,
};

struct RootScale
{
    std::int32_t sf;
    __m128 halfFactor; // 0.5 2^-sf, by halving or doubling 0.5, as exact as sf allows
    __m128i shift;     // 2 |sf|: multiplies by 4^|sf|
    __m128i quarter;   // 4^sf / 4 (ScaleDown)
};

// From sf = 16 and sf = -15 on the results follow from the sum alone and nothing here is used.
RootScale rootScaleFor(std::int32_t sf)
{
    if (sf >= 16 || sf <= -15)
        return {sf, _mm_setzero_ps(), _mm_setzero_si128(), _mm_setzero_si128()};
    float half = 0.5f;
    for (std::int32_t k = 0; k < sf; ++k)
        half *= 0.5f;
    for (std::int32_t k = 0; k > sf; --k)
        half *= 2.0f;
    const std::int32_t magnitude = sf < 0 ? -sf : sf;
    return {sf, _mm_set1_ps(half), _mm_cvtsi32_si128(2 * magnitude), _mm_set1_epi32(sf > 0 ? 1 << (2 * sf - 2) : 0)};
}

__m128i atMost(__m128i v, std::int32_t cap)
{
    const __m128i limit = _mm_set1_epi32(cap);
    const __m128i above = _mm_cmpgt_epi32(v, limit);
    return _mm_or_si128(_mm_and_si128(above, limit), _mm_andnot_si128(above, v));
}

// q^2 for 0 <= q <= 32767: the 16-bit multiply-add of q with itself, the high halves being zero.
__m128i squareOfSmall(__m128i q)
{
    return _mm_madd_epi16(q, q);
}

// The rounded roots of four 32-bit sums of squares (2^31 arrives wrapped to -2^31) in a sign class
// whose sf is below 16 and above -15; lanes may hold 32768, which the saturating pack makes 32767.
// `zeroOrWrapped` tells that some lane's sum is 0 or wrapped, which only then needs the fix-up.
template <ScaleClass scaleClass>
__m128i roundedRoots(__m128i s, const RootScale& scale, bool zeroOrWrapped)
{
    __m128 sumAsFloat = _mm_cvtepi32_ps(s);
    __m128 r;
    if (zeroOrWrapped)
    {
        // A zero sum takes the estimate of 3.0, so that 0 times an infinite estimate cannot make a NaN.
        const __m128 zeroSum = _mm_castsi128_ps(_mm_cmpeq_epi32(s, _mm_setzero_si128()));
        sumAsFloat = clearSign(sumAsFloat);
        r = _mm_rsqrt_ps(select(zeroSum, _mm_set1_ps(3.0f), sumAsFloat));
    }
    else
        r = _mm_rsqrt_ps(sumAsFloat);
    const __m128 t = _mm_mul_ps(sumAsFloat, r);
    const __m128 u = _mm_mul_ps(r, t);
    const __m128 v = _mm_sub_ps(_mm_set1_ps(3.0f), u);
    const __m128 w = _mm_mul_ps(v, scale.halfFactor);
    __m128i q = _mm_cvttps_epi32(_mm_mul_ps(t, w));
    __m128i up;
    if constexpr (scaleClass == ScaleClass::zero)
    {
        q = atMost(q, 32767);
        up = _mm_cmpgt_epi32(_mm_sub_epi32(s, q), squareOfSmall(q)); // s > q^2 + q: sqrt(s) > q + 1/2
    }
    else if constexpr (scaleClass == ScaleClass::down)
    {
        // s - 4^sf/4 - q 4^sf + (q mod 2) > q^2 4^sf: above q + 1/2, or on it with q odd.
        const __m128i left =
            _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(s, scale.quarter), _mm_sll_epi32(q, scale.shift)),
                          _mm_and_si128(q, _mm_set1_epi32(1)));
        up = _mm_cmpgt_epi32(left, _mm_sll_epi32(squareOfSmall(q), scale.shift));
    }
    else
    {
        q = atMost(q, 32767);
        up = _mm_cmpgt_epi32(atMost(_mm_sub_epi32(_mm_sll_epi32(s, scale.shift), squareOfSmall(q)), 32767), q);
    }
    return _mm_sub_epi32(q, up);
}

// The results that follow from s alone: sf = 16 gives 1 above s = 2^30 (2^30 itself is a tie to
// 0), sf <= -15 gives 32767 for every nonzero sum.
__m128i rootsAtScale16(__m128i s)
{
    const __m128i bias = _mm_set1_epi32(INT32_MIN); // unsigned compare: the wrapped 2^31 counts as 2^31
    return _mm_srli_epi32(_mm_cmpgt_epi32(_mm_xor_si128(s, bias), _mm_xor_si128(_mm_set1_epi32(1 << 30), bias)), 31);
}

__m128i rootsWhenEnlargedBeyondRange(__m128i s)
{
    return _mm_andnot_si128(_mm_cmpeq_epi32(s, _mm_setzero_si128()), _mm_set1_epi32(32767));
}

// Some sum of the four is 0 or wrapped: one mask test.
bool zeroOrWrappedSum(__m128i s)
{
    return _mm_movemask_epi8(_mm_cmpgt_epi32(_mm_set1_epi32(1), s)) != 0;
}

// The roots of a sign class, including the factors decided by the sum alone.
template <ScaleClass scaleClass>
__m128i rootsInClass(__m128i s, const RootScale& scale, bool zeroOrWrapped)
{
    if constexpr (scaleClass == ScaleClass::down)
    {
        if (scale.sf >= 17) // below one half for every input
            return _mm_setzero_si128();
        if (scale.sf == 16)
            return rootsAtScale16(s);
    }
    if constexpr (scaleClass == ScaleClass::up)
        if (scale.sf <= -15)
            return rootsWhenEnlargedBeyondRange(s);
    return roundedRoots<scaleClass>(s, scale, zeroOrWrapped);
}

// Up to four elements (4, 2 or 1) from lanes already paired (re, im): the block routines of the
// heads and tails.
template <ScaleClass scaleClass>
void rootsOfUpToFour(__m128i pairs, std::int16_t* dst, std::int32_t count, const RootScale& scale)
{
    const __m128i s = _mm_madd_epi16(pairs, pairs);
    const __m128i roots = rootsInClass<scaleClass>(s, scale, zeroOrWrappedSum(s));
    storeLowBytes(dst, _mm_packs_epi32(roots, roots), sizeof(std::int16_t) * static_cast<std::size_t>(count));
}

// Eight elements from two registers of four pairs each, the fix-up decided once for the block.
template <ScaleClass scaleClass>
__m128i scaledRootsOfEight(__m128i lowPairs, __m128i highPairs, const RootScale& scale)
{
    const __m128i low = _mm_madd_epi16(lowPairs, lowPairs);
    const __m128i high = _mm_madd_epi16(highPairs, highPairs);
    const __m128i one = _mm_set1_epi32(1);
    const bool zeroOrWrapped =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(one, low), _mm_cmpgt_epi32(one, high))) != 0;
    return _mm_packs_epi32(rootsInClass<scaleClass>(low, scale, zeroOrWrapped),
                           rootsInClass<scaleClass>(high, scale, zeroOrWrapped));
}

__m128i interleavedPairs(const std::int16_t* src, std::int32_t count)
{
    return loadLowBytes(src, 2 * sizeof(std::int16_t) * static_cast<std::size_t>(count));
}

__m128i splitPairs(const std::int16_t* re, const std::int16_t* im, std::int32_t count)
{
    const std::size_t bytes = sizeof(std::int16_t) * static_cast<std::size_t>(count);
    return _mm_unpacklo_epi16(loadLowBytes(re, bytes), loadLowBytes(im, bytes));
}

void MELVORA_IN_BUILD(magnitudeBlock4_CI16_ScaleZero)(const std::int16_t* src, std::int16_t* dst, std::int32_t count,
                                                      const RootScale& scale)
{
    rootsOfUpToFour<ScaleClass::zero>(interleavedPairs(src, count), dst, count, scale);
}

void MELVORA_IN_BUILD(magnitudeBlock4_CI16_ScaleDown)(const std::int16_t* src, std::int16_t* dst, std::int32_t count,
                                                      const RootScale& scale)
{
    rootsOfUpToFour<ScaleClass::down>(interleavedPairs(src, count), dst, count, scale);
}

void MELVORA_IN_BUILD(magnitudeBlock4_CI16_ScaleUp)(const std::int16_t* src, std::int16_t* dst, std::int32_t count,
                                                    const RootScale& scale)
{
    rootsOfUpToFour<ScaleClass::up>(interleavedPairs(src, count), dst, count, scale);
}

void MELVORA_IN_BUILD(magnitudeBlock4_I16_Split_ScaleZero)(__m128i pairs, std::int16_t* dst, std::int32_t count,
                                                           const RootScale& scale)
{
    rootsOfUpToFour<ScaleClass::zero>(pairs, dst, count, scale);
}

void MELVORA_IN_BUILD(magnitudeBlock4_I16_Split_ScaleDown)(__m128i pairs, std::int16_t* dst, std::int32_t count,
                                                           const RootScale& scale)
{
    rootsOfUpToFour<ScaleClass::down>(pairs, dst, count, scale);
}

void MELVORA_IN_BUILD(magnitudeBlock4_I16_Split_ScaleUp)(__m128i pairs, std::int16_t* dst, std::int32_t count,
                                                         const RootScale& scale)
{
    rootsOfUpToFour<ScaleClass::up>(pairs, dst, count, scale);
}

// Blocks of eight interleaved elements (32 bytes in, 16 out); returns how many it took.
template <ScaleClass scaleClass, bool srcAligned, bool dstAligned>
std::int32_t interleavedScaledBlocks(const std::int16_t* src, std::int16_t* dst, std::int32_t n, const RootScale& scale)
{
    std::int32_t i = 0;
    for (; n - i >= 8; i += 8)
    {
        const auto* in = reinterpret_cast<const __m128i*>(src + 2 * i);
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        const __m128i roots = srcAligned
                                  ? scaledRootsOfEight<scaleClass>(_mm_load_si128(in), _mm_load_si128(in + 1), scale)
                                  : scaledRootsOfEight<scaleClass>(_mm_loadu_si128(in), _mm_loadu_si128(in + 1), scale);
        if constexpr (dstAligned)
            _mm_store_si128(out, roots);
        else
            _mm_storeu_si128(out, roots);
    }
    return i;
}

// The head runs until src is 16-byte aligned; a src that is not even 4-byte aligned never gets
// there, so its head stops within 4 bytes past a boundary and the unaligned loop takes over.
template <ScaleClass scaleClass, class Block4>
void interleavedScaledMagnitudes(const std::int16_t* src, std::int16_t* dst, std::int32_t n, const RootScale& scale,
                                 Block4 block4)
{
    std::int32_t i = 0;
    for (; i < n && addressValue(src + 2 * i) % 16 >= 4; ++i)
        block4(src + 2 * i, dst + i, 1, scale);
    const bool srcAligned = addressValue(src + 2 * i) % 16 == 0, dstAligned = addressValue(dst + i) % 16 == 0;
    if (srcAligned)
        i += dstAligned ? interleavedScaledBlocks<scaleClass, true, true>(src + 2 * i, dst + i, n - i, scale)
                        : interleavedScaledBlocks<scaleClass, true, false>(src + 2 * i, dst + i, n - i, scale);
    else
        i += dstAligned ? interleavedScaledBlocks<scaleClass, false, true>(src + 2 * i, dst + i, n - i, scale)
                        : interleavedScaledBlocks<scaleClass, false, false>(src + 2 * i, dst + i, n - i, scale);
    for (std::int32_t tail = 4; tail >= 1; tail /= 2)
        if (n - i >= tail)
        {
            block4(src + 2 * i, dst + i, tail, scale);
            i += tail;
        }
}

// The sum is symmetric, so the arrays may change roles: the first one is the one the head aligns
// (an odd one never gets there: its head stops within 2 bytes past a boundary).
template <ScaleClass scaleClass, class Block4>
void splitScaledMagnitudes(const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n,
                           const RootScale& scale, Block4 block4)
{
    if (addressValue(re) % 4 != 0)
    {
        const std::int16_t* first = im;
        im = re;
        re = first;
    }
    std::int32_t i = 0;
    for (; i < n && addressValue(re + i) % 16 >= 2; ++i)
        block4(splitPairs(re + i, im + i, 1), dst + i, 1, scale);
    const bool firstAligned = addressValue(re + i) % 16 == 0;
    for (; n - i >= 8; i += 8)
    {
        const auto* first = reinterpret_cast<const __m128i*>(re + i);
        const __m128i real = firstAligned ? _mm_load_si128(first) : _mm_loadu_si128(first);
        const __m128i imaginary = _mm_loadu_si128(reinterpret_cast<const __m128i*>(im + i));
        const __m128i roots = scaledRootsOfEight<scaleClass>(_mm_unpacklo_epi16(real, imaginary),
                                                             _mm_unpackhi_epi16(real, imaginary), scale);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), roots);
    }
    for (std::int32_t tail = 4; tail >= 1; tail /= 2)
        if (n - i >= tail)
        {
            block4(splitPairs(re + i, im + i, tail), dst + i, tail, scale);
            i += tail;
        }
}

// The scale factor's sign is tested once; each class has its own loops.
void magnitudeCI16Scaled(const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    const RootScale scale = rootScaleFor(sf);
    if (sf == 0)
        interleavedScaledMagnitudes<ScaleClass::zero>(src, dst, n, scale,
                                                      MELVORA_IN_BUILD(magnitudeBlock4_CI16_ScaleZero));
    else if (sf > 0)
        interleavedScaledMagnitudes<ScaleClass::down>(src, dst, n, scale,
                                                      MELVORA_IN_BUILD(magnitudeBlock4_CI16_ScaleDown));
    else
        interleavedScaledMagnitudes<ScaleClass::up>(src, dst, n, scale, MELVORA_IN_BUILD(magnitudeBlock4_CI16_ScaleUp));
}

void magnitudeSplitI16Scaled(const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n,
                             std::int32_t sf)
{
    const RootScale scale = rootScaleFor(sf);
    if (sf == 0)
        splitScaledMagnitudes<ScaleClass::zero>(re, im, dst, n, scale,
                                                MELVORA_IN_BUILD(magnitudeBlock4_I16_Split_ScaleZero));
    else if (sf > 0)
        splitScaledMagnitudes<ScaleClass::down>(re, im, dst, n, scale,
                                                MELVORA_IN_BUILD(magnitudeBlock4_I16_Split_ScaleDown));
    else
        splitScaledMagnitudes<ScaleClass::up>(re, im, dst, n, scale,
                                              MELVORA_IN_BUILD(magnitudeBlock4_I16_Split_ScaleUp));
}
