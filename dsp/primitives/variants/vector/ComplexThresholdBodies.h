// Magnitude thresholds of complex elements, written once for every build; SSE3 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h. Every decision compares
// squared magnitudes. Where a kernel works in place, a block that nothing selects is not written
// back, so a caller's untouched pages stay clean; only the float rescale's results depend on the
// grouping.

// ---- CI16: exact squares (re re + im im up to 2^31, compared unsigned), rescale in double ----

// Four elements' squared magnitudes, biased by 2^31 so that a signed comparison orders them as
// the unsigned values they are ((-32768, -32768) gives 2^31, past every squared level).
__m128i biasedSquares16(__m128i elements)
{
    return _mm_xor_si128(_mm_madd_epi16(elements, elements), _mm_set1_epi32(INT32_MIN));
}

// All-ones lanes for the elements to touch.
template <bool above>
__m128i selection16(__m128i elements, __m128i biasedSquaredLevel)
{
    const __m128i m = biasedSquares16(elements);
    return above ? _mm_cmpgt_epi32(m, biasedSquaredLevel) : _mm_cmplt_epi32(m, biasedSquaredLevel);
}

__m128i blend16(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

__m128i loadElements16(const std::int16_t* p, std::int32_t elements)
{
    if (elements == 4)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (elements == 2)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    std::int32_t one;
    std::memcpy(&one, p, sizeof one);
    return _mm_cvtsi32_si128(one);
}

void storeElements16(std::int16_t* p, __m128i v, std::int32_t elements)
{
    if (elements == 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    else if (elements == 2)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    else
    {
        const std::int32_t one = _mm_cvtsi128_si32(v);
        std::memcpy(p, &one, sizeof one);
    }
}

// Elements before the first one whose address is a multiple of 16 (none when it never gets there).
template <std::size_t elementBytes, class T>
std::int32_t headBefore16(const T* p, std::int32_t count)
{
    const std::uintptr_t address = addressValue(p);
    if (address % elementBytes != 0)
        return 0;
    const auto head = static_cast<std::int32_t>((16 - address % 16) % 16 / elementBytes);
    return head < count ? head : count;
}

template <bool above>
void thresholdValue16(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level,
                      const std::int16_t* value)
{
    const auto l = static_cast<std::int16_t>(level);
    const __m128i biasedLevel = _mm_set1_epi32(static_cast<std::int32_t>(std::int32_t{l} * l) ^ INT32_MIN);
    std::int32_t packedValue;
    std::memcpy(&packedValue, value, sizeof packedValue);
    const __m128i replacement = _mm_set1_epi32(packedValue);
    const auto one = [&](std::int32_t i, std::int32_t elements)
    {
        const __m128i x = loadElements16(src + 2 * i, elements);
        storeElements16(dst + 2 * i, blend16(selection16<above>(x, biasedLevel), replacement, x), elements);
    };
    std::int32_t i = 0;
    for (const std::int32_t head = headBefore16<4>(dst, count); i < head; ++i)
        one(i, 1);
    for (; count - i >= 8; i += 8)
    {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i),
                         blend16(selection16<above>(x0, biasedLevel), replacement, x0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 8),
                         blend16(selection16<above>(x1, biasedLevel), replacement, x1));
    }
    for (std::int32_t elements = 4; elements >= 1; elements /= 2)
        if (count - i >= elements)
        {
            one(i, elements);
            i += elements;
        }
}

struct IntegerRescale
{
    std::int16_t level;
    __m128i biasedSquaredLevel;
    __m128d squaredLevel; // exact in both lanes
    __m128d k;            // in both lanes
    bool above;
};

// One selected element by its own f = sqrt(L^2 / m): both components as |c| f + k, truncated,
// limited to 32767 and given c's sign; (0, 0) (below only) becomes (L, 0).
std::int32_t rescaledElement16(std::int32_t packed, const IntegerRescale& r)
{
    const __m128i element = _mm_cvtsi32_si128(packed);
    const std::int32_t m = _mm_cvtsi128_si32(_mm_madd_epi16(element, element));
    if (m == 0)
        return static_cast<std::uint16_t>(r.level);
    const __m128d squared = _mm_cvtsi32_sd(_mm_setzero_pd(), m ^ INT32_MIN); // unsigned m, less 2^31
    const __m128d exactSquare = _mm_add_sd(squared, _mm_set_sd(2147483648.0));
    const __m128d f = _mm_sqrt_pd(_mm_div_pd(r.squaredLevel, _mm_unpacklo_pd(exactSquare, exactSquare)));
    const __m128i components = _mm_srai_epi32(_mm_unpacklo_epi16(element, element), 16); // (re, im) in 32 bits
    const __m128d c = _mm_cvtepi32_pd(components);
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), c);
    const __m128d scaled = _mm_min_pd(_mm_add_pd(_mm_mul_pd(magnitude, f), r.k), _mm_set1_pd(32767.0));
    const __m128i t = _mm_cvttpd_epi32(scaled);
    const __m128i negative = _mm_srai_epi32(components, 31);
    const __m128i signedT = _mm_sub_epi32(_mm_xor_si128(t, negative), negative);
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(signedT)) |
           (_mm_cvtsi128_si32(_mm_srli_si128(signedT, 4)) << 16);
}

// Four elements: the selected ones rescaled, the others as they were. Returns false when nothing
// was selected, leaving `out` untouched.
[[gnu::always_inline]] inline bool rescaleBlock16(__m128i x, const IntegerRescale& r, __m128i& out)
{
    const __m128i selected =
        r.above ? selection16<true>(x, r.biasedSquaredLevel) : selection16<false>(x, r.biasedSquaredLevel);
    const int lanes = _mm_movemask_ps(_mm_castsi128_ps(selected));
    if (lanes == 0)
        return false;
    alignas(16) std::int32_t elements[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(elements), x);
    for (int e = 0; e < 4; ++e)
        if ((lanes >> e) & 1)
            elements[e] = rescaledElement16(elements[e], r);
    out = _mm_load_si128(reinterpret_cast<const __m128i*>(elements));
    return true;
}

// Blocks of four after the head; the four loops differ in how they load and store, and the one on a
// single aligned array writes back only the blocks it changed.
template <bool alignedDst, bool alignedSrc, bool sameArray>
std::int32_t rescaleBlocks16(const std::int16_t* src, std::int16_t* dst, std::int32_t i, std::int32_t count,
                             IntegerRescale r)
{
    for (; count - i >= 4; i += 4)
    {
        const auto* from = reinterpret_cast<const __m128i*>(src + 2 * i);
        auto* to = reinterpret_cast<__m128i*>(dst + 2 * i);
        __m128i x = alignedSrc ? _mm_load_si128(from) : _mm_loadu_si128(from);
        if (!rescaleBlock16(x, r, x) && sameArray)
            continue;
        if (alignedDst)
            _mm_store_si128(to, x);
        else
            _mm_storeu_si128(to, x);
    }
    return i;
}

void thresholdRescale16(std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t count,
                        std::int32_t flag)
{
    const auto l = static_cast<std::int16_t>(level);
    const std::int32_t squaredLevel = std::int32_t{l} * l;
    const bool above = flag != 0;
    const IntegerRescale r{
        l, _mm_set1_epi32(squaredLevel ^ INT32_MIN), _mm_set1_pd(squaredLevel),
        _mm_set1_pd(above ? 1.25e-11 : 0.9999999999582077), // bits 3DAB7CDFD9D7BDBB, 3FEFFFFFFFFA4190
        above};
    // Single elements, written only when they change if the arrays are one.
    const auto single = [&](std::int32_t i)
    {
        const __m128i x = loadElements16(src + 2 * i, 1);
        __m128i out = x;
        if (rescaleBlock16(x, r, out) || src != dst)
            storeElements16(dst + 2 * i, out, 1);
    };
    std::int32_t i = 0;
    for (const std::int32_t head = headBefore16<4>(dst, count); i < head; ++i)
        single(i);
    if (!alignedTo<16>(dst + 2 * i))
        i = rescaleBlocks16<false, false, false>(src, dst, i, count, r);
    else if (!alignedTo<16>(src + 2 * i))
        i = rescaleBlocks16<true, false, false>(src, dst, i, count, r);
    else if (src == dst)
        i = rescaleBlocks16<true, true, true>(src, dst, i, count, r);
    else
        i = rescaleBlocks16<true, true, false>(src, dst, i, count, r);
    for (; i < count; ++i)
        single(i);
}

// ---- CF64: squares in double, two elements to a block ----

// Squared magnitudes of two elements, each re re + im im rounded as it goes.
__m128d squares64(__m128d e0, __m128d e1)
{
    return _mm_hadd_pd(_mm_mul_pd(e0, e0), _mm_mul_pd(e1, e1));
}

// Masks are whole lanes of compare results, so the SSE4.1 blend gives the same bits in one step.
__m128d blend64(__m128d mask, __m128d ifSet, __m128d ifClear)
{
#ifdef __SSE4_1__
    return _mm_blendv_pd(ifClear, ifSet, mask);
#else
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
#endif
}

// Lane e of a two-lane mask in both lanes.
__m128d lane64(__m128d mask, int e)
{
    return e == 0 ? _mm_unpacklo_pd(mask, mask) : _mm_unpackhi_pd(mask, mask);
}

template <bool above>
__m128d valueSelection64(__m128d m, __m128d squaredLevel)
{
    return above ? _mm_cmpnle_pd(m, squaredLevel) : _mm_cmplt_pd(m, squaredLevel);
}

struct ComplexValue64
{
    __m128d squaredLevel;
    __m128d value;
};

template <bool above, bool alignedDst, bool alignedSrc>
void thresholdValue64Blocks(const double* src, double* dst, std::int32_t count, ComplexValue64 v)
{
    std::int32_t i = 0;
    for (; count - i >= 2; i += 2)
    {
        const double* from = src + 2 * i;
        const __m128d e0 = alignedSrc ? _mm_load_pd(from) : _mm_loadu_pd(from);
        const __m128d e1 = alignedSrc ? _mm_load_pd(from + 2) : _mm_loadu_pd(from + 2);
        const __m128d selected = valueSelection64<above>(squares64(e0, e1), v.squaredLevel);
        const __m128d out0 = blend64(lane64(selected, 0), v.value, e0);
        const __m128d out1 = blend64(lane64(selected, 1), v.value, e1);
        if (alignedDst)
        {
            _mm_store_pd(dst + 2 * i, out0);
            _mm_store_pd(dst + 2 * i + 2, out1);
        }
        else
        {
            _mm_storeu_pd(dst + 2 * i, out0);
            _mm_storeu_pd(dst + 2 * i + 2, out1);
        }
    }
    if (i < count)
    {
        const __m128d e = _mm_loadu_pd(src + 2 * i);
        const __m128d selected = valueSelection64<above>(squares64(e, e), v.squaredLevel);
        _mm_storeu_pd(dst + 2 * i, blend64(lane64(selected, 0), v.value, e));
    }
}

// In place only the replaced elements are written: blocks of four, then two, then one.
template <bool above>
void thresholdValue64InPlace(double* array, std::int32_t count, ComplexValue64 v)
{
    const auto replace = [&](std::int32_t i, std::int32_t elements)
    {
        int lanes = 0;
        for (std::int32_t pair = 0; pair < elements; pair += 2)
        {
            const __m128d e0 = _mm_loadu_pd(array + 2 * (i + pair));
            const __m128d e1 = elements - pair >= 2 ? _mm_loadu_pd(array + 2 * (i + pair) + 2) : e0;
            lanes |= _mm_movemask_pd(valueSelection64<above>(squares64(e0, e1), v.squaredLevel)) << pair;
        }
        for (std::int32_t e = 0; e < elements; ++e)
            if ((lanes >> e) & 1)
                _mm_storeu_pd(array + 2 * (i + e), v.value);
    };
    std::int32_t i = 0;
    for (; count - i >= 4; i += 4)
        replace(i, 4);
    for (std::int32_t elements = 2; elements >= 1; elements /= 2)
        if (count - i >= elements)
        {
            replace(i, elements);
            i += elements;
        }
}

// Replaced when m < L^2 (below; a NaN m stays) or unless m <= L^2 (above; a NaN m is replaced).
template <bool above>
void thresholdValue64(const double* src, double* dst, std::int32_t count, const double* level, const double* value)
{
    const ComplexValue64 v{_mm_set1_pd(*level * *level), _mm_loadu_pd(value)};
    if (src == dst)
        thresholdValue64InPlace<above>(dst, count, v);
    else if (!alignedTo<16>(dst))
        thresholdValue64Blocks<above, false, false>(src, dst, count, v);
    else if (!alignedTo<16>(src))
        thresholdValue64Blocks<above, true, false>(src, dst, count, v);
    else
        thresholdValue64Blocks<above, true, true>(src, dst, count, v);
}

struct ComplexRescale64
{
    __m128d level;        // L in both lanes
    __m128d squaredLevel; // L L in both lanes
};

// Two elements by rule: above L^2 < m, below not (L^2 <= m) (a NaN m is selected and comes out NaN);
// a selected zero takes L as its real part and keeps its imaginary part; the others (re f, im f)
// with f = sqrt(L^2 / m). Returns false when nothing was selected, leaving the elements as they were.
// Above never selects a zero (L^2 < 0 is false) and below meets one rarely, so the zero blends run
// only for a pair that holds one.
template <bool above>
[[gnu::always_inline]] inline bool rescalePair64(__m128d& e0, __m128d& e1, ComplexRescale64 r)
{
    const __m128d m = squares64(e0, e1);
    const __m128d selected = above ? _mm_cmplt_pd(r.squaredLevel, m) : _mm_cmpnle_pd(r.squaredLevel, m);
    if (_mm_movemask_pd(selected) == 0)
        return false;
    const __m128d f = _mm_sqrt_pd(_mm_div_pd(r.squaredLevel, m));
    __m128d out0 = _mm_mul_pd(e0, lane64(f, 0)), out1 = _mm_mul_pd(e1, lane64(f, 1));
    if (!above)
    {
        const __m128d zero = _mm_and_pd(selected, _mm_cmpeq_pd(m, _mm_setzero_pd()));
        if (_mm_movemask_pd(zero) != 0)
        {
            out0 = blend64(lane64(zero, 0), _mm_move_sd(e0, r.level), out0);
            out1 = blend64(lane64(zero, 1), _mm_move_sd(e1, r.level), out1);
        }
    }
    e0 = blend64(lane64(selected, 0), out0, e0);
    e1 = blend64(lane64(selected, 1), out1, e1);
    return true;
}

template <bool above, bool aligned, bool sameArray>
std::int32_t rescaleBlocks64(const double* src, double* dst, std::int32_t count, ComplexRescale64 r)
{
    std::int32_t i = 0;
    for (; count - i >= 2; i += 2)
    {
        const double* from = src + 2 * i;
        __m128d e0 = aligned ? _mm_load_pd(from) : _mm_loadu_pd(from);
        __m128d e1 = aligned ? _mm_load_pd(from + 2) : _mm_loadu_pd(from + 2);
        if (!rescalePair64<above>(e0, e1, r) && sameArray)
            continue;
        if (aligned)
        {
            _mm_store_pd(dst + 2 * i, e0);
            _mm_store_pd(dst + 2 * i + 2, e1);
        }
        else
        {
            _mm_storeu_pd(dst + 2 * i, e0);
            _mm_storeu_pd(dst + 2 * i + 2, e1);
        }
    }
    return i;
}

template <bool above>
void thresholdRescale64(ComplexRescale64 r, const double* src, double* dst, std::int32_t count)
{
    std::int32_t i = 0;
    if (alignedTo<16>(src) && alignedTo<16>(dst))
        i = src == dst ? rescaleBlocks64<above, true, true>(src, dst, count, r)
                       : rescaleBlocks64<above, true, false>(src, dst, count, r);
    else
        i = rescaleBlocks64<above, false, false>(src, dst, count, r);
    if (i < count)
    {
        __m128d e = _mm_loadu_pd(src + 2 * i), unused = e;
        if (rescalePair64<above>(e, unused, r) || src != dst)
            _mm_storeu_pd(dst + 2 * i, e);
    }
}

void thresholdRescale64(const double* level, const double* src, double* dst, std::int32_t count, std::int32_t flag)
{
    const ComplexRescale64 r{_mm_set1_pd(*level), _mm_set1_pd(*level * *level)};
    if (flag != 0)
        thresholdRescale64<true>(r, src, dst, count);
    else
        thresholdRescale64<false>(r, src, dst, count);
}

// ---- CF32: four elements as two vectors (e0 e1, e2 e3) ----

// Squared magnitudes of four elements, re re + im im each rounded to float.
__m128 squares32(__m128 lo, __m128 hi)
{
    return _mm_hadd_ps(_mm_mul_ps(lo, lo), _mm_mul_ps(hi, hi));
}

// Lanes of four elements' mask spread to their two components, for e0 e1 and e2 e3.
__m128 spreadLow(__m128 mask)
{
    return _mm_unpacklo_ps(mask, mask);
}

__m128 spreadHigh(__m128 mask)
{
    return _mm_unpackhi_ps(mask, mask);
}

__m128 blend32(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return select(mask, ifSet, ifClear);
}

// Two elements to a vector: four, two or one of them (the last lanes +0).
__m128 loadComplex32(const float* p, std::int32_t elements)
{
    return elements >= 2 ? _mm_loadu_ps(p) : _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
}

void storeComplex32(float* p, __m128 v, std::int32_t elements)
{
    if (elements >= 2)
        _mm_storeu_ps(p, v);
    else
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}

// The valid lanes of a group of `elements` (1, 2 or 4).
__m128 groupLanes(std::int32_t elements)
{
    const std::int32_t all = -1;
    return _mm_castsi128_ps(
        _mm_setr_epi32(all, elements >= 2 ? all : 0, elements >= 4 ? all : 0, elements >= 4 ? all : 0));
}

template <bool above>
void thresholdValue32(const float* src, float* dst, std::int32_t count, const float* level, const float* value)
{
    const __m128 squaredLevel = _mm_set1_ps(*level * *level);
    const __m128 pair = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(value));
    const __m128 replacement = _mm_movelh_ps(pair, pair);
    const auto selection = [&](__m128 m)
    { return above ? _mm_cmpnle_ps(m, squaredLevel) : _mm_cmplt_ps(m, squaredLevel); };
    const auto upToTwo = [&](std::int32_t i, std::int32_t elements)
    {
        const __m128 x = loadComplex32(src + 2 * i, elements);
        storeComplex32(dst + 2 * i, blend32(spreadLow(selection(squares32(x, x))), replacement, x), elements);
    };
    std::int32_t i = 0;
    if (addressValue(dst) % 16 == 8)
        upToTwo(i++, 1);
    for (; count - i >= 4; i += 4)
    {
        const __m128 lo = _mm_loadu_ps(src + 2 * i), hi = _mm_loadu_ps(src + 2 * i + 4);
        const __m128 selected = selection(squares32(lo, hi));
        _mm_storeu_ps(dst + 2 * i, blend32(spreadLow(selected), replacement, lo));
        _mm_storeu_ps(dst + 2 * i + 4, blend32(spreadHigh(selected), replacement, hi));
    }
    for (std::int32_t elements = 2; elements >= 1; elements /= 2)
        if (count - i >= elements)
        {
            upToTwo(i, elements);
            i += elements;
        }
}

struct FloatRescale
{
    __m128 half;         // L 0.5
    __m128 squaredLevel; // L L
    __m128 three;
};

// A group of up to four elements, e0 e1 in lo and e2 e3 in hi.
struct Group32
{
    __m128 lo, hi;
};

// Steps 4 to 6: x = m where selected, else L^2; f = (r h)(3 - (x r) r) with r the estimate of
// 1/sqrt(x); both components of every element times its f. Unselected elements thus move in their
// last bits by the level's own factor.
void thresholdGroupRescale_CF32(Group32& g, __m128 m, __m128 selected, const FloatRescale& r)
{
    const __m128 x = blend32(selected, m, r.squaredLevel);
    const __m128 estimate = _mm_rsqrt_ps(x);
    const __m128 f =
        _mm_mul_ps(_mm_mul_ps(estimate, r.half), _mm_sub_ps(r.three, _mm_mul_ps(_mm_mul_ps(x, estimate), estimate)));
    g.lo = _mm_mul_ps(g.lo, spreadLow(f));
    g.hi = _mm_mul_ps(g.hi, spreadHigh(f));
}

// Zero elements leave the selection and their real part becomes re + (h + h); every other real
// part gets +0 added, so a -0 turns +0; imaginary parts stay. Then the rescale.
void thresholdGroupBelowZero_CF32(Group32& g, __m128 m, __m128 selected, __m128 zero, const FloatRescale& r)
{
    const __m128 twiceHalf = _mm_add_ps(r.half, r.half);
    const __m128 realLanes = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
    const __m128 addLo = _mm_and_ps(spreadLow(zero), twiceHalf), addHi = _mm_and_ps(spreadHigh(zero), twiceHalf);
    g.lo = blend32(realLanes, _mm_add_ps(g.lo, addLo), g.lo);
    g.hi = blend32(realLanes, _mm_add_ps(g.hi, addHi), g.hi);
    thresholdGroupRescale_CF32(g, m, _mm_andnot_ps(zero, selected), r);
}

// Selection L^2 < m (a NaN m is not selected) among the group's lanes; false when nothing is.
bool thresholdGroupAbove_CF32(Group32& g, __m128 lanes, const FloatRescale& r)
{
    const __m128 m = squares32(g.lo, g.hi);
    const __m128 selected = _mm_and_ps(lanes, _mm_cmplt_ps(r.squaredLevel, m));
    if (_mm_movemask_ps(selected) == 0)
        return false;
    thresholdGroupRescale_CF32(g, m, selected, r);
    return true;
}

// Selection not (L^2 <= m) (a NaN m is selected) among the group's lanes; false when nothing is.
bool thresholdGroupBelow_CF32(Group32& g, __m128 lanes, const FloatRescale& r)
{
    const __m128 m = squares32(g.lo, g.hi);
    const __m128 selected = _mm_and_ps(lanes, _mm_cmpnle_ps(r.squaredLevel, m));
    if (_mm_movemask_ps(selected) == 0)
        return false;
    const __m128 zero = _mm_and_ps(selected, _mm_cmpeq_ps(m, _mm_setzero_ps()));
    if (_mm_movemask_ps(zero) != 0)
        thresholdGroupBelowZero_CF32(g, m, selected, zero, r);
    else
        thresholdGroupRescale_CF32(g, m, selected, r);
    return true;
}

using GroupStep32 = bool (*)(Group32&, __m128, const FloatRescale&);

// The in-place kernel's own selection: it writes back only the groups it touched.
bool thresholdGroupInPlace_CF32(Group32& g, __m128 lanes, bool above, const FloatRescale& r)
{
    const __m128 m = squares32(g.lo, g.hi);
    const __m128 selected =
        _mm_and_ps(lanes, above ? _mm_cmplt_ps(r.squaredLevel, m) : _mm_cmpnle_ps(r.squaredLevel, m));
    if (_mm_movemask_ps(selected) == 0)
        return false;
    const __m128 zero = _mm_and_ps(selected, _mm_cmpeq_ps(m, _mm_setzero_ps()));
    if (!above && _mm_movemask_ps(zero) != 0)
        thresholdGroupBelowZero_CF32(g, m, selected, zero, r);
    else
        thresholdGroupRescale_CF32(g, m, selected, r);
    return true;
}

// Groups: one element first when the source lies 8 bytes past a 16-byte boundary, then fours (in
// an aligned or an unaligned loop), then a two and a one. The grouping, and with it the last bits
// of a touched group's other elements, follows the source address.
template <class Touch>
void rescaleGroups32(const float* src, float* dst, std::int32_t count, bool alignedFours, Touch touch)
{
    const auto small = [&](std::int32_t i, std::int32_t elements)
    {
        Group32 g{loadComplex32(src + 2 * i, elements), _mm_setzero_ps()};
        if (touch(g, groupLanes(elements)) || src != dst)
            storeComplex32(dst + 2 * i, g.lo, elements);
    };
    std::int32_t i = 0;
    if (addressValue(src) % 16 == 8)
        small(i++, 1);
    const __m128 all = groupLanes(4);
    if (alignedFours)
        for (; count - i >= 4; i += 4)
        {
            Group32 g{_mm_load_ps(src + 2 * i), _mm_load_ps(src + 2 * i + 4)};
            if (!touch(g, all) && src == dst)
                continue;
            _mm_store_ps(dst + 2 * i, g.lo);
            _mm_store_ps(dst + 2 * i + 4, g.hi);
        }
    else
        for (; count - i >= 4; i += 4)
        {
            Group32 g{_mm_loadu_ps(src + 2 * i), _mm_loadu_ps(src + 2 * i + 4)};
            if (!touch(g, all) && src == dst)
                continue;
            _mm_storeu_ps(dst + 2 * i, g.lo);
            _mm_storeu_ps(dst + 2 * i + 4, g.hi);
        }
    for (std::int32_t elements = 2; elements >= 1; elements /= 2)
        if (count - i >= elements)
        {
            small(i, elements);
            i += elements;
        }
}

FloatRescale floatRescale(const float* level)
{
    return {_mm_set1_ps(*level * 0.5f), _mm_set1_ps(*level * *level), _mm_set1_ps(3.0f)};
}

void thresholdRescale32InPlace(const float* level, float* array, std::int32_t count, std::int32_t flag)
{
    const FloatRescale r = floatRescale(level);
    const bool above = flag == 1;
    const std::int32_t head = addressValue(array) % 16 == 8 ? 1 : 0;
    rescaleGroups32(array, array, count, alignedTo<16>(array + 2 * head),
                    [&](Group32& g, __m128 lanes) { return thresholdGroupInPlace_CF32(g, lanes, above, r); });
}

// Only a flag of 1 selects above. The head follows the source; the fours run aligned when, after
// it, both arrays are on 16-byte boundaries. One array for both works in place.
void thresholdRescale32(const float* level, const float* src, float* dst, std::int32_t count, std::int32_t flag)
{
    if (src == dst)
    {
        thresholdRescale32InPlace(level, dst, count, flag);
        return;
    }
    const FloatRescale r = floatRescale(level);
    const std::int32_t head = addressValue(src) % 16 == 8 ? 1 : 0;
    const bool alignedFours = alignedTo<16>(src + 2 * head) && alignedTo<16>(dst + 2 * head);
    const GroupStep32 step = flag == 1 ? thresholdGroupAbove_CF32 : thresholdGroupBelow_CF32;
    rescaleGroups32(src, dst, count, alignedFours, [&](Group32& g, __m128 lanes) { return step(g, lanes, r); });
}
