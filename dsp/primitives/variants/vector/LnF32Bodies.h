// Natural logarithms in single precision: of floats, and of 32- and 16-bit integers scaled by
// S = 2^-sf and rounded back to integers. Written once for the builds their list entries name; SSE2
// operations only. Included inside a build's anonymous namespace after VariantLanes.h.
//
// x = 2^k f with f in [0.7071, 1.4142), s = (f - 1) / (f + 1) and ln x = k ln2 + s P(s^2). Long
// enough runs go through blocks of eight in two passes: the first reduces and divides (elements i
// and i + 4 share one division), the second evaluates and stores, so the divisions' latency stays
// apart from the polynomial. The head before the blocks and the tail after them go four at a time
// with a division each, which can differ from the shared one in the last bit.

#include "dsp/primitives/variants/vector/LnStatus.h"

constexpr float lnF32Ln2 = 0x1.62e43p-1f;

// Where a member keeps the block range's k and s between its two passes: the work buffer (16-byte
// aligned, past the scaled members' header) and, out of place, the destination itself.
enum class LnStash
{
    kInWorkSInDst, // 32 bytes of work per block
    sInWorkKInDst, // 32 bytes of work per block, k saturated to 16 bits in a 16-bit destination
    kThenSInWork,  // 64 bytes of work per block
    sThenKInWork,  // 64 bytes of work per block
};

// S and S ln2 in every lane; the float member uses neither.
struct LnScale
{
    __m128 s;
    __m128 sLn2;
};

struct LnReduced
{
    __m128i k;
    __m128 f;
};

// The exponent and the mantissa from the bits alone, so denormals, infinities and NaNs reduce too;
// a set sign bit drives k beyond -62 or 63, into the special path.
LnReduced lnReduce(__m128 x)
{
    const __m128i bits = _mm_castps_si128(x);
    const __m128i signAndExponent = _mm_and_si128(bits, _mm_set1_epi32(static_cast<int>(0xff800000)));
    const __m128i t = _mm_srai_epi32(_mm_sub_epi32(signAndExponent, _mm_set1_epi32(0x3f000000)), 23);
    const __m128i fraction = _mm_and_si128(bits, _mm_set1_epi32(0x007fffff));
    // t counts from 0.5: a fraction below 3504f2 puts f in [1, 1.4142) with k = t - 1, the others
    // in [0.7071, 1) with k = t.
    const __m128i belowThreshold = _mm_cmplt_epi32(fraction, _mm_set1_epi32(0x3504f2));
    const __m128i exponentField =
        _mm_or_si128(_mm_set1_epi32(0x3f000000), _mm_and_si128(belowThreshold, _mm_set1_epi32(0x00800000)));
    return {_mm_add_epi32(t, belowThreshold), _mm_castsi128_ps(_mm_or_si128(fraction, exponentField))};
}

__m128 lnFloatsOf(const float* p)
{
    return _mm_loadu_ps(p);
}

__m128 lnFloatsOf(const std::int32_t* p)
{
    return _mm_cvtepi32_ps(loadBytes(p));
}

__m128 lnFloatsOf(const std::int16_t* p)
{
    const __m128i four = _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(p)));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(four, four), 16));
}

// s P(s^2) with P fitted to 2 atanh(s) / s (coefficients near 2/9, 2/7, 2/5, 2/3 and 2), plus
// k ln2; the integer members carry S inside both terms.
template <bool scaled>
__m128 lnValue(__m128i k, __m128 s, const LnScale& scale)
{
    const __m128 z = _mm_mul_ps(s, s);
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0x1.e6a7b4p-3f), z), _mm_set1_ps(0x1.241994p-2f));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(0x1.999b2ap-2f));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(0x1.555554p-1f));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(2.0f));
    const __m128 kf = _mm_cvtepi32_ps(k);
    if constexpr (scaled)
        return _mm_add_ps(_mm_mul_ps(p, _mm_mul_ps(s, scale.s)), _mm_mul_ps(kf, scale.sLn2));
    else
        return _mm_add_ps(_mm_mul_ps(p, s), _mm_mul_ps(kf, _mm_set1_ps(lnF32Ln2)));
}

// Integer results: the largest float below 2^31 bounds y, so the conversion never overflows.
__m128i lnRoundedI32(__m128 y)
{
    const __m128 limit = _mm_set1_ps(2147483520.0f);
    return _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(y, limit), _mm_sub_ps(_mm_setzero_ps(), limit)));
}

// Four results to memory (any alignment).
void lnStoreFour(float* dst, __m128 y)
{
    _mm_storeu_ps(dst, y);
}

void lnStoreFour(std::int32_t* dst, __m128 y)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lnRoundedI32(y));
}

void lnStoreFour(std::int16_t* dst, __m128 y)
{
    const __m128i i32 = lnRoundedI32(y);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(i32, i32));
}

// Lanes whose k sends them down the special path: only zeros and negatives among integers, and
// for floats also tiny, huge, infinite and NaN inputs.
template <class In>
__m128i lnSpecialLanes(__m128i k)
{
    const __m128i low = _mm_cmplt_epi32(k, _mm_set1_epi32(-62));
    if constexpr (std::is_same_v<In, float>)
        return _mm_or_si128(low, _mm_cmpgt_epi32(k, _mm_set1_epi32(63)));
    else
        return low;
}

// An element on the special path, decided on its input: +0 gives -inf, a set sign bit NaN, a
// positive quiet NaN itself, anything else keeps the formula's value.
float lnSpecialOf(float x, float computed, int& status)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    std::uint32_t result = 0;
    if (bits == 0)
        result = 0xff800000;
    else if ((bits & 0x80000000u) != 0)
        result = 0xffc00000;
    else if ((bits & 0x7fc00000u) == 0x7fc00000u)
        result = bits;
    else
        return computed;
    noteLnInput(status, bits == 0, (bits & 0x80000000u) != 0);
    float y;
    std::memcpy(&y, &result, sizeof y);
    return y;
}

// Integers take the path only when zero or negative; both give the output's lowest value.
template <class In, class Out>
Out lnSpecialOf(In x, Out computed, int& status)
{
    if (x > 0)
        return computed;
    noteLnInput(status, x == 0, x < 0);
    return static_cast<Out>(sizeof(Out) == 2 ? INT16_MIN : INT32_MIN);
}

template <class T>
T lnElementAt(const T* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Elements from `from` to `to` in groups of four, the last one short, each with its own division.
// Short groups and groups with a special element go through a copy.
template <class In, class Out, bool scaled>
void lnFourWide(const In* src, Out* dst, std::int64_t from, std::int64_t to, const LnScale& scale, int& status)
{
    const __m128 one = _mm_set1_ps(1.0f);
    for (std::int64_t i = from; i < to; i += 4)
    {
        const auto count = static_cast<std::int32_t>(to - i < 4 ? to - i : 4);
        In group[4] = {In(1), In(1), In(1), In(1)}; // ones in the missing lanes raise no special
        if (count < 4)
            copyElements(group, src + i, count);
        const LnReduced r = lnReduce(lnFloatsOf(count < 4 ? group : src + i));
        const __m128 s = _mm_div_ps(_mm_sub_ps(r.f, one), _mm_add_ps(r.f, one));
        const __m128 y = lnValue<scaled>(r.k, s, scale);
        const int special = _mm_movemask_ps(_mm_castsi128_ps(lnSpecialLanes<In>(r.k)));
        if (count == 4 && special == 0)
        {
            lnStoreFour(dst + i, y);
            continue;
        }
        copyElements(group, src + i, count); // read again before anything is written
        Out out[4];
        lnStoreFour(out, y);
        for (std::int32_t l = 0; l < count; ++l)
            if ((special & (1 << l)) != 0)
                out[l] = lnSpecialOf(group[l], out[l], status);
        copyElements(dst + i, out, count);
    }
}

// k and s of a block of eight, kept between the passes where the member keeps them.
template <LnStash stash, class Out>
void lnKeep(unsigned char* block, Out* dst, __m128i kLo, __m128i kHi, __m128 sLo, __m128 sHi)
{
    auto* work = reinterpret_cast<__m128i*>(block);
    if constexpr (stash == LnStash::kInWorkSInDst)
    {
        _mm_store_si128(work, kLo);
        _mm_store_si128(work + 1, kHi);
        _mm_storeu_ps(reinterpret_cast<float*>(dst), sLo);
        _mm_storeu_ps(reinterpret_cast<float*>(dst) + 4, sHi);
    }
    else if constexpr (stash == LnStash::sInWorkKInDst)
    {
        _mm_store_si128(work, _mm_castps_si128(sLo));
        _mm_store_si128(work + 1, _mm_castps_si128(sHi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(kLo, kHi));
    }
    else
    {
        const int kAt = stash == LnStash::kThenSInWork ? 0 : 2;
        _mm_store_si128(work + kAt, kLo);
        _mm_store_si128(work + kAt + 1, kHi);
        _mm_store_si128(work + 2 - kAt, _mm_castps_si128(sLo));
        _mm_store_si128(work + 3 - kAt, _mm_castps_si128(sHi));
    }
}

template <LnStash stash, class Out>
void lnTakeBack(const unsigned char* block, const Out* dst, __m128i& kLo, __m128i& kHi, __m128& sLo, __m128& sHi)
{
    const auto* work = reinterpret_cast<const __m128i*>(block);
    if constexpr (stash == LnStash::kInWorkSInDst)
    {
        kLo = _mm_load_si128(work);
        kHi = _mm_load_si128(work + 1);
        sLo = _mm_loadu_ps(reinterpret_cast<const float*>(dst));
        sHi = _mm_loadu_ps(reinterpret_cast<const float*>(dst) + 4);
    }
    else if constexpr (stash == LnStash::sInWorkKInDst)
    {
        sLo = _mm_castsi128_ps(_mm_load_si128(work));
        sHi = _mm_castsi128_ps(_mm_load_si128(work + 1));
        const __m128i k16 = loadBytes(dst);
        kLo = _mm_srai_epi32(_mm_unpacklo_epi16(k16, k16), 16);
        kHi = _mm_srai_epi32(_mm_unpackhi_epi16(k16, k16), 16);
    }
    else
    {
        const int kAt = stash == LnStash::kThenSInWork ? 0 : 2;
        kLo = _mm_load_si128(work + kAt);
        kHi = _mm_load_si128(work + kAt + 1);
        sLo = _mm_castsi128_ps(_mm_load_si128(work + 2 - kAt));
        sHi = _mm_castsi128_ps(_mm_load_si128(work + 3 - kAt));
    }
}

// `blocks` blocks of eight from `from`, in two passes. A block holding a special element is
// written element by element in index order, so the status stays that of the first one.
template <class In, class Out, bool scaled, LnStash stash>
void lnBlocks(const In* src, Out* dst, std::int64_t from, std::int64_t blocks, const LnScale& scale,
              unsigned char* work, int& status)
{
    constexpr std::int64_t blockBytes = stash == LnStash::kThenSInWork || stash == LnStash::sThenKInWork ? 64 : 32;
    const __m128 one = _mm_set1_ps(1.0f);
    for (std::int64_t b = 0; b < blocks; ++b)
    {
        const std::int64_t i = from + 8 * b;
        const LnReduced lo = lnReduce(lnFloatsOf(src + i));
        const LnReduced hi = lnReduce(lnFloatsOf(src + i + 4));
        const __m128 loPlus = _mm_add_ps(lo.f, one);
        const __m128 hiPlus = _mm_add_ps(hi.f, one);
        const __m128 reciprocal = _mm_div_ps(one, _mm_mul_ps(loPlus, hiPlus));
        const __m128 sLo = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(lo.f, one), hiPlus), reciprocal);
        const __m128 sHi = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(hi.f, one), loPlus), reciprocal);
        lnKeep<stash>(work + blockBytes * b, dst + i, lo.k, hi.k, sLo, sHi);
    }
    for (std::int64_t b = 0; b < blocks; ++b)
    {
        const std::int64_t i = from + 8 * b;
        __m128i kLo, kHi;
        __m128 sLo, sHi;
        lnTakeBack<stash>(work + blockBytes * b, dst + i, kLo, kHi, sLo, sHi);
        const __m128 yLo = lnValue<scaled>(kLo, sLo, scale);
        const __m128 yHi = lnValue<scaled>(kHi, sHi, scale);
        const __m128i k16 = _mm_packs_epi32(kLo, kHi);
        __m128i special = _mm_cmplt_epi16(k16, _mm_set1_epi16(-62));
        if constexpr (std::is_same_v<In, float>)
            special = _mm_or_si128(special, _mm_cmpgt_epi16(k16, _mm_set1_epi16(63)));
        const int lanes = _mm_movemask_epi8(special);
        if (lanes == 0)
        {
            lnStoreFour(dst + i, yLo);
            lnStoreFour(dst + i + 4, yHi);
            continue;
        }
        Out out[8];
        lnStoreFour(out, yLo);
        lnStoreFour(out + 4, yHi);
        for (std::int32_t l = 0; l < 8; ++l)
        {
            const Out y =
                (lanes & (1 << (2 * l))) != 0 ? lnSpecialOf(lnElementAt(src + i + l), out[l], status) : out[l];
            copyElements(dst + i + l, &y, 1);
        }
    }
}

// Elements to reach 16 bytes from `address`.
std::int64_t lnHeadTo16(const void* address, std::int64_t elementBytes)
{
    const auto misalignment = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(address) % 16);
    return misalignment == 0 ? 0 : (16 - misalignment) / elementBytes;
}

// Head, block range and tail in index order; the block range only for 32 elements or more where
// the member's alignment allows it.
template <class In, class Out, bool scaled, LnStash stash>
int lnRun(const In* src, Out* dst, std::int64_t n, const LnScale& scale, unsigned char* blockWork, bool blocksAllowed,
          std::int64_t head)
{
    int status = 0;
    std::int64_t blocksFrom = n, blocks = 0;
    if (n >= 32 && blocksAllowed)
    {
        blocksFrom = head;
        blocks = (n - head) / 8;
    }
    lnFourWide<In, Out, scaled>(src, dst, 0, blocksFrom, scale, status);
    lnBlocks<In, Out, scaled, stash>(src, dst, blocksFrom, blocks, scale, blockWork, status);
    lnFourWide<In, Out, scaled>(src, dst, blocksFrom + 8 * blocks, n, scale, status);
    return status;
}

// The AVX build has no float member.
[[maybe_unused]] int lnF32(const float* src, float* dst, std::int64_t n, void* work)
{
    const bool blocks = addressValue(src) % 16 == addressValue(dst) % 16 && addressValue(dst) % 4 == 0;
    return lnRun<float, float, false, LnStash::kInWorkSInDst>(src, dst, n, LnScale{_mm_setzero_ps(), _mm_setzero_ps()},
                                                              static_cast<unsigned char*>(work), blocks,
                                                              lnHeadTo16(dst, 4));
}

// 2^-sf for sf in -127 .. 126 (127 gives +0), by writing the exponent field in wrap-around arithmetic.
float lnScaleOf(std::int32_t scaleFactor)
{
    const std::uint32_t bits = 0x3f800000u - (static_cast<std::uint32_t>(scaleFactor) << 23);
    float s;
    std::memcpy(&s, &bits, sizeof s);
    return s;
}

void lnScaleFactorToF32(std::int32_t scaleFactor, float* out)
{
    *out = lnScaleOf(scaleFactor);
}

// The work buffer's header, written at every call: S four times, then S ln2 four times. The block
// range's intermediates follow it.
LnScale lnScaleWithHeader(float s, void* work)
{
    const __m128 scale = _mm_set1_ps(s);
    const LnScale both{scale, _mm_mul_ps(scale, _mm_set1_ps(lnF32Ln2))};
    _mm_store_ps(static_cast<float*>(work), both.s);
    _mm_store_ps(static_cast<float*>(work) + 4, both.sLn2);
    return both;
}

unsigned char* lnPastHeader(void* work)
{
    return static_cast<unsigned char*>(work) + 32;
}

int lnI32Scaled(const std::int32_t* src, std::int32_t* dst, std::int64_t n, const float* mult, void* work)
{
    const LnScale scale = lnScaleWithHeader(*mult, work);
    const bool blocks = addressValue(src) % 16 == addressValue(dst) % 16 && addressValue(dst) % 4 == 0;
    return lnRun<std::int32_t, std::int32_t, true, LnStash::kInWorkSInDst>(src, dst, n, scale, lnPastHeader(work),
                                                                           blocks, lnHeadTo16(dst, 4));
}

int lnI32ScaledInPlace(std::int32_t* srcDst, std::int64_t n, const float* mult, void* work)
{
    const LnScale scale = lnScaleWithHeader(*mult, work);
    return lnRun<std::int32_t, std::int32_t, true, LnStash::kThenSInWork>(
        srcDst, srcDst, n, scale, lnPastHeader(work), addressValue(srcDst) % 4 == 0, lnHeadTo16(srcDst, 4));
}

int lnI32toI16Scaled(const std::int32_t* src, std::int16_t* dst, std::int64_t n, std::int32_t scaleFactor, void* work)
{
    const LnScale scale = lnScaleWithHeader(lnScaleOf(scaleFactor), work);
    return lnRun<std::int32_t, std::int16_t, true, LnStash::sInWorkKInDst>(
        src, dst, n, scale, lnPastHeader(work), addressValue(src) % 4 == 0, lnHeadTo16(src, 4));
}

int lnI16Scaled(const std::int16_t* src, std::int16_t* dst, std::int64_t n, std::int32_t scaleFactor, void* work)
{
    const LnScale scale = lnScaleWithHeader(lnScaleOf(scaleFactor), work);
    const bool blocks =
        addressValue(src) % 2 == 0 && addressValue(dst) % 2 == 0 && addressValue(src) % 16 == addressValue(dst) % 16;
    return lnRun<std::int16_t, std::int16_t, true, LnStash::sInWorkKInDst>(src, dst, n, scale, lnPastHeader(work),
                                                                           blocks, lnHeadTo16(dst, 2));
}

int lnI16ScaledInPlace(std::int16_t* srcDst, std::int64_t n, std::int32_t scaleFactor, void* work)
{
    const LnScale scale = lnScaleWithHeader(lnScaleOf(scaleFactor), work);
    return lnRun<std::int16_t, std::int16_t, true, LnStash::sThenKInWork>(
        srcDst, srcDst, n, scale, lnPastHeader(work), addressValue(srcDst) % 2 == 0, lnHeadTo16(srcDst, 2));
}
