// The exponential and the natural logarithm with their checking entries: plain four-lane SSE2, the
// same code in every build (AVX has no 256-bit integer operations to build the exponents with).
// Included inside a build's anonymous namespace after ComplexSpectrumKernels.h (constant,
// floatFromBits and the bit constants), ScaleEntries.h (countOf) and DivisionKernels.h (the
// MXCSR constants).

__m128i integers(std::uint32_t bits)
{
    return _mm_set1_epi32(static_cast<int>(bits));
}

__m128 selectFour(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// Runs Four over n floats in groups of four. A last group of one to three is filled up with copies
// of its own elements, so that the padding meets no value the array does not hold, and only the
// array's elements are written. Four(x, count) gets the number of lanes that belong to the array.
template <typename Four>
void inGroupsOfFour(const float* src, float* dst, std::size_t n, Four four)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, four(_mm_loadu_ps(src + i), std::size_t{4}));
    const std::size_t rest = n - i;
    if (rest == 0)
        return;
    float lanes[4];
    for (std::size_t lane = 0; lane < 4; ++lane)
        lanes[lane] = loadOne(src + i + (lane < rest ? lane : rest - 1));
    float results[4];
    _mm_storeu_ps(results, four(_mm_loadu_ps(lanes), rest));
    std::memcpy(dst + i, results, rest * sizeof(float));
}

// ---- exponential ----

constexpr std::uint32_t expLowBits = 0xC2AEAC4Au;          // -87.3365021, ln of the smallest normal float
constexpr std::uint32_t expHighBits = 0x42AE3333u;         // 87.0999985
constexpr std::uint32_t roundingShifterBits = 0x4B400000u; // 1.5 * 2^23
constexpr std::uint32_t log2eBits = 0x3FB8AA3Bu;
constexpr std::uint32_t minusLn2HighBits = 0xBF318000u; // -0.693359375: k times it is exact
constexpr std::uint32_t ln2LowBits = 0x395E8083u;       // 2.12194442e-4 = 0.693359375 - ln 2

// e^x: x = k ln 2 + r with |r| <= ln 2 / 2, e^r from the (3,3) Pade
// approximant (error below 2^-30 there), and 2^k put in as exponent bits. x <= -87.3365021 gives +0.0, so no result is
// subnormal; from 87.0999985 on the result is +infinity, a NaN input gives that NaN, quieted.
__m128 expOfFour(__m128 x)
{
    const __m128 low = _mm_cmple_ps(x, constant(expLowBits));
    // As integers: every value above 87.0999985 with a clear sign bit, +infinity and positive NaNs.
    const __m128 high = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(x), integers(expHighBits)));
    const __m128 shifter = constant(roundingShifterBits);
    // The sum rounds x log2 e to the nearest integer k, which lands in the low mantissa bits of t.
    const __m128 t = _mm_add_ps(_mm_mul_ps(x, constant(log2eBits)), shifter);
    const __m128i k = _mm_and_si128(_mm_castps_si128(t), integers(0xFFFFu));
    const __m128 scale = _mm_castsi128_ps(_mm_add_epi32(_mm_slli_epi32(k, 23), integers(0x3F800000u)));
    const __m128 kf = _mm_sub_ps(t, shifter);
    const __m128 r =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(kf, constant(minusLn2HighBits)), x), _mm_mul_ps(kf, constant(ln2LowBits)));

    const __m128 r2 = _mm_mul_ps(r, r);
    const __m128 common = _mm_add_ps(r2, _mm_set1_ps(10.0f));
    const __m128 p = _mm_mul_ps(_mm_add_ps(common, _mm_set1_ps(50.0f)), r); // r (r^2 + 60)
    const __m128 q = _mm_mul_ps(common, _mm_set1_ps(12.0f));                // 12 (r^2 + 10)
    // A true division: the reciprocal estimate, even refined, costs up to 4 ulp, misses exp(0) = 1
    // and differs between processor makers.
    const __m128 value = _mm_mul_ps(_mm_div_ps(_mm_add_ps(p, q), _mm_sub_ps(q, p)), scale);

    const __m128 nan = _mm_cmpunord_ps(x, x);
    const __m128 highResult = selectFour(nan, _mm_or_ps(x, constant(0x00400000u)), constant(exponentMask));
    return selectFour(high, highResult, _mm_andnot_ps(low, value));
}

// The exponential runs under round-to-nearest: a directed rounding moves k by one, where |r| reaches
// ln 2 and the approximant is off by 14 ulp. The flags of the arithmetic on lanes whose results are
// replaced (infinity minus infinity for an infinite input, ...) must not reach the caller either:
// its rounding and its own flags come back as they were, only inexact may be added.
class ExpFloatingPointScope
{
public:
    ExpFloatingPointScope() : entry(_mm_getcsr())
    {
        if ((entry & mxcsrRounding) != 0)
            _mm_setcsr(entry & ~mxcsrRounding);
    }
    ~ExpFloatingPointScope()
    {
        constexpr unsigned callers = mxcsrFlagsButPrecision | mxcsrRounding;
        const unsigned current = _mm_getcsr();
        if ((current & callers) != (entry & callers))
            _mm_setcsr((current & ~callers) | (entry & callers));
    }
    ExpFloatingPointScope(const ExpFloatingPointScope&) = delete;
    ExpFloatingPointScope& operator=(const ExpFloatingPointScope&) = delete;

private:
    unsigned entry;
};

void expKernel(const float* src, float* dst, std::size_t n)
{
    const ExpFloatingPointScope scope;
    inGroupsOfFour(src, dst, n, [](__m128 x, std::size_t) { return expOfFour(x); });
}

int expEntry(float* p, int n)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    expKernel(p, p, countOf(n));
    return primStatus::ok;
}

// ---- natural logarithm ----

constexpr std::uint32_t lnMantissaSplit = 0x003504F2u; // mantissa bits of 1.41421342, just below sqrt 2
constexpr std::uint32_t ln2Bits = 0x3F317218u;
constexpr std::uint32_t lnCoefficientBits[] = {0x3E7353DAu, 0x3E920CCAu, 0x3ECCCD95u, 0x3F2AAAAAu}; // z^4 .. z

// ln of the positive normal floats with these bits, plus `octaves` ln 2: x = f 2^e with f in
// [0.70710671, 1.41421342), then e ln 2 + 2 atanh s with s = (f - 1) / (f + 1), the series' higher
// coefficients adjusted. The mantissa bits of 1.41421342 themselves take the lower range.
__m128 lnOfNormal(__m128i bits, __m128i octaves)
{
    __m128i e = _mm_srai_epi32(_mm_sub_epi32(_mm_and_si128(bits, integers(0xFF800000u)), integers(0x3F000000u)), 23);
    const __m128i mantissa = _mm_and_si128(bits, integers(0x007FFFFFu));
    const __m128i upperRange = _mm_cmplt_epi32(mantissa, integers(lnMantissaSplit));
    e = _mm_add_epi32(_mm_add_epi32(e, upperRange), octaves); // the mask is -1
    const __m128i exponent = _mm_or_si128(integers(0x3F000000u), _mm_and_si128(upperRange, integers(0x00800000u)));
    const __m128 f = _mm_castsi128_ps(_mm_or_si128(mantissa, exponent));

    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 s = _mm_div_ps(_mm_sub_ps(f, one), _mm_add_ps(f, one));
    const __m128 z = _mm_mul_ps(s, s);
    __m128 series = _mm_mul_ps(z, constant(lnCoefficientBits[0]));
    for (std::size_t c = 1; c < 4; ++c)
        series = _mm_mul_ps(z, _mm_add_ps(constant(lnCoefficientBits[c]), series));
    series = _mm_mul_ps(s, _mm_add_ps(_mm_set1_ps(2.0f), series));
    return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(e), constant(ln2Bits)), series);
}

// One lane that is not a positive normal float. Updates status on the first zero or negative input.
float lnOfSpecial(std::uint32_t bits, int& status)
{
    if (bits == 0)
    {
        if (status == primStatus::ok)
            status = primStatus::lnOfZero;
        return floatFromBits(0xFF800000u);
    }
    if ((bits & signBit) != 0) // -0.0, negative values, -infinity and NaNs with the sign bit set
    {
        if (status == primStatus::ok)
            status = primStatus::lnOfNegative;
        return floatFromBits(0xFFC00000u);
    }
    if (bits >= exponentMask) // +infinity stays, a NaN comes back quieted
        return floatFromBits(bits == exponentMask ? bits : bits | 0x00400000u);
    // Subnormal: shifted up to a normal mantissa, its octaves counted in the exponent.
    const int shift = __builtin_clz(bits) - 8;
    const std::uint32_t normal = 0x00800000u | ((bits << shift) & 0x007FFFFFu);
    return _mm_cvtss_f32(lnOfNormal(integers(normal), _mm_set1_epi32(-shift)));
}

// Logarithms of one group in place of the values; the lanes that are not positive normal floats
// are finished one by one, in array order, so that status names the first zero or negative input.
__m128 lnOfFour(__m128 x, std::size_t count, int& status)
{
    const __m128i bits = _mm_castps_si128(x);
    __m128 result = lnOfNormal(bits, _mm_setzero_si128());
    const __m128i special = _mm_or_si128(_mm_cmplt_epi32(bits, integers(smallestNormalBits)),
                                         _mm_cmpgt_epi32(bits, integers(largestFloatBits)));
    if (_mm_movemask_epi8(special) == 0)
        return result;
    alignas(16) std::uint32_t inputs[4], masks[4];
    alignas(16) float results[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(inputs), bits);
    _mm_store_si128(reinterpret_cast<__m128i*>(masks), special);
    _mm_store_ps(results, result);
    for (std::size_t lane = 0; lane < count; ++lane)
        if (masks[lane] != 0)
            results[lane] = lnOfSpecial(inputs[lane], status);
    return _mm_load_ps(results);
}

// In place. Returns ok, or lnOfZero or lnOfNegative after the kind of the first zero or negative
// input; every element is written.
int lnKernel(float* p, std::size_t n)
{
    int status = primStatus::ok;
    inGroupsOfFour(p, p, n, [&status](__m128 x, std::size_t count) { return lnOfFour(x, count, status); });
    return status;
}

int lnEntry(float* p, int n)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    return lnKernel(p, countOf(n));
}
