// VectorVariants/<kernel>/<build>/<n> of the real thresholds, the magnitudes (float and scaled
// integer results) and the split phase of the vector variants, each against a plain scalar loop;
// see VariantComparison.h.

#include "VariantComparison.h"

#include <cmath>
#include <cstdint>

namespace
{
using namespace variantComparison;

// Levels inside the data's range (16-bit within +-240, 32-bit within +-1.2e6, floats within +-1.2).
constexpr I32 level16 = 100, lower16 = -100, level32 = 500000, lower32 = -500000;
// The floating-point kernels take their levels and replacement values by address (&levelF32,
// &valueF64), while the integer kernels take theirs by value. Against data uniform in ±1.2, the
// 0.6 levels are passed by a quarter of the elements on each side: 0.6 / 2.4 = 25 % lie above 0.6,
// and another 25 % lie below −0.6.
const float levelF32 = 0.6f, lowerF32 = -0.6f, valueF32 = 0.25f;
const double levelF64 = 0.6, lowerF64 = -0.6, valueF64 = 0.25;
// Scaled magnitudes are divided by 1 << 2 = 4 before rounding: re = 120 and im = 160 give 200,
// which is stored as 50.
constexpr I32 scaleFactor = 2;

// Applies f to the first n elements only, though Data holds 2n. src and dst may be the same array,
// as the in-place loops pass them, since each element is read before its own slot is written.
template <class T, class F>
void each(const T* src, T* dst, int n, F f)
{
    for (int i = 0; i < n; ++i)
        dst[i] = f(src[i]);
}

// Values below lower become lowerValue, values above upper become upperValue, and a value equal to
// either bound is kept. With −100, 1, 100, 2: −150 gives 1, 150 gives 2, and 100 stays 100.
template <class T>
T twoSided(T x, T lower, T lowerValue, T upper, T upperValue)
{
    return x < lower ? lowerValue : x > upper ? upperValue : x;
}

// Raises magnitudes below level to level, keeping the sign; zero counts as positive. With level
// 100: 40 → 100, −40 → −100, 0 → 100, and −150 stays.
template <class T>
T belowAbs(T x, T level)
{
    return x >= 0 ? (x > level ? x : level) : (x < -level ? x : -level);
}

// Cuts magnitudes above level down to level, keeping the sign. With level 100: 150 → 100, −150 →
// −100, and 40 stays.
template <class T>
T aboveAbs(T x, T level)
{
    return x > level ? level : x < -level ? -level : x;
}

// ---- 16-bit and 32-bit integers ----

void scalarI16ByFlag(Data& d, int n)
{
    // Caps at level16: values below 100 are kept, and 100 and above become 100. sa is uniform·200
    // truncated, so x ≥ 100 needs u ≥ 0.5, about (1.2 − 0.5) / 2.4 ≈ 29 % of the elements.
    each(d.sa.data(), d.sOut.data(), n, [](I16 x) { return x < level16 ? x : I16{level16}; });
}
void scalarI16BelowValue(Data& d, int n)
{
    // About 71 % of the elements fall below 100 and are replaced by 7.
    each(d.sa.data(), d.sOut.data(), n, [](I16 x) { return x < level16 ? I16{7} : x; });
}
void scalarI16AboveValue(Data& d, int n)
{
    each(d.sa.data(), d.sOut.data(), n, [](I16 x) { return x > level16 ? I16{7} : x; });
}
void scalarI16TwoSided(Data& d, int n)
{
    each(d.sa.data(), d.sOut.data(), n, [](I16 x) { return twoSided<I16>(x, lower16, 1, level16, 2); });
}
void scalarI16TwoSidedInPlace(Data& d, int n)
{
    // Applied to its own output, this loop changes nothing after one pass. Every result is then 1,
    // 2 or within ±100, all inside the bounds.
    each(d.sOut.data(), d.sOut.data(), n, [](I16 x) { return twoSided<I16>(x, lower16, 1, level16, 2); });
}
void scalarI16BelowAbs(Data& d, int n)
{
    each(d.sa.data(), d.sOut.data(), n, [](I16 x) { return belowAbs<I16>(x, level16); });
}
void scalarI16AboveAbs(Data& d, int n)
{
    each(d.sa.data(), d.sOut.data(), n, [](I16 x) { return aboveAbs<I16>(x, level16); });
}
// Keeps values above 500000 and raises the rest to 500000, about 71 % of ia.
void scalarI32Below(Data& d, int n)
{
    each(d.ia.data(), d.iOut.data(), n, [](I32 x) { return x > level32 ? x : level32; });
}
// iOut is created by resize, so it starts as zeros rather than a copy of ia. Run on zeros, this
// loop raises every element to 500000 on its first pass and keeps them there.
void scalarI32BelowInPlace(Data& d, int n)
{
    each(d.iOut.data(), d.iOut.data(), n, [](I32 x) { return x > level32 ? x : level32; });
}
void scalarI32Above(Data& d, int n)
{
    each(d.ia.data(), d.iOut.data(), n, [](I32 x) { return x < level32 ? x : level32; });
}
// On the zeros iOut starts with, nothing is above 500000, so this loop changes no element.
void scalarI32AboveInPlace(Data& d, int n)
{
    each(d.iOut.data(), d.iOut.data(), n, [](I32 x) { return x < level32 ? x : level32; });
}
void scalarI32TwoSided(Data& d, int n)
{
    each(d.ia.data(), d.iOut.data(), n, [](I32 x) { return twoSided<I32>(x, lower32, 1, level32, 2); });
}
void scalarI32TwoSidedInPlace(Data& d, int n)
{
    each(d.iOut.data(), d.iOut.data(), n, [](I32 x) { return twoSided<I32>(x, lower32, 1, level32, 2); });
}
void scalarI32BelowAbs(Data& d, int n)
{
    each(d.ia.data(), d.iOut.data(), n, [](I32 x) { return belowAbs<I32>(x, level32); });
}
void scalarI32AboveAbs(Data& d, int n)
{
    each(d.ia.data(), d.iOut.data(), n, [](I32 x) { return aboveAbs<I32>(x, level32); });
}

// ---- floats and doubles ----

void scalarF32TwoSided(Data& d, int n)
{
    // Here the replacement values 1.0 and 2.0 lie outside ±0.6, unlike the integer ones, which lie
    // inside ±100.
    each(d.fa.data(), d.fOut.data(), n, [](float x) { return twoSided(x, lowerF32, 1.0f, levelF32, 2.0f); });
}
void scalarF32TwoSidedInPlace(Data& d, int n)
{
    // Applied to its own output, an element below −0.6 becomes 1.0 on the first pass. On the
    // second pass 1.0 > 0.6 turns it into 2.0, where it stays: −0.9 → 1.0 → 2.0 → 2.0. The double
    // loop below behaves the same.
    each(d.fOut.data(), d.fOut.data(), n, [](float x) { return twoSided(x, lowerF32, 1.0f, levelF32, 2.0f); });
}
void scalarF32BelowAbs(Data& d, int n)
{
    each(d.fa.data(), d.fOut.data(), n, [](float x) { return belowAbs(x, levelF32); });
}
void scalarF32AboveAbs(Data& d, int n)
{
    each(d.fa.data(), d.fOut.data(), n, [](float x) { return aboveAbs(x, levelF32); });
}
// Caps at 0.6. The in-place loop below settles after one pass, since every result is then at most
// 0.6.
void scalarF64ByFlag(Data& d, int n)
{
    each(d.da.data(), d.dOut.data(), n, [](double x) { return x < levelF64 ? x : levelF64; });
}
void scalarF64ByFlagInPlace(Data& d, int n)
{
    each(d.dOut.data(), d.dOut.data(), n, [](double x) { return x < levelF64 ? x : levelF64; });
}
// Replaces elements below 0.6 with 0.25, which is 75 % of uniform ±1.2. Since 0.25 is itself below
// 0.6, the in-place loop settles after one pass.
void scalarF64BelowValue(Data& d, int n)
{
    each(d.da.data(), d.dOut.data(), n, [](double x) { return x < levelF64 ? valueF64 : x; });
}
void scalarF64BelowValueInPlace(Data& d, int n)
{
    each(d.dOut.data(), d.dOut.data(), n, [](double x) { return x < levelF64 ? valueF64 : x; });
}
// Replaces the 25 % of elements above 0.6 with 0.25, which no longer exceeds 0.6.
void scalarF64AboveValue(Data& d, int n)
{
    each(d.da.data(), d.dOut.data(), n, [](double x) { return x > levelF64 ? valueF64 : x; });
}
void scalarF64AboveValueInPlace(Data& d, int n)
{
    each(d.dOut.data(), d.dOut.data(), n, [](double x) { return x > levelF64 ? valueF64 : x; });
}
void scalarF64TwoSided(Data& d, int n)
{
    each(d.da.data(), d.dOut.data(), n, [](double x) { return twoSided(x, lowerF64, 1.0, levelF64, 2.0); });
}
void scalarF64TwoSidedInPlace(Data& d, int n)
{
    each(d.dOut.data(), d.dOut.data(), n, [](double x) { return twoSided(x, lowerF64, 1.0, levelF64, 2.0); });
}
void scalarF64BelowAbs(Data& d, int n)
{
    each(d.da.data(), d.dOut.data(), n, [](double x) { return belowAbs(x, levelF64); });
}
void scalarF64AboveAbs(Data& d, int n)
{
    each(d.da.data(), d.dOut.data(), n, [](double x) { return aboveAbs(x, levelF64); });
}

// ---- magnitudes and phase: element i of the result from (re, im) ----

template <class T, class Out, class F>
void complexEach(const T* re, const T* im, std::ptrdiff_t stride, Out* dst, int n, F f)
{
    // Stride 1 reads re and im from two separate arrays. Stride 2 with im = re + 1 reads
    // interleaved pairs, taking element i from re[2i] and re[2i + 1]. Data holds 2n elements, so
    // the last interleaved read, at index 2n − 1, stays inside.
    for (int i = 0; i < n; ++i)
        dst[i] = f(re[stride * i], im[stride * i]);
}

// Computes in double, divides by 4, rounds with nearbyint (to nearest under the default mode) and
// saturates at 32767: (120, 160) → 200 / 4 = 50. With data within ±239 the largest magnitude is
// about 338 / 4 ≈ 85, so the cap is not reached here.
I16 scaledMagnitude16(I16 re, I16 im)
{
    const double m = std::nearbyint(std::sqrt(double(re) * re + double(im) * im) / (1 << scaleFactor));
    // m is never negative, so only the upper bound is checked.
    return static_cast<I16>(m > 32767 ? 32767 : m);
}

void scalarMagnitudeF32Split(Data& d, int n)
{
    // Split floats: re comes from fa and im from fb, the first n of each.
    complexEach(d.fa.data(), d.fb.data(), 1, d.fOut.data(), n,
                [](float r, float i) { return std::sqrt(r * r + i * i); });
}
void scalarMagnitudeCF64(Data& d, int n)
{
    // Interleaved doubles from da: element i is (da[2i], da[2i + 1]).
    complexEach(d.da.data(), d.da.data() + 1, 2, d.dOut.data(), n,
                [](double r, double i) { return std::sqrt(r * r + i * i); });
}
void scalarMagnitudeF64Split(Data& d, int n)
{
    complexEach(d.da.data(), d.db.data(), 1, d.dOut.data(), n,
                [](double r, double i) { return std::sqrt(r * r + i * i); });
}
void scalarMagnitudeCI16toF32(Data& d, int n)
{
    // r * r + i * i is summed in int before conversion, so (3, 4) gives 5.0f.
    complexEach(d.sa.data(), d.sa.data() + 1, 2, d.fOut.data(), n,
                [](I16 r, I16 i) { return std::sqrt(float(r * r + i * i)); });
}
void scalarMagnitudeCI32Scaled(Data& d, int n)
{
    // Computes in double, because with r up to 1.2e6, r · r ≈ 1.44e12 would overflow a 32-bit
    // product. The scaled result, at most about 1.7e6 / 4, fits in I32.
    complexEach(
        d.ia.data(), d.ia.data() + 1, 2, d.iOut.data(), n,
        [](I32 r, I32 i)
        { return static_cast<I32>(std::nearbyint(std::sqrt(double(r) * r + double(i) * i) / (1 << scaleFactor))); });
}
void scalarMagnitudeCI16Scaled(Data& d, int n)
{
    complexEach(d.sa.data(), d.sa.data() + 1, 2, d.sOut.data(), n, scaledMagnitude16);
}
// The split layout (re from sa, im from sb) and the interleaved one above share scaledMagnitude16.
void scalarMagnitudeI16SplitScaled(Data& d, int n)
{
    complexEach(d.sa.data(), d.sb.data(), 1, d.sOut.data(), n, scaledMagnitude16);
}
void scalarPhaseF32Split(Data& d, int n)
{
    // atan2 takes the imaginary part first; results lie in [−π, π].
    complexEach(d.fa.data(), d.fb.data(), 1, d.fOut.data(), n, [](float r, float i) { return std::atan2(i, r); });
}

// Replacement values for the floating-point two-sided kernels, which take them by address.
const float lowerValueF32 = 1.0f, upperValueF32 = 2.0f;
const double lowerValueF64 = 1.0, upperValueF64 = 2.0;

// Each macro expands to one Row per build it names. The parenthesised list is pasted after the
// kernel name and its build suffix, so its order must follow that kernel's own parameters. For
// example, thresholdKernel_I16 takes the level first and a trailing 1, while the value kernels
// take the level after n. The loop named last supplies the numerator of vsScalar.
const Row rows[] = {
    VARIANT_THREE_BUILDS(thresholdKernel_I16, (level16, d.sa.data(), d.sOut.data(), n, 1), scalarI16ByFlag),
    VARIANT_THREE_BUILDS(thresholdKernel_I16_BelowValue, (d.sa.data(), d.sOut.data(), n, level16, 7),
                         scalarI16BelowValue),
    VARIANT_THREE_BUILDS(thresholdKernel_I16_AboveValue, (d.sa.data(), d.sOut.data(), n, level16, 7),
                         scalarI16AboveValue),
    VARIANT_THREE_BUILDS(thresholdKernel_I16_BelowAboveValue, (d.sa.data(), d.sOut.data(), n, lower16, 1, level16, 2),
                         scalarI16TwoSided),
    VARIANT_THREE_BUILDS(thresholdKernel_I16_BelowAboveValueInPlace, (d.sOut.data(), n, lower16, 1, level16, 2),
                         scalarI16TwoSidedInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_I16_BelowAbs, (d.sa.data(), d.sOut.data(), n, level16), scalarI16BelowAbs),
    VARIANT_THREE_BUILDS(thresholdKernel_I16_AboveAbs, (d.sa.data(), d.sOut.data(), n, level16), scalarI16AboveAbs),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_Below, (d.ia.data(), d.iOut.data(), n, level32), scalarI32Below),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_BelowInPlace, (d.iOut.data(), n, level32), scalarI32BelowInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_Above, (d.ia.data(), d.iOut.data(), n, level32), scalarI32Above),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_AboveInPlace, (d.iOut.data(), n, level32), scalarI32AboveInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_BelowAboveValue, (d.ia.data(), d.iOut.data(), n, lower32, 1, level32, 2),
                         scalarI32TwoSided),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_BelowAboveValueInPlace, (d.iOut.data(), n, lower32, 1, level32, 2),
                         scalarI32TwoSidedInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_BelowAbs, (d.ia.data(), d.iOut.data(), n, level32), scalarI32BelowAbs),
    VARIANT_THREE_BUILDS(thresholdKernel_I32_AboveAbs, (d.ia.data(), d.iOut.data(), n, level32), scalarI32AboveAbs),
    VARIANT_THREE_BUILDS(thresholdKernel_F32_BelowAboveValue,
                         (d.fa.data(), d.fOut.data(), n, &lowerF32, &lowerValueF32, &levelF32, &upperValueF32),
                         scalarF32TwoSided),
    VARIANT_THREE_BUILDS(thresholdKernel_F32_BelowAboveValueInPlace,
                         (d.fOut.data(), n, &lowerF32, &lowerValueF32, &levelF32, &upperValueF32),
                         scalarF32TwoSidedInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_F32_BelowAbs, (d.fa.data(), d.fOut.data(), n, &levelF32), scalarF32BelowAbs),
    VARIANT_TWO_BUILDS(thresholdKernel_F32_AboveAbs, (d.fa.data(), d.fOut.data(), n, &levelF32), scalarF32AboveAbs),
    VARIANT_THREE_BUILDS(thresholdKernel_F64, (&levelF64, d.da.data(), d.dOut.data(), n, 1), scalarF64ByFlag),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_InPlace, (&levelF64, d.dOut.data(), n, 1), scalarF64ByFlagInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_BelowValue, (d.da.data(), d.dOut.data(), n, &levelF64, &valueF64),
                         scalarF64BelowValue),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_BelowValueInPlace, (d.dOut.data(), n, &levelF64, &valueF64),
                         scalarF64BelowValueInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_AboveValue, (d.da.data(), d.dOut.data(), n, &levelF64, &valueF64),
                         scalarF64AboveValue),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_AboveValueInPlace, (d.dOut.data(), n, &levelF64, &valueF64),
                         scalarF64AboveValueInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_BelowAboveValue,
                         (d.da.data(), d.dOut.data(), n, &lowerF64, &lowerValueF64, &levelF64, &upperValueF64),
                         scalarF64TwoSided),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_BelowAboveValueInPlace,
                         (d.dOut.data(), n, &lowerF64, &lowerValueF64, &levelF64, &upperValueF64),
                         scalarF64TwoSidedInPlace),
    VARIANT_THREE_BUILDS(thresholdKernel_F64_BelowAbs, (d.da.data(), d.dOut.data(), n, &levelF64), scalarF64BelowAbs),
    VARIANT_TWO_BUILDS(thresholdKernel_F64_AboveAbs, (d.da.data(), d.dOut.data(), n, &levelF64), scalarF64AboveAbs),

    VARIANT_SSE_L23_BUILDS(magnitudeKernel_F32_Split, (d.fa.data(), d.fb.data(), d.fOut.data(), n),
                           scalarMagnitudeF32Split),
    VARIANT_SSE_L23_BUILDS(magnitudeKernel_CF64, (d.da.data(), d.dOut.data(), n), scalarMagnitudeCF64),
    VARIANT_SSE_L23_BUILDS(magnitudeKernel_F64_Split, (d.da.data(), d.db.data(), d.dOut.data(), n),
                           scalarMagnitudeF64Split),
    VARIANT_SSE_L23_BUILDS(magnitudeKernel_CI16toF32, (d.sa.data(), d.fOut.data(), n), scalarMagnitudeCI16toF32),
    VARIANT_SSE_L23_BUILDS(magnitudeKernel_CI32_Scaled, (d.ia.data(), d.iOut.data(), n, scaleFactor),
                           scalarMagnitudeCI32Scaled),
    VARIANT_FOUR_BUILDS(magnitudeKernel_CI16_Scaled, (d.sa.data(), d.sOut.data(), n, scaleFactor),
                        scalarMagnitudeCI16Scaled),
    VARIANT_FOUR_BUILDS(magnitudeKernel_I16_Split_Scaled, (d.sa.data(), d.sb.data(), d.sOut.data(), n, scaleFactor),
                        scalarMagnitudeI16SplitScaled),
    VARIANT_FOUR_BUILDS(phaseKernel_F32_Split, (d.fa.data(), d.fb.data(), d.fOut.data(), n), scalarPhaseF32Split),
};

// Registers every row, at 1024 and 4096 elements, during static initialisation of this file.
const bool registered = registerRows(rows);
} // namespace
