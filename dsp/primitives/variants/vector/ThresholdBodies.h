// Threshold kernels for real elements, written once for every build; SSE2 operations only, except
// the 32-bit minimum and maximum, which the SSE4.1 and AVX builds take from SSE4.1.
// Included inside a build's anonymous namespace after VariantLanes.h. Every element gets its rule
// alone, so the head, the blocks and the tails give the same results.

#include "dsp/primitives/variants/vector/PartialVectors.h"

// Registers of every element type through the same loads and stores: __m128 for floats, __m128d
// for doubles, __m128i for integers.
template <class T>
auto registerOf(__m128i v)
{
    if constexpr (std::is_same_v<T, float>)
        return _mm_castsi128_ps(v);
    else if constexpr (std::is_same_v<T, double>)
        return _mm_castsi128_pd(v);
    else
        return v;
}

// select, in one SSE4.1 blend where the build has it: the masks are whole lanes of compare
// results, so the bits are the same, and the block reads each source vector once.
#ifdef __SSE4_1__
inline __m128i pick(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_blendv_epi8(ifClear, ifSet, mask);
}
inline __m128 pick(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_blendv_ps(ifClear, ifSet, mask);
}
inline __m128d pick(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_blendv_pd(ifClear, ifSet, mask);
}
#else
inline __m128i pick(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return select(mask, ifSet, ifClear);
}
inline __m128 pick(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return select(mask, ifSet, ifClear);
}
inline __m128d pick(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return select(mask, ifSet, ifClear);
}
#endif

__m128i toBits(__m128 v)
{
    return _mm_castps_si128(v);
}
__m128i toBits(__m128d v)
{
    return _mm_castpd_si128(v);
}
__m128i toBits(__m128i v)
{
    return v;
}

// `count` elements (a tail, or the head's one) through the low bytes of a register.
template <class T, class Rule>
void thresholdFew(const T* src, T* dst, std::int32_t count, Rule rule)
{
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count);
    storeLowBytes(dst, toBits(rule(registerOf<T>(loadLowBytes(src, bytes)))), bytes);
}

enum class WriteBack
{
    always,
    whenChanged, // an in-place block whose elements all stay is not stored
};

// Whether a rule changed any element of a vector: any byte that differs. A rule that knows from its
// own comparison which lanes it changes passes that test instead, which is cheaper.
struct AnyBitChanged
{
    int operator()(__m128i in, __m128i out) const { return _mm_movemask_epi8(_mm_cmpeq_epi8(in, out)) ^ 0xFFFF; }
};

// Blocks of `block` elements (one or two vectors) from the start; returns how many it took.
template <class T, std::int32_t block, WriteBack writeBack, bool srcAligned, bool dstAligned, class Rule, class Changed>
std::int32_t thresholdBlocks(const T* src, T* dst, std::int32_t count, Rule rule, Changed changed)
{
    constexpr std::int32_t lanes = 16 / sizeof(T);
    constexpr std::int32_t vectors = block / lanes;
    static_assert(vectors == 1 || vectors == 2);
    std::int32_t i = 0;
    // One-vector blocks two to a trip where every block is stored: the loop's own count, compare and
    // jump were about half of each block's instructions, and with the entry they left the 16-bit
    // flag kernel at 0.98 of the scalar loop's count. The blocks, their order and stores stay.
    if constexpr (vectors == 1 && writeBack == WriteBack::always)
        for (; count - i >= 2 * block; i += 2 * block)
            for (std::int32_t b = 0; b < 2 * block; b += block)
            {
                const auto* p = reinterpret_cast<const __m128i*>(src + i + b);
                const __m128i out = toBits(rule(registerOf<T>(srcAligned ? _mm_load_si128(p) : loadBytes(p))));
                auto* q = reinterpret_cast<__m128i*>(dst + i + b);
                if constexpr (dstAligned)
                    _mm_store_si128(q, out);
                else
                    _mm_storeu_si128(q, out);
            }
    for (; count - i >= block; i += block)
    {
        __m128i in[vectors], out[vectors];
        for (std::int32_t v = 0; v < vectors; ++v)
        {
            const auto* p = reinterpret_cast<const __m128i*>(src + i + v * lanes);
            in[v] = srcAligned ? _mm_load_si128(p) : loadBytes(p);
            out[v] = toBits(rule(registerOf<T>(in[v])));
        }
        if constexpr (writeBack == WriteBack::whenChanged)
        {
            int changes = 0;
            for (std::int32_t v = 0; v < vectors; ++v)
                changes |= changed(in[v], out[v]);
            if (changes == 0)
                continue;
        }
        for (std::int32_t v = 0; v < vectors; ++v)
        {
            auto* p = reinterpret_cast<__m128i*>(dst + i + v * lanes);
            if constexpr (dstAligned)
                _mm_store_si128(p, out[v]);
            else
                _mm_storeu_si128(p, out[v]);
        }
    }
    return i;
}

// dst[i] = rule(src[i]) for count elements (src may be dst): a scalar head, `block`-element blocks
// and the tails of half a block, a quarter, ... down to one. The head of 8-byte elements is one
// element where dst is not 16-byte aligned; of the others, single elements until dst is 16-byte
// aligned (a dst not aligned to its element never gets there: its head stops less than one
// element past a boundary). The blocks run with aligned stores once dst is aligned, and aligned
// loads where src is too. A count below 1 writes nothing.
template <class T, std::int32_t block, WriteBack writeBack = WriteBack::always, class Rule,
          class Changed = AnyBitChanged>
void thresholdEach(const T* src, T* dst, std::int32_t count, Rule rule, Changed changed = {})
{
    std::int32_t i = 0;
    if constexpr (sizeof(T) == 8)
    {
        if (count > 0 && addressValue(dst) % 16 != 0)
        {
            thresholdFew(src, dst, 1, rule);
            i = 1;
        }
    }
    else
        for (; i < count && addressValue(dst + i) % 16 >= sizeof(T); ++i)
            thresholdFew(src + i, dst + i, 1, rule);
    const bool dstAligned = addressValue(dst + i) % 16 == 0, srcAligned = addressValue(src + i) % 16 == 0;
    if (!dstAligned)
        i += thresholdBlocks<T, block, writeBack, false, false>(src + i, dst + i, count - i, rule, changed);
    else if (!srcAligned)
        i += thresholdBlocks<T, block, writeBack, false, true>(src + i, dst + i, count - i, rule, changed);
    else
        i += thresholdBlocks<T, block, writeBack, true, true>(src + i, dst + i, count - i, rule, changed);
    for (std::int32_t tail = block / 2; tail >= 1; tail /= 2)
        if (count - i >= tail)
        {
            thresholdFew(src + i, dst + i, tail, rule);
            i += tail;
        }
}

// The in-place kernels pass their array as source and destination, and then run with their own
// block size and write-back rule (an out-of-place kernel handed one array twice does too, with the
// same results).
template <class T, std::int32_t block, std::int32_t inPlaceBlock, WriteBack inPlaceWriteBack, class Rule,
          class Changed = AnyBitChanged>
void thresholdOutOfOrInPlace(const T* src, T* dst, std::int32_t count, Rule rule, Changed changed = {})
{
    if (src == dst)
        thresholdEach<T, inPlaceBlock, inPlaceWriteBack>(src, dst, count, rule, changed);
    else
        thresholdEach<T, block>(src, dst, count, rule);
}

// ---- 16-bit ----

__m128i level16(std::int32_t level)
{
    return _mm_set1_epi16(static_cast<std::int16_t>(level)); // the argument's low 16 bits count
}

void threshold16ByFlag(std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t count,
                       std::int32_t flag)
{
    const __m128i l = level16(level);
    if (flag != 0)
        thresholdEach<std::int16_t, 8>(src, dst, count, [=](__m128i x) { return _mm_min_epi16(x, l); });
    else
        thresholdEach<std::int16_t, 8>(src, dst, count, [=](__m128i x) { return _mm_max_epi16(x, l); });
}

void threshold16BelowValue(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level,
                           std::int32_t value)
{
    const __m128i l = level16(level), v = level16(value);
    thresholdEach<std::int16_t, 16>(src, dst, count, [=](__m128i x) { return pick(_mm_cmplt_epi16(x, l), v, x); });
}

void threshold16AboveValue(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level,
                           std::int32_t value)
{
    const __m128i l = level16(level), v = level16(value);
    thresholdEach<std::int16_t, 16>(src, dst, count, [=](__m128i x) { return pick(_mm_cmpgt_epi16(x, l), v, x); });
}

// The OR of the three parts: with the lower level above the upper one an element can be below and
// above at once and gets both values' bits.
__m128i twoSided(__m128i below, __m128i above, __m128i lowerValue, __m128i upperValue, __m128i x)
{
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(below, lowerValue), _mm_and_si128(above, upperValue)),
                        _mm_andnot_si128(_mm_or_si128(below, above), x));
}

void threshold16TwoSided(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t lowerLevel,
                         std::int32_t lowerValue, std::int32_t upperLevel, std::int32_t upperValue)
{
    const __m128i lo = level16(lowerLevel), lv = level16(lowerValue), hi = level16(upperLevel),
                  hv = level16(upperValue);
    thresholdEach<std::int16_t, 8>(src, dst, count,
                                   [=](__m128i x)
                                   { return twoSided(_mm_cmplt_epi16(x, lo), _mm_cmpgt_epi16(x, hi), lv, hv, x); });
}

// -L wraps in 16 bits: the most negative level stays itself.
void threshold16BelowAbs(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = level16(level), minusL = _mm_sub_epi16(_mm_setzero_si128(), l);
    thresholdEach<std::int16_t, 16>(
        src, dst, count,
        [=](__m128i x)
        { return pick(_mm_cmplt_epi16(x, _mm_setzero_si128()), _mm_min_epi16(x, minusL), _mm_max_epi16(x, l)); });
}

void threshold16AboveAbs(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = level16(level), minusL = _mm_sub_epi16(_mm_setzero_si128(), l);
    thresholdEach<std::int16_t, 16>(src, dst, count,
                                    [=](__m128i x) { return _mm_max_epi16(_mm_min_epi16(x, l), minusL); });
}

// ---- 32-bit ----

__m128i min32(__m128i a, __m128i b)
{
#ifdef __SSE4_1__
    return _mm_min_epi32(a, b);
#else
    return pick(_mm_cmpgt_epi32(a, b), b, a);
#endif
}

__m128i max32(__m128i a, __m128i b)
{
#ifdef __SSE4_1__
    return _mm_max_epi32(a, b);
#else
    return pick(_mm_cmpgt_epi32(b, a), b, a);
#endif
}

// In place, an element changes exactly where it lies below (above) the level: that comparison
// decides the write-back.
void threshold32Below(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level);
    thresholdOutOfOrInPlace<std::int32_t, 8, 8, WriteBack::whenChanged>(
        src, dst, count, [=](__m128i x) { return max32(x, l); },
        [=](__m128i x, __m128i) { return _mm_movemask_epi8(_mm_cmpgt_epi32(l, x)); });
}

void threshold32Above(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level);
    thresholdOutOfOrInPlace<std::int32_t, 8, 8, WriteBack::whenChanged>(
        src, dst, count, [=](__m128i x) { return min32(x, l); },
        [=](__m128i x, __m128i) { return _mm_movemask_epi8(_mm_cmpgt_epi32(x, l)); });
}

void threshold32TwoSided(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t lowerLevel,
                         std::int32_t lowerValue, std::int32_t upperLevel, std::int32_t upperValue)
{
    const __m128i lo = _mm_set1_epi32(lowerLevel), lv = _mm_set1_epi32(lowerValue);
    const __m128i hi = _mm_set1_epi32(upperLevel), hv = _mm_set1_epi32(upperValue);
    thresholdOutOfOrInPlace<std::int32_t, 8, 4, WriteBack::whenChanged>(
        src, dst, count,
        [=](__m128i x) { return twoSided(_mm_cmplt_epi32(x, lo), _mm_cmpgt_epi32(x, hi), lv, hv, x); });
}

// -L wraps in 32 bits, as in 16.
void threshold32BelowAbs(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level), minusL = _mm_sub_epi32(_mm_setzero_si128(), l);
    thresholdEach<std::int32_t, 4>(
        src, dst, count,
        [=](__m128i x) { return pick(_mm_cmplt_epi32(x, _mm_setzero_si128()), min32(x, minusL), max32(x, l)); });
}

void threshold32AboveAbs(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level), minusL = _mm_sub_epi32(_mm_setzero_si128(), l);
    thresholdEach<std::int32_t, 8>(src, dst, count, [=](__m128i x) { return max32(min32(x, l), minusL); });
}

// ---- floats and doubles: the comparisons in the stated forms decide NaN and signed zeros ----

struct FloatOps
{
    using Reg = __m128;
    static Reg broadcast(const float* p) { return _mm_set1_ps(*p); }
    static Reg lessThan(Reg a, Reg b) { return _mm_cmplt_ps(a, b); }
    static Reg lessOrEqual(Reg a, Reg b) { return _mm_cmple_ps(a, b); }
    static Reg notLessOrEqual(Reg a, Reg b) { return _mm_cmpnle_ps(a, b); }
    // a < b ? a : b and a > b ? a : b, NaN and signed zeros included, in one instruction each.
    static Reg firstIfLess(Reg a, Reg b) { return _mm_min_ps(a, b); }
    static Reg firstIfGreater(Reg a, Reg b) { return _mm_max_ps(a, b); }
    static Reg orBits(Reg a, Reg b) { return _mm_or_ps(a, b); }
    static Reg andBits(Reg a, Reg b) { return _mm_and_ps(a, b); }
    static Reg andNotBits(Reg a, Reg b) { return _mm_andnot_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
    static Reg zero() { return _mm_setzero_ps(); }
    static Reg signBit() { return _mm_set1_ps(-0.0f); }
};

struct DoubleOps
{
    using Reg = __m128d;
    static Reg broadcast(const double* p) { return _mm_set1_pd(*p); }
    static Reg lessThan(Reg a, Reg b) { return _mm_cmplt_pd(a, b); }
    static Reg lessOrEqual(Reg a, Reg b) { return _mm_cmple_pd(a, b); }
    static Reg notLessOrEqual(Reg a, Reg b) { return _mm_cmpnle_pd(a, b); }
    // a < b ? a : b and a > b ? a : b, NaN and signed zeros included, in one instruction each.
    static Reg firstIfLess(Reg a, Reg b) { return _mm_min_pd(a, b); }
    static Reg firstIfGreater(Reg a, Reg b) { return _mm_max_pd(a, b); }
    static Reg orBits(Reg a, Reg b) { return _mm_or_pd(a, b); }
    static Reg andBits(Reg a, Reg b) { return _mm_and_pd(a, b); }
    static Reg andNotBits(Reg a, Reg b) { return _mm_andnot_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_pd(a, b); }
    static Reg zero() { return _mm_setzero_pd(); }
    static Reg signBit() { return _mm_set1_pd(-0.0); }
};

template <class T>
using OpsOf = std::conditional_t<sizeof(T) == 4, FloatOps, DoubleOps>;

// Blocks of the float kernels: F32 first, F64 second.
template <class T>
constexpr std::int32_t blockOf(std::int32_t f32, std::int32_t f64)
{
    return sizeof(T) == 4 ? f32 : f64;
}

// Above: x when x < L, else L; below: x when x > L, else L. A NaN becomes the level.
template <class T>
void thresholdRealByFlag(const T* level, const T* src, T* dst, std::int32_t count, std::int32_t flag)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level);
    if (flag != 0)
        thresholdOutOfOrInPlace<T, 2, 4, WriteBack::always>(src, dst, count,
                                                            [=](auto x) { return O::firstIfLess(x, l); });
    else
        thresholdOutOfOrInPlace<T, 2, 4, WriteBack::always>(src, dst, count,
                                                            [=](auto x) { return O::firstIfGreater(x, l); });
}

// x when L <= x, else the value: a NaN becomes the value.
template <class T>
void thresholdRealBelowValue(const T* src, T* dst, std::int32_t count, const T* level, const T* value)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level), v = O::broadcast(value);
    thresholdEach<T, 4>(src, dst, count, [=](auto x) { return pick(O::lessOrEqual(l, x), x, v); });
}

// The value when L < x, else x: a NaN stays.
template <class T>
void thresholdRealAboveValue(const T* src, T* dst, std::int32_t count, const T* level, const T* value)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level), v = O::broadcast(value);
    thresholdEach<T, 4>(src, dst, count, [=](auto x) { return pick(O::lessThan(l, x), v, x); });
}

// Below is not (lower <= x), so a NaN counts as below; above is upper < x.
template <class T>
void thresholdRealTwoSided(const T* src, T* dst, std::int32_t count, const T* lowerLevel, const T* lowerValue,
                           const T* upperLevel, const T* upperValue)
{
    using O = OpsOf<T>;
    const auto lo = O::broadcast(lowerLevel), lv = O::broadcast(lowerValue);
    const auto hi = O::broadcast(upperLevel), hv = O::broadcast(upperValue);
    thresholdEach<T, blockOf<T>(4, 2)>(src, dst, count,
                                       [=](auto x)
                                       {
                                           const auto below = O::notLessOrEqual(lo, x);
                                           const auto above = O::lessThan(hi, x);
                                           return O::orBits(O::orBits(O::andBits(below, lv), O::andBits(above, hv)),
                                                            O::andNotBits(O::orBits(below, above), x));
                                       });
}

// The magnitude rises to L and x's sign goes back in: -0 gives -L, a NaN L with the NaN's sign.
template <class T>
void thresholdRealBelowAbs(const T* src, T* dst, std::int32_t count, const T* level)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level);
    thresholdEach<T, blockOf<T>(8, 4)>(src, dst, count,
                                       [=](auto x)
                                       {
                                           const auto m = O::andNotBits(O::signBit(), x);
                                           return O::orBits(O::firstIfGreater(m, l), O::andBits(O::signBit(), x));
                                       });
}

// m = x when x < L, else L; then m when m > -L, else -L, with -L as 0 - L.
template <class T>
void thresholdRealAboveAbs(const T* src, T* dst, std::int32_t count, const T* level)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level), minusL = O::sub(O::zero(), l);
    thresholdEach<T, blockOf<T>(8, 4)>(src, dst, count,
                                       [=](auto x) { return O::firstIfGreater(O::firstIfLess(x, l), minusL); });
}
