// Threshold kernels for real elements, written once for every build; SSE2 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h. Every element gets its rule
// alone, so all lengths run as whole vectors and one padded last vector.

__m128i loadVector(const std::int16_t* p) { return loadBytes(p); }
__m128i loadVector(const std::int32_t* p) { return loadBytes(p); }
__m128 loadVector(const float* p) { return _mm_loadu_ps(p); }
__m128d loadVector(const double* p) { return _mm_loadu_pd(p); }
void storeVector(std::int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void storeVector(std::int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void storeVector(float* p, __m128 v) { _mm_storeu_ps(p, v); }
void storeVector(double* p, __m128d v) { _mm_storeu_pd(p, v); }

__m128i select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

__m128d select(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
}

// dst[i] = rule(src[i]) for count elements; src may be dst.
template <class T, class Rule>
void thresholdEach(const T* src, T* dst, std::int32_t count, Rule rule)
{
    constexpr std::int32_t lanes = 16 / sizeof(T);
    std::int32_t i = 0;
    for (; i + lanes <= count; i += lanes)
        storeVector(dst + i, rule(loadVector(src + i)));
    if (i >= count)
        return;
    alignas(16) T last[lanes] = {};
    copyElements(last, src + i, count - i);
    storeVector(last, rule(loadVector(last)));
    copyElements(dst + i, last, count - i);
}

// ---- 16-bit ----

__m128i level16(std::int32_t level)
{
    return _mm_set1_epi16(static_cast<std::int16_t>(level)); // the argument's low 16 bits count
}

void threshold16ByFlag(std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t flag)
{
    const __m128i l = level16(level);
    if (flag != 0)
        thresholdEach(src, dst, count, [&](__m128i x) { return _mm_min_epi16(x, l); });
    else
        thresholdEach(src, dst, count, [&](__m128i x) { return _mm_max_epi16(x, l); });
}

void threshold16BelowValue(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, std::int32_t value)
{
    const __m128i l = level16(level), v = level16(value);
    thresholdEach(src, dst, count, [&](__m128i x) { return select(_mm_cmplt_epi16(x, l), v, x); });
}

void threshold16AboveValue(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, std::int32_t value)
{
    const __m128i l = level16(level), v = level16(value);
    thresholdEach(src, dst, count, [&](__m128i x) { return select(_mm_cmpgt_epi16(x, l), v, x); });
}

// The OR of the three parts: with the lower level above the upper one an element can be below and
// above at once and gets both values' bits.
__m128i twoSided(__m128i below, __m128i above, __m128i lowerValue, __m128i upperValue, __m128i x)
{
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(below, lowerValue), _mm_and_si128(above, upperValue)),
                        _mm_andnot_si128(_mm_or_si128(below, above), x));
}

void threshold16TwoSided(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t lowerLevel, std::int32_t lowerValue,
                         std::int32_t upperLevel, std::int32_t upperValue)
{
    const __m128i lo = level16(lowerLevel), lv = level16(lowerValue), hi = level16(upperLevel), hv = level16(upperValue);
    thresholdEach(src, dst, count, [&](__m128i x) { return twoSided(_mm_cmplt_epi16(x, lo), _mm_cmpgt_epi16(x, hi), lv, hv, x); });
}

// -L wraps in 16 bits: the most negative level stays itself.
void threshold16BelowAbs(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = level16(level), minusL = _mm_sub_epi16(_mm_setzero_si128(), l);
    thresholdEach(src, dst, count, [&](__m128i x) {
        return select(_mm_cmplt_epi16(x, _mm_setzero_si128()), _mm_min_epi16(x, minusL), _mm_max_epi16(x, l));
    });
}

void threshold16AboveAbs(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = level16(level), minusL = _mm_sub_epi16(_mm_setzero_si128(), l);
    thresholdEach(src, dst, count, [&](__m128i x) { return _mm_max_epi16(_mm_min_epi16(x, l), minusL); });
}

// ---- 32-bit ----

__m128i min32(__m128i a, __m128i b)
{
    return select(_mm_cmpgt_epi32(a, b), b, a);
}

__m128i max32(__m128i a, __m128i b)
{
    return select(_mm_cmpgt_epi32(b, a), b, a);
}

void threshold32Below(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level);
    thresholdEach(src, dst, count, [&](__m128i x) { return max32(x, l); });
}

void threshold32Above(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level);
    thresholdEach(src, dst, count, [&](__m128i x) { return min32(x, l); });
}

void threshold32TwoSided(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t lowerLevel, std::int32_t lowerValue,
                         std::int32_t upperLevel, std::int32_t upperValue)
{
    const __m128i lo = _mm_set1_epi32(lowerLevel), lv = _mm_set1_epi32(lowerValue);
    const __m128i hi = _mm_set1_epi32(upperLevel), hv = _mm_set1_epi32(upperValue);
    thresholdEach(src, dst, count, [&](__m128i x) { return twoSided(_mm_cmplt_epi32(x, lo), _mm_cmpgt_epi32(x, hi), lv, hv, x); });
}

// -L wraps in 32 bits, as in 16.
void threshold32BelowAbs(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level), minusL = _mm_sub_epi32(_mm_setzero_si128(), l);
    thresholdEach(src, dst, count, [&](__m128i x) {
        return select(_mm_cmplt_epi32(x, _mm_setzero_si128()), min32(x, minusL), max32(x, l));
    });
}

void threshold32AboveAbs(const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level)
{
    const __m128i l = _mm_set1_epi32(level), minusL = _mm_sub_epi32(_mm_setzero_si128(), l);
    thresholdEach(src, dst, count, [&](__m128i x) { return max32(min32(x, l), minusL); });
}

// ---- floats and doubles: the comparisons in the stated forms decide NaN and signed zeros ----

struct FloatOps
{
    using Reg = __m128;
    static Reg broadcast(const float* p) { return _mm_set1_ps(*p); }
    static Reg lessThan(Reg a, Reg b) { return _mm_cmplt_ps(a, b); }
    static Reg greaterThan(Reg a, Reg b) { return _mm_cmpgt_ps(a, b); }
    static Reg lessOrEqual(Reg a, Reg b) { return _mm_cmple_ps(a, b); }
    static Reg notLessOrEqual(Reg a, Reg b) { return _mm_cmpnle_ps(a, b); }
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
    static Reg greaterThan(Reg a, Reg b) { return _mm_cmpgt_pd(a, b); }
    static Reg lessOrEqual(Reg a, Reg b) { return _mm_cmple_pd(a, b); }
    static Reg notLessOrEqual(Reg a, Reg b) { return _mm_cmpnle_pd(a, b); }
    static Reg orBits(Reg a, Reg b) { return _mm_or_pd(a, b); }
    static Reg andBits(Reg a, Reg b) { return _mm_and_pd(a, b); }
    static Reg andNotBits(Reg a, Reg b) { return _mm_andnot_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_pd(a, b); }
    static Reg zero() { return _mm_setzero_pd(); }
    static Reg signBit() { return _mm_set1_pd(-0.0); }
};

template <class T>
using OpsOf = std::conditional_t<sizeof(T) == 4, FloatOps, DoubleOps>;

// Above: x when x < L, else L; below: x when x > L, else L. A NaN becomes the level.
template <class T>
void thresholdRealByFlag(const T* level, const T* src, T* dst, std::int32_t count, std::int32_t flag)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level);
    if (flag != 0)
        thresholdEach(src, dst, count, [&](auto x) { return select(O::lessThan(x, l), x, l); });
    else
        thresholdEach(src, dst, count, [&](auto x) { return select(O::greaterThan(x, l), x, l); });
}

// x when L <= x, else the value: a NaN becomes the value.
template <class T>
void thresholdRealBelowValue(const T* src, T* dst, std::int32_t count, const T* level, const T* value)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level), v = O::broadcast(value);
    thresholdEach(src, dst, count, [&](auto x) { return select(O::lessOrEqual(l, x), x, v); });
}

// The value when L < x, else x: a NaN stays.
template <class T>
void thresholdRealAboveValue(const T* src, T* dst, std::int32_t count, const T* level, const T* value)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level), v = O::broadcast(value);
    thresholdEach(src, dst, count, [&](auto x) { return select(O::lessThan(l, x), v, x); });
}

// Below is not (lower <= x), so a NaN counts as below; above is upper < x.
template <class T>
void thresholdRealTwoSided(const T* src, T* dst, std::int32_t count, const T* lowerLevel, const T* lowerValue, const T* upperLevel,
                           const T* upperValue)
{
    using O = OpsOf<T>;
    const auto lo = O::broadcast(lowerLevel), lv = O::broadcast(lowerValue);
    const auto hi = O::broadcast(upperLevel), hv = O::broadcast(upperValue);
    thresholdEach(src, dst, count, [&](auto x) {
        const auto below = O::notLessOrEqual(lo, x);
        const auto above = O::lessThan(hi, x);
        return O::orBits(O::orBits(O::andBits(below, lv), O::andBits(above, hv)), O::andNotBits(O::orBits(below, above), x));
    });
}

// The magnitude rises to L and x's sign goes back in: -0 gives -L, a NaN L with the NaN's sign.
template <class T>
void thresholdRealBelowAbs(const T* src, T* dst, std::int32_t count, const T* level)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level);
    thresholdEach(src, dst, count, [&](auto x) {
        const auto m = O::andNotBits(O::signBit(), x);
        return O::orBits(select(O::greaterThan(m, l), m, l), O::andBits(O::signBit(), x));
    });
}

// m = x when x < L, else L; then m when m > -L, else -L, with -L as 0 - L.
template <class T>
void thresholdRealAboveAbs(const T* src, T* dst, std::int32_t count, const T* level)
{
    using O = OpsOf<T>;
    const auto l = O::broadcast(level), minusL = O::sub(O::zero(), l);
    thresholdEach(src, dst, count, [&](auto x) {
        const auto m = select(O::lessThan(x, l), x, l);
        return select(O::greaterThan(m, minusL), m, minusL);
    });
}
