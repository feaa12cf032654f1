// VectorVariants/<kernel>/<build>/<n> of the complex magnitude thresholds, norms, dot products and
// sums of the vector variants, each against a plain scalar loop; see VariantComparison.h.

#include "VariantComparison.h"

#include <cmath>
#include <cstdint>

namespace
{
using namespace variantComparison;

// The CI16 loops square it in I64: 150 * 150 = 22500 is the squared magnitude each pair is
// compared with.
constexpr I16 levelI16 = 150;
// The pair written over replaced CI16 elements by both value kernels and their scalar loops.
const I16 valueI16[2] = {-3, 4};
// The replacement (0.5, -0.25) has squared magnitude 0.3125, below the squared level 1, so a
// replaced pair stays below the level.
const float levelF32 = 1.0f, valueF32[2] = {0.5f, -0.25f};
// factor is 2^-20: the scaled dot loops multiply their double sums by it, and the scaled kernels
// get its address.
const double levelF64 = 1.0, valueF64[2] = {0.5, -0.25}, factor = 0x1p-20;

// ---- the scalar loops ----

void scalarRescaleCI16(Data& d, int n)
{
    // Computed once in I64, the same type as m, so the comparison below is exact.
    const I64 l2 = I64{levelI16} * levelI16;
    for (int i = 0; i < n; ++i)
    {
        const I16 re = d.sa[2 * i], im = d.sa[2 * i + 1];
        // Widened before multiplying: (-32768)^2 + (-32768)^2 is 2^31, one past INT32_MAX.
        const I64 m = I64{re} * re + I64{im} * im;
        // Equality counts as inside: a pair exactly on the level is copied unchanged.
        if (m > l2)
        {
            // The scale that brings the magnitude down to the level; for (300, 0), m is 90000 and
            // f is sqrt(22500 / 90000) = 0.5, giving (150, 0).
            const double f = std::sqrt(static_cast<double>(l2) / static_cast<double>(m));
            // Each component moves 1.25e-11 away from zero by its own sign before trunc, so a
            // product within that distance below an integer in magnitude truncates to that
            // integer, not to the one nearer zero.
            d.sOut[2 * i] = static_cast<I16>(std::trunc(re * f + (re < 0 ? -1.25e-11 : 1.25e-11)));
            d.sOut[2 * i + 1] = static_cast<I16>(std::trunc(im * f + (im < 0 ? -1.25e-11 : 1.25e-11)));
        }
        else
        {
            d.sOut[2 * i] = re;
            d.sOut[2 * i + 1] = im;
        }
    }
}

// above selects which side of the level is replaced; a pair whose squared magnitude equals 22500
// is copied in both cases.
template <bool above>
void scalarValueCI16(Data& d, int n)
{
    const I64 l2 = I64{levelI16} * levelI16;
    for (int i = 0; i < n; ++i)
    {
        // I64 for the same reason as in scalarRescaleCI16: two squares of -32768 sum past
        // INT32_MAX.
        const I64 m = I64{d.sa[2 * i]} * d.sa[2 * i] + I64{d.sa[2 * i + 1]} * d.sa[2 * i + 1];
        const bool replace = above ? m > l2 : m < l2;
        d.sOut[2 * i] = replace ? valueI16[0] : d.sa[2 * i];
        d.sOut[2 * i + 1] = replace ? valueI16[1] : d.sa[2 * i + 1];
    }
}

// Elements are (re, im) pairs, so src and dst hold 2n values; they may be the same array, as each
// pair is read before it is written.
template <class T>
void scalarRescaleAbove(const T* src, T* dst, int n, T level)
{
    for (int i = 0; i < n; ++i)
    {
        const T re = src[2 * i], im = src[2 * i + 1];
        const T m = re * re + im * im;
        // f stays 1 unless m exceeds the squared level, so a NaN m fails the test and passes
        // through; for (3, 4) with level 1, m is 25 and f is 0.2, giving (0.6, 0.8).
        const T f = level * level < m ? std::sqrt(level * level / m) : T(1);
        dst[2 * i] = re * f;
        dst[2 * i + 1] = im * f;
    }
}

// above tests !(m <= level^2), so a NaN magnitude counts as above and is replaced; below tests m <
// level^2, which NaN fails, so it is kept. A pair exactly on the level is kept either way.
template <bool above, class T>
void scalarValue(const T* src, T* dst, int n, T level, const T* value)
{
    for (int i = 0; i < n; ++i)
    {
        const T m = src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1];
        const bool replace = above ? !(m <= level * level) : m < level * level;
        dst[2 * i] = replace ? value[0] : src[2 * i];
        dst[2 * i + 1] = replace ? value[1] : src[2 * i + 1];
    }
}

// Each wrapper binds one scalar loop to the buffers its kernel row uses; the Value loops get the
// level by value and the replacement pair by pointer.
void scalarRescaleCF32(Data& d, int n)
{
    scalarRescaleAbove(d.fa.data(), d.fOut.data(), n, levelF32);
}
// Reads and writes fOut, so every run after the first sees pairs already at or below the level,
// which f = 1 leaves as they are.
void scalarRescaleCF32InPlace(Data& d, int n)
{
    scalarRescaleAbove(d.fOut.data(), d.fOut.data(), n, levelF32);
}
void scalarBelowValueCF32(Data& d, int n)
{
    scalarValue<false>(d.fa.data(), d.fOut.data(), n, levelF32, valueF32);
}
void scalarAboveValueCF32(Data& d, int n)
{
    scalarValue<true>(d.fa.data(), d.fOut.data(), n, levelF32, valueF32);
}
void scalarRescaleCF64(Data& d, int n)
{
    scalarRescaleAbove(d.da.data(), d.dOut.data(), n, levelF64);
}
void scalarBelowValueCF64(Data& d, int n)
{
    scalarValue<false>(d.da.data(), d.dOut.data(), n, levelF64, valueF64);
}
// In place: a pair replaced on one run stays below the level and is replaced again with the same
// values.
void scalarBelowValueCF64InPlace(Data& d, int n)
{
    scalarValue<false>(d.dOut.data(), d.dOut.data(), n, levelF64, valueF64);
}
void scalarAboveValueCF64(Data& d, int n)
{
    scalarValue<true>(d.da.data(), d.dOut.data(), n, levelF64, valueF64);
}
// In place: after one run no pair lies above the level, since kept pairs were at or below it and
// the replacement's squared magnitude is 0.3125, so later runs change nothing.
void scalarAboveValueCF64InPlace(Data& d, int n)
{
    scalarValue<true>(d.dOut.data(), d.dOut.data(), n, levelF64, valueF64);
}

// Norms: `value` maps an element (or a pair) to what the norm adds or compares.
template <bool maximum, class R, class T, class Value>
R scalarNorm(const T* a, const T* b, int n, Value value)
{
    // Starting at 0, n = 0 gives 0, and a maximum over the nonnegative values the helpers return
    // never drops below it.
    R r = 0;
    for (int i = 0; i < n; ++i)
    {
        // Every norm passes both a[i] and b[i], so b is read for n elements even when value
        // ignores it.
        const R v = value(a[i], b[i]);
        // For the maximum norms the largest value so far is kept; for the others the values are
        // added.
        r = maximum ? (v > r ? v : r) : r + v;
    }
    return r;
}

// The single-vector helpers ignore their second argument; the float and double ones work wholly in
// T.
template <class T>
T magnitudeOf(T x, T)
{
    return x < 0 ? -x : x;
}
template <class T>
T squareOf(T x, T)
{
    return x * x;
}
template <class T>
T distanceOf(T x, T y)
{
    return x > y ? x - y : y - x;
}
template <class T>
T squaredDistanceOf(T x, T y)
{
    return (x - y) * (x - y);
}
// Negated after widening, so -32768 gives 32768, which no I16 holds.
I64 magnitude16(I16 x, I16)
{
    return x < 0 ? -I64{x} : x;
}
I64 square16(I16 x, I16)
{
    return I64{x} * x;
}
// The difference of two I16 spans -65535 .. 65535, beyond I16, so it is formed in I64, and larger
// minus smaller keeps it nonnegative.
I64 distance16(I16 x, I16 y)
{
    return x > y ? I64{x} - y : I64{y} - x;
}
// The largest square, 65535^2 = 4294836225, exceeds INT32_MAX, hence I64.
I64 squaredDistance16(I16 x, I16 y)
{
    return (I64{x} - y) * (I64{x} - y);
}

// The I16 norms all accumulate in I64 and write lOut[0].
void scalarNormInfI16(Data& d, int n)
{
    d.lOut[0] = scalarNorm<true, I64>(d.sa.data(), d.sb.data(), n, magnitude16);
}
void scalarNormL1I16(Data& d, int n)
{
    d.lOut[0] = scalarNorm<false, I64>(d.sa.data(), d.sb.data(), n, magnitude16);
}
void scalarNormL2SqI16(Data& d, int n)
{
    d.lOut[0] = scalarNorm<false, I64>(d.sa.data(), d.sb.data(), n, square16);
}
void scalarNormDiffInfI16(Data& d, int n)
{
    d.lOut[0] = scalarNorm<true, I64>(d.sa.data(), d.sb.data(), n, distance16);
}
void scalarNormDiffL1I16(Data& d, int n)
{
    d.lOut[0] = scalarNorm<false, I64>(d.sa.data(), d.sb.data(), n, distance16);
}
void scalarNormDiffL2SqI16(Data& d, int n)
{
    d.lOut[0] = scalarNorm<false, I64>(d.sa.data(), d.sb.data(), n, squaredDistance16);
}
void scalarNormInfF32(Data& d, int n)
{
    d.fResult[0] = scalarNorm<true, float>(d.fa.data(), d.fb.data(), n, magnitudeOf<float>);
}
void scalarNormL1F32(Data& d, int n)
{
    d.fResult[0] = scalarNorm<false, float>(d.fa.data(), d.fb.data(), n, magnitudeOf<float>);
}
void scalarNormDiffInfF32(Data& d, int n)
{
    d.fResult[0] = scalarNorm<true, float>(d.fa.data(), d.fb.data(), n, distanceOf<float>);
}
void scalarNormDiffL1F32(Data& d, int n)
{
    d.fResult[0] = scalarNorm<false, float>(d.fa.data(), d.fb.data(), n, distanceOf<float>);
}
void scalarNormDiffL2SqF32(Data& d, int n)
{
    d.fResult[0] = scalarNorm<false, float>(d.fa.data(), d.fb.data(), n, squaredDistanceOf<float>);
}
void scalarNormInfF64(Data& d, int n)
{
    d.dResult[0] = scalarNorm<true, double>(d.da.data(), d.db.data(), n, magnitudeOf<double>);
}
void scalarNormL1F64(Data& d, int n)
{
    d.dResult[0] = scalarNorm<false, double>(d.da.data(), d.db.data(), n, magnitudeOf<double>);
}
void scalarNormL2SqF64(Data& d, int n)
{
    d.dResult[0] = scalarNorm<false, double>(d.da.data(), d.db.data(), n, squareOf<double>);
}
void scalarNormDiffInfF64(Data& d, int n)
{
    d.dResult[0] = scalarNorm<true, double>(d.da.data(), d.db.data(), n, distanceOf<double>);
}
void scalarNormDiffL1F64(Data& d, int n)
{
    d.dResult[0] = scalarNorm<false, double>(d.da.data(), d.db.data(), n, distanceOf<double>);
}
void scalarNormDiffL2SqF64(Data& d, int n)
{
    d.dResult[0] = scalarNorm<false, double>(d.da.data(), d.db.data(), n, squaredDistanceOf<double>);
}

// Dot products: R accumulates, A and B are the element types, `complexA` and `complexB` say which
// vectors hold (re, im) pairs.
template <class R, bool complexA, bool complexB, class A, class B>
void scalarDot(const A* a, const B* b, int n, R* result)
{
    // Both start at 0, so n = 0 gives zero results.
    R re = 0, im = 0;
    for (int i = 0; i < n; ++i)
    {
        // A real vector is read at i with imaginary part 0; a complex one at 2i and 2i + 1, so it
        // must hold 2n values.
        const R ar = complexA ? R(a[2 * i]) : R(a[i]), ai = complexA ? R(a[2 * i + 1]) : R(0);
        const R br = complexB ? R(b[2 * i]) : R(b[i]), bi = complexB ? R(b[2 * i + 1]) : R(0);
        // The complex product (ar + i ai)(br + i bi), without conjugation; for a = (1, 2) and b =
        // (3, 4) it adds -5 to re and 10 to im.
        re += ar * br - ai * bi;
        if (complexA || complexB)
            im += ar * bi + ai * br;
    }
    // result[1] is written only when either vector is complex, so a real dot product touches one
    // element.
    result[0] = re;
    if (complexA || complexB)
        result[1] = im;
}

// The scaled results: the double sum times the factor, limited and rounded to nearest.
I32 scaled(double sum)
{
    // For a sum of 3 * 2^20, x is 3.
    const double x = sum * factor;
    // Values above INT32_MAX give INT32_MAX; the negated test sends NaN, along with anything below
    // INT32_MIN, to INT32_MIN; the rest go through nearbyint.
    return x > 2147483647.0 ? INT32_MAX : !(x >= -2147483648.0) ? INT32_MIN : static_cast<I32>(std::nearbyint(x));
}

template <bool complexA, bool complexB, class A>
void scalarScaledDot(const A* a, const I32* b, int n, I32* result)
{
    // The sums stay in double and are scaled once at the end, so no partial sum is limited or
    // rounded.
    double sums[2];
    // b is always I32 here; a is I32 or I16, widened to double element by element inside
    // scalarDot.
    scalarDot<double, complexA, complexB>(a, b, n, sums);
    result[0] = scaled(sums[0]);
    if (complexA || complexB)
        result[1] = scaled(sums[1]);
}

// These float inputs accumulate in double; the two toCF32 loops below accumulate in float.
void scalarDotF32F32toF64(Data& d, int n)
{
    scalarDot<double, false, false>(d.fa.data(), d.fb.data(), n, d.dResult);
}
void scalarDotF32CF32toCF64(Data& d, int n)
{
    scalarDot<double, false, true>(d.fa.data(), d.fb.data(), n, d.dResult);
}
void scalarDotCF32CF32toCF64(Data& d, int n)
{
    scalarDot<double, true, true>(d.fa.data(), d.fb.data(), n, d.dResult);
}
// Accumulates in float, the type of the kernel's CF32 result.
void scalarDotF32CF32toCF32(Data& d, int n)
{
    scalarDot<float, false, true>(d.fa.data(), d.fb.data(), n, d.fResult);
}
void scalarDotCF32CF32toCF32(Data& d, int n)
{
    scalarDot<float, true, true>(d.fa.data(), d.fb.data(), n, d.fResult);
}
void scalarDotF64F64toF64(Data& d, int n)
{
    scalarDot<double, false, false>(d.da.data(), d.db.data(), n, d.dResult);
}
void scalarDotF64CF64toCF64(Data& d, int n)
{
    scalarDot<double, false, true>(d.da.data(), d.db.data(), n, d.dResult);
}
void scalarDotCF64CF64toCF64(Data& d, int n)
{
    scalarDot<double, true, true>(d.da.data(), d.db.data(), n, d.dResult);
}
void scalarDotI32I32Scaled(Data& d, int n)
{
    scalarScaledDot<false, false>(d.ia.data(), d.ib.data(), n, d.iOut.data());
}
void scalarDotI32CI32Scaled(Data& d, int n)
{
    scalarScaledDot<false, true>(d.ia.data(), d.ib.data(), n, d.iOut.data());
}
void scalarDotCI32CI32Scaled(Data& d, int n)
{
    scalarScaledDot<true, true>(d.ia.data(), d.ib.data(), n, d.iOut.data());
}
void scalarDotI16I32Scaled(Data& d, int n)
{
    scalarScaledDot<false, false>(d.sa.data(), d.ib.data(), n, d.iOut.data());
}
// Each I16 product is at most 2^30 in magnitude, so I64 holds the sum of any int count of them.
void scalarDotI16I16toI64(Data& d, int n)
{
    scalarDot<I64, false, false>(d.sa.data(), d.sb.data(), n, d.lOut.data());
}
void scalarDotI16CI16toCI64(Data& d, int n)
{
    scalarDot<I64, false, true>(d.sa.data(), d.sb.data(), n, d.lOut.data());
}
void scalarDotCI16CI16toCI64(Data& d, int n)
{
    scalarDot<I64, true, true>(d.sa.data(), d.sb.data(), n, d.lOut.data());
}

// Sums of n elements (complex: n pairs).
template <class R, bool complex, class T>
void scalarSum(const T* x, int n, double* result)
{
    // R is I64 for I16 input and double for float input; both are converted to double only when
    // stored.
    R re = 0, im = 0;
    for (int i = 0; i < n; ++i)
    {
        // A complex sum reads 2n values, even positions into re and odd ones into im.
        re += complex ? R(x[2 * i]) : R(x[i]);
        if (complex)
            im += R(x[2 * i + 1]);
    }
    result[0] = static_cast<double>(re);
    if (complex)
        result[1] = static_cast<double>(im);
}

void scalarSumF64(Data& d, int n)
{
    scalarSum<double, false>(d.da.data(), n, d.dResult);
}
// n elements of at most 32768 in magnitude sum to under 2^47, so I64 cannot overflow and the
// double result holds it exactly.
void scalarSumI16toF64(Data& d, int n)
{
    scalarSum<I64, false>(d.sa.data(), n, d.dResult);
}
void scalarSumCI16toCF64(Data& d, int n)
{
    scalarSum<I64, true>(d.sa.data(), n, d.dResult);
}
void scalarSumCF32toCF64(Data& d, int n)
{
    scalarSum<double, true>(d.fa.data(), n, d.dResult);
}
void scalarSumCF64(Data& d, int n)
{
    scalarSum<double, true>(d.da.data(), n, d.dResult);
}

// The two vectors of a two-vector norm and its unsigned count.
#define VARIANT_I16_PAIR d.sa.data(), d.sb.data(), static_cast<std::uint32_t>(n)
#define VARIANT_F32_PAIR d.fa.data(), d.fb.data(), static_cast<std::uint32_t>(n)
#define VARIANT_F64_PAIR d.da.data(), d.db.data(), static_cast<std::uint32_t>(n)

// Each entry pairs a kernel and the argument list it is called with over d and n with the scalar
// loop doing the same work; the I16 sum kernels take the result pointer before the count, unlike
// the other sums.
const Row rows[] = {
    VARIANT_THREE_BUILDS(thresholdKernel_CI16, (levelI16, d.sa.data(), d.sOut.data(), n, 1), scalarRescaleCI16),
    VARIANT_THREE_BUILDS(thresholdKernel_CI16_BelowValue, (d.sa.data(), d.sOut.data(), n, levelI16, valueI16),
                         scalarValueCI16<false>),
    VARIANT_THREE_BUILDS(thresholdKernel_CI16_AboveValue, (d.sa.data(), d.sOut.data(), n, levelI16, valueI16),
                         scalarValueCI16<true>),
    VARIANT_THREE_BUILDS(thresholdKernel_CF32, (&levelF32, d.fa.data(), d.fOut.data(), n, 1), scalarRescaleCF32),
    VARIANT_THREE_BUILDS(thresholdKernel_CF32_InPlace, (&levelF32, d.fOut.data(), n, 1), scalarRescaleCF32InPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_CF32_BelowValue, (d.fa.data(), d.fOut.data(), n, &levelF32, valueF32),
                         scalarBelowValueCF32),
    VARIANT_THREE_BUILDS(thresholdKernel_CF32_AboveValue, (d.fa.data(), d.fOut.data(), n, &levelF32, valueF32),
                         scalarAboveValueCF32),
    VARIANT_THREE_BUILDS(thresholdKernel_CF64, (&levelF64, d.da.data(), d.dOut.data(), n, 1), scalarRescaleCF64),
    VARIANT_THREE_BUILDS(thresholdKernel_CF64_BelowValue, (d.da.data(), d.dOut.data(), n, &levelF64, valueF64),
                         scalarBelowValueCF64),
    VARIANT_THREE_BUILDS(thresholdKernel_CF64_BelowValueInPlace, (d.dOut.data(), n, &levelF64, valueF64),
                         scalarBelowValueCF64InPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_CF64_AboveValue, (d.da.data(), d.dOut.data(), n, &levelF64, valueF64),
                         scalarAboveValueCF64),
    VARIANT_THREE_BUILDS(thresholdKernel_CF64_AboveValueInPlace, (d.dOut.data(), n, &levelF64, valueF64),
                         scalarAboveValueCF64InPlace),

    VARIANT_THREE_BUILDS(normInfKernel_I16, (d.sa.data(), static_cast<std::uint32_t>(n), d.iOut.data()),
                         scalarNormInfI16),
    VARIANT_THREE_BUILDS(normL1Kernel_I16, (d.sa.data(), static_cast<std::uint32_t>(n), d.iOut.data()),
                         scalarNormL1I16),
    VARIANT_THREE_BUILDS(normL2SqKernel_I16, (d.sa.data(), static_cast<std::uint32_t>(n), d.lOut.data()),
                         scalarNormL2SqI16),
    VARIANT_THREE_BUILDS(normDiffInfKernel_I16, (VARIANT_I16_PAIR, d.lOut.data()), scalarNormDiffInfI16),
    VARIANT_THREE_BUILDS(normDiffL1Kernel_I16, (VARIANT_I16_PAIR, d.lOut.data()), scalarNormDiffL1I16),
    VARIANT_THREE_BUILDS(normDiffL2SqKernel_I16, (VARIANT_I16_PAIR, d.lOut.data()), scalarNormDiffL2SqI16),
    VARIANT_THREE_BUILDS(normInfKernel_F32, (d.fa.data(), static_cast<std::uint32_t>(n), d.fResult), scalarNormInfF32),
    VARIANT_THREE_BUILDS(normL1Kernel_F32, (d.fa.data(), static_cast<std::uint32_t>(n), d.fResult), scalarNormL1F32),
    VARIANT_THREE_BUILDS(normDiffInfKernel_F32, (VARIANT_F32_PAIR, d.fResult), scalarNormDiffInfF32),
    VARIANT_THREE_BUILDS(normDiffL1Kernel_F32, (VARIANT_F32_PAIR, d.fResult), scalarNormDiffL1F32),
    VARIANT_THREE_BUILDS(normDiffL2SqKernel_F32, (VARIANT_F32_PAIR, d.fResult), scalarNormDiffL2SqF32),
    VARIANT_THREE_BUILDS(normInfKernel_F64, (d.da.data(), static_cast<std::uint32_t>(n), d.dResult), scalarNormInfF64),
    VARIANT_THREE_BUILDS(normL1Kernel_F64, (d.da.data(), static_cast<std::uint32_t>(n), d.dResult), scalarNormL1F64),
    VARIANT_THREE_BUILDS(normL2SqKernel_F64, (d.da.data(), static_cast<std::uint32_t>(n), d.dResult),
                         scalarNormL2SqF64),
    VARIANT_THREE_BUILDS(normDiffInfKernel_F64, (VARIANT_F64_PAIR, d.dResult), scalarNormDiffInfF64),
    VARIANT_THREE_BUILDS(normDiffL1Kernel_F64, (VARIANT_F64_PAIR, d.dResult), scalarNormDiffL1F64),
    VARIANT_THREE_BUILDS(normDiffL2SqKernel_F64, (VARIANT_F64_PAIR, d.dResult), scalarNormDiffL2SqF64),

    VARIANT_SSE3_BUILD(dotProdKernel_F32F32toF64, (d.fa.data(), d.fb.data(), n, d.dResult), scalarDotF32F32toF64),
    VARIANT_SSE3_BUILD(dotProdKernel_F32CF32toCF64, (d.fa.data(), d.fb.data(), n, d.dResult), scalarDotF32CF32toCF64),
    VARIANT_SSE3_BUILD(dotProdKernel_CF32CF32toCF64, (d.fa.data(), d.fb.data(), n, d.dResult), scalarDotCF32CF32toCF64),
    VARIANT_SSE3_BUILD(dotProdKernel_F32CF32toCF32, (d.fa.data(), d.fb.data(), n, d.fResult), scalarDotF32CF32toCF32),
    VARIANT_SSE3_BUILD(dotProdKernel_CF32CF32toCF32, (d.fa.data(), d.fb.data(), n, d.fResult), scalarDotCF32CF32toCF32),
    VARIANT_SSE3_BUILD(dotProdKernel_F64F64toF64, (d.da.data(), d.db.data(), n, d.dResult), scalarDotF64F64toF64),
    VARIANT_SSE3_BUILD(dotProdKernel_F64CF64toCF64, (d.da.data(), d.db.data(), n, d.dResult), scalarDotF64CF64toCF64),
    VARIANT_SSE3_BUILD(dotProdKernel_CF64CF64toCF64, (d.da.data(), d.db.data(), n, d.dResult), scalarDotCF64CF64toCF64),
    VARIANT_SSE3_BUILD(dotProdKernel_I32I32toI32_Scaled, (d.ia.data(), d.ib.data(), n, d.iOut.data(), &factor),
                       scalarDotI32I32Scaled),
    VARIANT_SSE3_BUILD(dotProdKernel_I32CI32toCI32_Scaled, (d.ia.data(), d.ib.data(), n, d.iOut.data(), &factor),
                       scalarDotI32CI32Scaled),
    VARIANT_SSE3_BUILD(dotProdKernel_CI32CI32toCI32_Scaled, (d.ia.data(), d.ib.data(), n, d.iOut.data(), &factor),
                       scalarDotCI32CI32Scaled),
    VARIANT_SSE3_BUILD(dotProdKernel_I16I32toI32_Scaled, (d.sa.data(), d.ib.data(), n, d.iOut.data(), &factor),
                       scalarDotI16I32Scaled),
    VARIANT_SSE3_BUILD(dotProdKernel_I16I16toI64, (d.sa.data(), d.sb.data(), n, d.lOut.data()), scalarDotI16I16toI64),
    VARIANT_SSE3_BUILD(dotProdKernel_I16I16toI64_NoHead, (d.sa.data(), d.sb.data(), n, d.lOut.data()),
                       scalarDotI16I16toI64),
    VARIANT_SSE3_BUILD(dotProdKernel_I16CI16toCI64, (d.sa.data(), d.sb.data(), n, d.lOut.data()),
                       scalarDotI16CI16toCI64),
    VARIANT_SSE3_BUILD(dotProdKernel_CI16CI16toCI64, (d.sa.data(), d.sb.data(), n, d.lOut.data()),
                       scalarDotCI16CI16toCI64),

    VARIANT_TWO_BUILDS(sumKernel_F64, (d.da.data(), n, d.dResult), scalarSumF64),
    VARIANT_TWO_BUILDS(sumKernel_I16toF64, (d.sa.data(), d.dResult, n), scalarSumI16toF64),
    VARIANT_TWO_BUILDS(sumKernel_CI16toCF64, (d.sa.data(), d.dResult, n), scalarSumCI16toCF64),
    VARIANT_TWO_BUILDS(sumKernel_CF32toCF64_Chunked, (d.fa.data(), n, d.dResult), scalarSumCF32toCF64),
    VARIANT_TWO_BUILDS(sumKernel_CF32toCF64, (d.fa.data(), n, d.dResult), scalarSumCF32toCF64),
    VARIANT_TWO_BUILDS(sumKernel_CF64, (d.da.data(), n, d.dResult), scalarSumCF64),
};

// Initialising this constant at namespace scope is what calls registerRows; the value itself is
// not read here.
const bool registered = registerRows(rows);
} // namespace
