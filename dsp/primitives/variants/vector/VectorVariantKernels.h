#pragma once

// The vector variant kernels: further element types, layouts and scalings of the vector
// primitives, each in the builds its entry names. Leaves: they check no argument, allocate nothing,
// keep no state and return nothing unless said; any thread may run them at once on distinct
// outputs. Only a processor with a build's instruction set may call its kernels; the L23 build
// needs SSE2 alone. Builds of one kernel are the same code and give
// the same bits; an _AVX kernel also clears the upper register halves before it returns. Counts
// are int32 and at least 1 unless said; pointers need the element's natural alignment, and no
// result depends on alignment unless said. Arithmetic is in the caller's rounding mode unless
// said; MXCSR's control bits are as found on return.
//
// Single-precision estimates: reciprocal and reciprocal-square-root estimates (relative error at
// most 1.5 * 2^-12) with one Newton step, so last bits follow the processor's estimate.
//
// Every list names, per kernel, X(name, result, parameters, call, builds): the exported name before
// its build suffix, the signature, the body's call in the build's namespace, and the one place that
// says which builds hold the kernel (a set of VariantBuilds.h). Lists are grouped by topic only.

#include "dsp/primitives/variants/VariantBuilds.h"

#include <cstdint>

// Magnitudes with float results, |(re, im)| = sqrt(re^2 + im^2).
//   F32 split and CI16 to F32: the float sum of squares (CI16: exact in 32 bits, (-32768, -32768)
//   as 2^31, then converted to float) and, at or above 2^-126, the root as w t with r the estimate,
//   t = s r, w = (3 - r t) 0.5; below 2^-126 the correctly rounded root (so +0 for a zero sum). An
//   infinite sum gives +inf, a NaN sum NaN.
//   CF64 and F64 split: the correctly rounded root of the double sum (re re) + (im im).
// Scaled integer magnitudes: round(sqrt(re^2 + im^2) 2^-sf) to nearest, ties to even, capped at
// 32767 (16-bit results) or 2^31 - 1 (CI32), for every sf. The 16-bit results are exact whatever the
// processor's estimate; sf >= 17 gives 0 everywhere, sf <= -15 gives 32767 for every pair but (0, 0).
// The CI32 kernel works in double with the rounding mode set to nearest for the call (only the
// rounding field is put back: flags it raised stay); sf >= 33 gives 0, sf <= -31 the cap.
//
// Phase of split floats: atan2(im, re) in [-pi, pi] by the vector primitives' method (rational
// arctangent on [0, 1], reciprocal estimates with one Newton step, quadrants from the signs), in
// blocks of four from element 0; a block with a real part of 1e36 or more, infinite, NaN or
// subnormal divides exactly in all four lanes, and a quotient beyond the float range counts as the
// largest float. Zero, infinite and NaN inputs take the table's values (a NaN comes out with its
// sign cleared; (+-0, +-0) gives +0). On return MXCSR's invalid and underflow flags are clear.
#define MELVORA_VARIANTS_SCALED_MAGNITUDE_PHASE(X)                                                                     \
    X(magnitudeKernel_CI16_Scaled, void,                                                                               \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf),                                   \
      magnitudeCI16Scaled(src, dst, n, sf), AVX_SSE41_SSE3_L23)                                                        \
    X(magnitudeKernel_I16_Split_Scaled, void,                                                                          \
      (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n, std::int32_t sf),            \
      magnitudeSplitI16Scaled(re, im, dst, n, sf), AVX_SSE41_SSE3_L23)                                                 \
    X(phaseKernel_F32_Split, void, (const float* re, const float* im, float* dst, std::int32_t n),                     \
      phaseSplitF32(re, im, dst, n), AVX_SSE41_SSE3_L23)

#define MELVORA_VARIANTS_MAGNITUDE(X)                                                                                  \
    X(magnitudeKernel_F32_Split, void, (const float* re, const float* im, float* dst, std::int32_t n),                 \
      magnitudeSplitF32(re, im, dst, n), SSE41_SSE3_L23)                                                               \
    X(magnitudeKernel_CF64, void, (const double* src, double* dst, std::int32_t n), magnitudeCF64(src, dst, n),        \
      SSE41_SSE3_L23)                                                                                                  \
    X(magnitudeKernel_F64_Split, void, (const double* re, const double* im, double* dst, std::int32_t n),              \
      magnitudeSplitF64(re, im, dst, n), SSE41_SSE3_L23)                                                               \
    X(magnitudeKernel_CI16toF32, void, (const std::int16_t* src, float* dst, std::int32_t n),                          \
      magnitudeCI16toF32(src, dst, n), SSE41_SSE3_L23)                                                                 \
    X(magnitudeKernel_CI32_Scaled, void,                                                                               \
      (const std::int32_t* src, std::int32_t* dst, std::int32_t n, std::int32_t sf),                                   \
      magnitudeCI32Scaled(src, dst, n, sf), SSE41_SSE3_L23)

// Thresholds of real elements, by rule (x the element, L the level, V the value; integer levels
// and values by value, the 16-bit ones in the low 16 bits of their argument; float ones through a
// pointer, read once). Flag kernels: flag != 0 above, else below. In-place kernels work on one array.
// The in-place I32 Below, Above and BelowAboveValue kernels store a block of their body only when
// one of its elements changes (the few head and tail elements are stored either way).
//   by flag      integers min(x, L) above, max(x, L) below; floats x < L ? x : L above, x > L ? x : L
//                below (a NaN becomes L; an element equal to L, -0 against +0 too, becomes L)
//   Below/Above  (I32) max(x, L) / min(x, L)
//   BelowValue   integers x < L ? V : x; floats L <= x ? x : V (a NaN becomes V)
//   AboveValue   integers x > L ? V : x; floats L < x ? V : x (a NaN stays)
//   BelowAboveValue  below: x < lower (integers), not (lower <= x) (floats, so NaN is below);
//                above: x > upper (integers), upper < x (floats); the result is the OR of the
//                lower value where below, the upper value where above and x where neither, so with
//                lower > upper an element between them gets both values' bits
//   BelowAbs     integers x >= 0 ? max(x, L) : min(x, -L) with -L wrapping; floats |x| > L ? |x| : L
//                with x's sign bit (a NaN gives L with its sign)
//   AboveAbs     max(min(x, L), -L), integers with -L wrapping; floats m = x < L ? x : L, then
//                m > -L ? m : -L with -L = 0 - L
//
// Magnitude thresholds of complex elements (interleaved, a count of complex elements; m = re re +
// im im, exact for CI16, rounded in the element's format otherwise; L^2 likewise). The levels are
// real: CI16 by value (low 16 bits), floats through a pointer; a replacement value is one complex
// element through a pointer. An element on the level (m = L^2) is never touched.
// On one array (the in-place kernels, and the CI16 and CF64 flags given one aligned array as source
// and destination) a block that nothing selects is not written back.
//   CI16, CF64 flags: != 0 above, 0 below; CF32 flags: 1 above, anything else below.
//   value kernels: replaced when m < L^2 (below; a NaN m stays) or m > L^2 (CI16 above) or not
//                m <= L^2 (float above; a NaN m is replaced)
//   CI16 rescale: m > L^2 (above) or m < L^2 (below) selects; (0, 0) below becomes (L, 0); others
//                get |c| f + k truncated, at most 32767, with c's sign, f = sqrt(L^2 / m) in double,
//                k = 1.25e-11 above and 0.9999999999582077 below
//   CF64 rescale: L^2 < m (above) or not (L^2 <= m) (below) selects; a zero becomes (L, im), the
//                others (re f, im f) with f = sqrt(L^2 / m); a NaN m gives NaN parts below and stays above
//   CF32 rescale: by groups (one element first when the source is 8 bytes past 16, then fours, a two,
//                a one); a group without a selected element stays; in a touched group every element
//                is multiplied by its (r h)(3 - (x r) r) with h = L/2, x = m if selected, else L^2 and
//                r the estimate of 1/sqrt(x); below, a zero's real part becomes re + (h + h) and the
//                other real parts get +0 added. The level must be positive with a normal square.
//
// Norms (count unsigned, one result through a pointer; differences are a - b): largest absolute
// value (Inf), sum of absolute values (L1), sum of squares (L2Sq).
//   I16: exact; Inf of one vector an int32 from 0 to 32768 (32768 for an empty one), L1 of one
//        vector the low 32 bits of the sum, everything else int64 (also the L1 of a difference,
//        exact for every count)
//   F32, F64: accumulators A and B from +0. F32 head: at an address a multiple of 4 but not of 16,
//        with k = (16 - address mod 16) / 4 < count, elements 0 and 1 to lanes 0 and 1 of A (k = 2,
//        3), then element 2 (k = 3) or 0 (k = 1) to lane 0 of A. F64 head: at an address 8 past 16,
//        element 0 to lane 0 of A. Blocks of 8 (F32) or 4 (F64), the first half to A, the second
//        to B; tails of 4 (F32), 2 and 1 to A. Missing lanes of a load hold +0 and take part.
//        Sums: S = A + B, then (S0 + S2) + (S1 + S3), or S0 + S1. Maxima (p > q ? p : q): M =
//        max(A, B), then max(max(M1, M3), max(M0, M2)), or max(M0, M1). Count 0 gives +0.
#define MELVORA_VARIANTS_THRESHOLD_NORM(X)                                                                             \
    X(thresholdKernel_I16, void,                                                                                       \
      (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t flag),         \
      threshold16ByFlag(level, src, dst, count, flag), AVX_SSE41_SSE3)                                                 \
    X(thresholdKernel_I16_BelowValue, void,                                                                            \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, std::int32_t value),        \
      threshold16BelowValue(src, dst, count, level, value), AVX_SSE41_SSE3)                                            \
    X(thresholdKernel_I16_AboveValue, void,                                                                            \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, std::int32_t value),        \
      threshold16AboveValue(src, dst, count, level, value), AVX_SSE41_SSE3)                                            \
    X(thresholdKernel_I16_BelowAboveValue, void,                                                                       \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t lowerLevel,                        \
       std::int32_t lowerValue, std::int32_t upperLevel, std::int32_t upperValue),                                     \
      threshold16TwoSided(src, dst, count, lowerLevel, lowerValue, upperLevel, upperValue), AVX_SSE41_SSE3)            \
    X(thresholdKernel_I16_BelowAboveValueInPlace, void,                                                                \
      (std::int16_t * array, std::int32_t count, std::int32_t lowerLevel, std::int32_t lowerValue,                     \
       std::int32_t upperLevel, std::int32_t upperValue),                                                              \
      threshold16TwoSided(array, array, count, lowerLevel, lowerValue, upperLevel, upperValue), AVX_SSE41_SSE3)        \
    X(thresholdKernel_I16_BelowAbs, void,                                                                              \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level),                            \
      threshold16BelowAbs(src, dst, count, level), AVX_SSE41_SSE3)                                                     \
    X(thresholdKernel_I16_AboveAbs, void,                                                                              \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level),                            \
      threshold16AboveAbs(src, dst, count, level), AVX_SSE41_SSE3)                                                     \
    X(thresholdKernel_I32_Below, void,                                                                                 \
      (const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level),                            \
      threshold32Below(src, dst, count, level), AVX_SSE41_SSE3)                                                        \
    X(thresholdKernel_I32_BelowInPlace, void, (std::int32_t * array, std::int32_t count, std::int32_t level),          \
      threshold32Below(array, array, count, level), AVX_SSE41_SSE3)                                                    \
    X(thresholdKernel_I32_Above, void,                                                                                 \
      (const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level),                            \
      threshold32Above(src, dst, count, level), AVX_SSE41_SSE3)                                                        \
    X(thresholdKernel_I32_AboveInPlace, void, (std::int32_t * array, std::int32_t count, std::int32_t level),          \
      threshold32Above(array, array, count, level), AVX_SSE41_SSE3)                                                    \
    X(thresholdKernel_I32_BelowAboveValue, void,                                                                       \
      (const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t lowerLevel,                        \
       std::int32_t lowerValue, std::int32_t upperLevel, std::int32_t upperValue),                                     \
      threshold32TwoSided(src, dst, count, lowerLevel, lowerValue, upperLevel, upperValue), AVX_SSE41_SSE3)            \
    X(thresholdKernel_I32_BelowAboveValueInPlace, void,                                                                \
      (std::int32_t * array, std::int32_t count, std::int32_t lowerLevel, std::int32_t lowerValue,                     \
       std::int32_t upperLevel, std::int32_t upperValue),                                                              \
      threshold32TwoSided(array, array, count, lowerLevel, lowerValue, upperLevel, upperValue), AVX_SSE41_SSE3)        \
    X(thresholdKernel_I32_BelowAbs, void,                                                                              \
      (const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level),                            \
      threshold32BelowAbs(src, dst, count, level), AVX_SSE41_SSE3)                                                     \
    X(thresholdKernel_I32_AboveAbs, void,                                                                              \
      (const std::int32_t* src, std::int32_t* dst, std::int32_t count, std::int32_t level),                            \
      threshold32AboveAbs(src, dst, count, level), AVX_SSE41_SSE3)                                                     \
    X(thresholdKernel_F32_BelowAboveValue, void,                                                                       \
      (const float* src, float* dst, std::int32_t count, const float* lowerLevel, const float* lowerValue,             \
       const float* upperLevel, const float* upperValue),                                                              \
      thresholdRealTwoSided(src, dst, count, lowerLevel, lowerValue, upperLevel, upperValue), AVX_SSE41_SSE3)          \
    X(thresholdKernel_F32_BelowAboveValueInPlace, void,                                                                \
      (float* array, std::int32_t count, const float* lowerLevel, const float* lowerValue, const float* upperLevel,    \
       const float* upperValue),                                                                                       \
      thresholdRealTwoSided<float>(array, array, count, lowerLevel, lowerValue, upperLevel, upperValue),               \
      AVX_SSE41_SSE3)                                                                                                  \
    X(thresholdKernel_F32_BelowAbs, void, (const float* src, float* dst, std::int32_t count, const float* level),      \
      thresholdRealBelowAbs(src, dst, count, level), AVX_SSE41_SSE3)                                                   \
    X(thresholdKernel_F64, void,                                                                                       \
      (const double* level, const double* src, double* dst, std::int32_t count, std::int32_t flag),                    \
      thresholdRealByFlag(level, src, dst, count, flag), AVX_SSE41_SSE3)                                               \
    X(thresholdKernel_F64_InPlace, void, (const double* level, double* array, std::int32_t count, std::int32_t flag),  \
      thresholdRealByFlag<double>(level, array, array, count, flag), AVX_SSE41_SSE3)                                   \
    X(thresholdKernel_F64_BelowValue, void,                                                                            \
      (const double* src, double* dst, std::int32_t count, const double* level, const double* value),                  \
      thresholdRealBelowValue(src, dst, count, level, value), AVX_SSE41_SSE3)                                          \
    X(thresholdKernel_F64_BelowValueInPlace, void,                                                                     \
      (double* array, std::int32_t count, const double* level, const double* value),                                   \
      thresholdRealBelowValue<double>(array, array, count, level, value), AVX_SSE41_SSE3)                              \
    X(thresholdKernel_F64_AboveValue, void,                                                                            \
      (const double* src, double* dst, std::int32_t count, const double* level, const double* value),                  \
      thresholdRealAboveValue(src, dst, count, level, value), AVX_SSE41_SSE3)                                          \
    X(thresholdKernel_F64_AboveValueInPlace, void,                                                                     \
      (double* array, std::int32_t count, const double* level, const double* value),                                   \
      thresholdRealAboveValue<double>(array, array, count, level, value), AVX_SSE41_SSE3)                              \
    X(thresholdKernel_F64_BelowAboveValue, void,                                                                       \
      (const double* src, double* dst, std::int32_t count, const double* lowerLevel, const double* lowerValue,         \
       const double* upperLevel, const double* upperValue),                                                            \
      thresholdRealTwoSided(src, dst, count, lowerLevel, lowerValue, upperLevel, upperValue), AVX_SSE41_SSE3)          \
    X(thresholdKernel_F64_BelowAboveValueInPlace, void,                                                                \
      (double* array, std::int32_t count, const double* lowerLevel, const double* lowerValue,                          \
       const double* upperLevel, const double* upperValue),                                                            \
      thresholdRealTwoSided<double>(array, array, count, lowerLevel, lowerValue, upperLevel, upperValue),              \
      AVX_SSE41_SSE3)                                                                                                  \
    X(thresholdKernel_F64_BelowAbs, void, (const double* src, double* dst, std::int32_t count, const double* level),   \
      thresholdRealBelowAbs(src, dst, count, level), AVX_SSE41_SSE3)                                                   \
    X(thresholdKernel_CI16, void,                                                                                      \
      (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t flag),         \
      thresholdRescale16(level, src, dst, count, flag), AVX_SSE41_SSE3)                                                \
    X(thresholdKernel_CI16_BelowValue, void,                                                                           \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, const std::int16_t* value), \
      thresholdValue16<false>(src, dst, count, level, value), AVX_SSE41_SSE3)                                          \
    X(thresholdKernel_CI16_AboveValue, void,                                                                           \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, const std::int16_t* value), \
      thresholdValue16<true>(src, dst, count, level, value), AVX_SSE41_SSE3)                                           \
    X(thresholdKernel_CF32, void,                                                                                      \
      (const float* level, const float* src, float* dst, std::int32_t count, std::int32_t flag),                       \
      thresholdRescale32(level, src, dst, count, flag), AVX_SSE41_SSE3)                                                \
    X(thresholdKernel_CF32_InPlace, void, (const float* level, float* array, std::int32_t count, std::int32_t flag),   \
      thresholdRescale32(level, array, array, count, flag), AVX_SSE41_SSE3)                                            \
    X(thresholdKernel_CF32_BelowValue, void,                                                                           \
      (const float* src, float* dst, std::int32_t count, const float* level, const float* value),                      \
      thresholdValue32<false>(src, dst, count, level, value), AVX_SSE41_SSE3)                                          \
    X(thresholdKernel_CF32_AboveValue, void,                                                                           \
      (const float* src, float* dst, std::int32_t count, const float* level, const float* value),                      \
      thresholdValue32<true>(src, dst, count, level, value), AVX_SSE41_SSE3)                                           \
    X(thresholdKernel_CF64, void,                                                                                      \
      (const double* level, const double* src, double* dst, std::int32_t count, std::int32_t flag),                    \
      thresholdRescale64(level, src, dst, count, flag), AVX_SSE41_SSE3)                                                \
    X(thresholdKernel_CF64_BelowValue, void,                                                                           \
      (const double* src, double* dst, std::int32_t count, const double* level, const double* value),                  \
      thresholdValue64<false>(src, dst, count, level, value), AVX_SSE41_SSE3)                                          \
    X(thresholdKernel_CF64_BelowValueInPlace, void,                                                                    \
      (double* array, std::int32_t count, const double* level, const double* value),                                   \
      thresholdValue64<false>(array, array, count, level, value), AVX_SSE41_SSE3)                                      \
    X(thresholdKernel_CF64_AboveValue, void,                                                                           \
      (const double* src, double* dst, std::int32_t count, const double* level, const double* value),                  \
      thresholdValue64<true>(src, dst, count, level, value), AVX_SSE41_SSE3)                                           \
    X(thresholdKernel_CF64_AboveValueInPlace, void,                                                                    \
      (double* array, std::int32_t count, const double* level, const double* value),                                   \
      thresholdValue64<true>(array, array, count, level, value), AVX_SSE41_SSE3)                                       \
    X(normInfKernel_I16, void, (const std::int16_t* src, std::uint32_t count, std::int32_t* result),                   \
      normInf16(src, count, result), AVX_SSE41_SSE3)                                                                   \
    X(normL1Kernel_I16, void, (const std::int16_t* src, std::uint32_t count, std::int32_t* result),                    \
      normL1_16(src, count, result), AVX_SSE41_SSE3)                                                                   \
    X(normL2SqKernel_I16, void, (const std::int16_t* src, std::uint32_t count, std::int64_t* result),                  \
      normL2Sq16(src, count, result), AVX_SSE41_SSE3)                                                                  \
    X(normDiffInfKernel_I16, void,                                                                                     \
      (const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result),                       \
      normDiffInf16(a, b, count, result), AVX_SSE41_SSE3)                                                              \
    X(normDiffL1Kernel_I16, void,                                                                                      \
      (const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result),                       \
      normDiffL1_16(a, b, count, result), AVX_SSE41_SSE3)                                                              \
    X(normDiffL2SqKernel_I16, void,                                                                                    \
      (const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result),                       \
      normDiffL2Sq16(a, b, count, result), AVX_SSE41_SSE3)                                                             \
    X(normInfKernel_F32, void, (const float* src, std::uint32_t count, float* result),                                 \
      (normOf<true, Contribution::magnitude, float>(src, nullptr, count, result)), AVX_SSE41_SSE3)                     \
    X(normL1Kernel_F32, void, (const float* src, std::uint32_t count, float* result),                                  \
      (normOf<false, Contribution::magnitude, float>(src, nullptr, count, result)), AVX_SSE41_SSE3)                    \
    X(normDiffInfKernel_F32, void, (const float* a, const float* b, std::uint32_t count, float* result),               \
      (normOf<true, Contribution::distance, float>(a, b, count, result)), AVX_SSE41_SSE3)                              \
    X(normDiffL1Kernel_F32, void, (const float* a, const float* b, std::uint32_t count, float* result),                \
      (normOf<false, Contribution::distance, float>(a, b, count, result)), AVX_SSE41_SSE3)                             \
    X(normDiffL2SqKernel_F32, void, (const float* a, const float* b, std::uint32_t count, float* result),              \
      (normOf<false, Contribution::squaredDistance, float>(a, b, count, result)), AVX_SSE41_SSE3)                      \
    X(normInfKernel_F64, void, (const double* src, std::uint32_t count, double* result),                               \
      (normOf<true, Contribution::magnitude, double>(src, nullptr, count, result)), AVX_SSE41_SSE3)                    \
    X(normL1Kernel_F64, void, (const double* src, std::uint32_t count, double* result),                                \
      (normOf<false, Contribution::magnitude, double>(src, nullptr, count, result)), AVX_SSE41_SSE3)                   \
    X(normL2SqKernel_F64, void, (const double* src, std::uint32_t count, double* result),                              \
      (normOf<false, Contribution::square, double>(src, nullptr, count, result)), AVX_SSE41_SSE3)                      \
    X(normDiffInfKernel_F64, void, (const double* a, const double* b, std::uint32_t count, double* result),            \
      (normOf<true, Contribution::distance, double>(a, b, count, result)), AVX_SSE41_SSE3)                             \
    X(normDiffL1Kernel_F64, void, (const double* a, const double* b, std::uint32_t count, double* result),             \
      (normOf<false, Contribution::distance, double>(a, b, count, result)), AVX_SSE41_SSE3)                            \
    X(normDiffL2SqKernel_F64, void, (const double* a, const double* b, std::uint32_t count, double* result),           \
      (normOf<false, Contribution::squaredDistance, double>(a, b, count, result)), AVX_SSE41_SSE3)                     \
    X(thresholdKernel_F32_AboveAbs, void, (const float* src, float* dst, std::int32_t count, const float* level),      \
      thresholdRealAboveAbs(src, dst, count, level), SSE41_SSE3)                                                       \
    X(thresholdKernel_F64_AboveAbs, void, (const double* src, double* dst, std::int32_t count, const double* level),   \
      thresholdRealAboveAbs(src, dst, count, level), SSE41_SSE3)

// Sums into doubles (complex results (re, im)); counts of at least 1 unless said.
//   sumKernel_F64: with bit 3 of the address set, element 0 into lane 0 of A; blocks of 8 into A, B,
//       C, D by pairs, then A = (A + B) + (C + D); the rest into A by pairs, a single into lane 0;
//       the result lane 1 + lane 0.
//   sumKernel_CF64: with bit 3 set the pairs read straddle elements (re0 first into lane 1, each pair
//       then (im k, re k+1), the last im at the end); pairs at a 16-byte boundary go in blocks of four
//       into A, B, C, D, then A = (A + C) + (B + D), the rest into A; elsewhere every pair into A.
//   sumKernel_CF32toCF64 (count int64, 0 allowed): every element widened; blocks of 4 into A, B, C, D,
//       then A + C and B + D, then one each into A and B, a last into A; the result A + B.
//   sumKernel_CF32toCF64_Chunked: floats one by one into lane 0 of X, the lanes swapped after each,
//       until the address is 16-byte aligned; then chunks of 32768 floats and one of the rest (maybe
//       none), each summed by the build's vecSumKernel into its even and odd sums, added widened.
//   sumKernel_I16toF64, sumKernel_CI16toCF64 (count int64): the exact integer sums.
// scaleToI32Kernel_F64, scaleToCI32Kernel_CF64: value 2^-sf with 2^-sf built from the exponent field
//   1023 - sf limited to 0 .. 2047 (sf >= 1023: factor 0, sf <= -1024: +inf), capped at 2^31 - 1 (a
//   NaN passes), then at -2^31 (a NaN becomes -2^31), converted in the caller's rounding mode.
#define MELVORA_VARIANTS_SUM(X)                                                                                        \
    X(sumKernel_F64, void, (const double* src, std::int32_t count, double* result), sumF64(src, count, result),        \
      SSE41_SSE3)                                                                                                      \
    X(sumKernel_I16toF64, void, (const std::int16_t* src, double* result, std::int32_t count),                         \
      sumI16toF64(src, result, count), SSE41_SSE3)                                                                     \
    X(sumKernel_CI16toCF64, void, (const std::int16_t* src, double* result, std::int64_t count),                       \
      sumCI16toCF64(src, result, count), SSE41_SSE3)                                                                   \
    X(sumKernel_CF32toCF64_Chunked, void, (const float* src, std::int32_t count, double* result),                      \
      sumCF32toCF64Chunked(src, count, result), SSE41_SSE3)                                                            \
    X(sumKernel_CF32toCF64, void, (const float* src, std::int64_t count, double* result),                              \
      sumCF32toCF64(src, count, result), SSE41_SSE3)                                                                   \
    X(sumKernel_CF64, void, (const double* src, std::int32_t count, double* result), sumCF64(src, count, result),      \
      SSE41_SSE3)                                                                                                      \
    X(scaleToI32Kernel_F64, std::int32_t, (const double* value, std::int32_t sf), scaleToI32(value, sf), SSE41_SSE3)   \
    X(scaleToCI32Kernel_CF64, void, (const double* value, std::int32_t* result, std::int32_t sf),                      \
      scaleToCI32(value, result, sf), SSE41_SSE3)

// Dot products sum a[i] b[i] without conjugation (a real a scales both parts of a complex b), count
// int64, complex results (re, im), SSE3 build only. 16-bit inputs: exact 64-bit sums. Float and
// scaled kernels add in double (single for the two CF32 results) in the order of their accumulators:
//   F32F32toF64     blocks of 6: pairs to A, B, A; the rest to lane 0 of B; (A0 + B0) + (A1 + B1)
//   F32CF32toCF64   bit 2 of a's address set: element 0 to A; blocks of 4 to A, B, A, B; rest to B
//   CF32CF32toCF64, CF64CF64toCF64, CI32CI32toCI32  Srr, Sri, Sir, Sii in element order;
//                   (Srr - Sii, Sri + Sir)
//   F32CF32toCF32   pairs of elements to slots 0 and 1: b at 16: blocks of 12 to A, B, A, B, A, B; b at
//                   8 past 16: element 0 to slot 0 of A, then blocks of 12 (a + 1 a multiple of 4)
//                   or 6 (A, B, A); b elsewhere: blocks of 6; leftovers to slot 0 of A
//   CF32CF32toCF32  R and I by slot (i - h) mod 2, the head (neither vector at 16, one 8 past 16) in
//                   slot 0; after a head with a still not at 16 the mixed products change places
//   F64F64toF64     both at 16: blocks of 8 to A, B, C, D by pairs, pairs then a single to A; else p
//                   (b, or a when only a is 8-byte aligned): unaligned, all singles to lane 0 of A;
//                   8 past 16, element 0 first; then blocks of 8 if the other is at 16, else of 6 (A,
//                   B, C) and singles; (A + B) + (C + D), S0 + S1
//   F64CF64toCF64   b at 16: blocks of 4 to A, B, C, D, else of 3 to C, D, C; rest to A
//   I32I32toI32     blocks of 6 (A, B, A) while 12 remain, then singles to lane 0 of A
//   I32CI32toCI32   blocks of 4 (A, B, A, B) while 8 remain, then the rest to A
//   I16I32toI32     singles until a is at 16, blocks of 8 (A, B, A, B), singles
// The scaled kernels multiply the sum by *factor: above 2^31 - 1 the cap, below -2^31 or NaN
// -2^31, else the nearest integer, ties to even, whatever the caller's rounding mode (restored).
#define MELVORA_VARIANTS_DOT_PRODUCT(X)                                                                                \
    X(dotProdKernel_F32F32toF64, void, (const float* a, const float* b, std::int64_t count, double* result),           \
      dotF32F32toF64(a, b, count, result), SSE3)                                                                       \
    X(dotProdKernel_F32CF32toCF64, void, (const float* a, const float* b, std::int64_t count, double* result),         \
      dotF32CF32toCF64(a, b, count, result), SSE3)                                                                     \
    X(dotProdKernel_CF32CF32toCF64, void, (const float* a, const float* b, std::int64_t count, double* result),        \
      dotComplexRunning(a, b, count, result), SSE3)                                                                    \
    X(dotProdKernel_F32CF32toCF32, void, (const float* a, const float* b, std::int64_t count, float* result),          \
      dotF32CF32toCF32(a, b, count, result), SSE3)                                                                     \
    X(dotProdKernel_CF32CF32toCF32, void, (const float* a, const float* b, std::int64_t count, float* result),         \
      dotCF32CF32toCF32(a, b, count, result), SSE3)                                                                    \
    X(dotProdKernel_F64F64toF64, void, (const double* a, const double* b, std::int64_t count, double* result),         \
      dotF64F64(a, b, count, result), SSE3)                                                                            \
    X(dotProdKernel_F64CF64toCF64, void, (const double* a, const double* b, std::int64_t count, double* result),       \
      dotF64CF64(a, b, count, result), SSE3)                                                                           \
    X(dotProdKernel_CF64CF64toCF64, void, (const double* a, const double* b, std::int64_t count, double* result),      \
      dotComplexRunning(a, b, count, result), SSE3)                                                                    \
    X(dotProdKernel_I32I32toI32_Scaled, void,                                                                          \
      (const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor),  \
      dotI32I32Scaled(a, b, count, result, factor), SSE3)                                                              \
    X(dotProdKernel_I32CI32toCI32_Scaled, void,                                                                        \
      (const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor),  \
      dotI32CI32Scaled(a, b, count, result, factor), SSE3)                                                             \
    X(dotProdKernel_CI32CI32toCI32_Scaled, void,                                                                       \
      (const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor),  \
      dotCI32CI32Scaled(a, b, count, result, factor), SSE3)                                                            \
    X(dotProdKernel_I16I32toI32_Scaled, void,                                                                          \
      (const std::int16_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor),  \
      dotI16I32Scaled(a, b, count, result, factor), SSE3)                                                              \
    X(dotProdKernel_I16I16toI64, void,                                                                                 \
      (const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result),                        \
      dotI16I16(a, b, count, result), SSE3)                                                                            \
    X(dotProdKernel_I16I16toI64_NoHead, void,                                                                          \
      (const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result),                        \
      dotI16I16NoHead(a, b, count, result), SSE3)                                                                      \
    X(dotProdKernel_I16CI16toCI64, void,                                                                               \
      (const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result),                        \
      dotI16CI16(a, b, count, result), SSE3)                                                                           \
    X(dotProdKernel_CI16CI16toCI64, void,                                                                              \
      (const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result),                        \
      dotCI16CI16(a, b, count, result), SSE3)

MELVORA_VARIANTS_SCALED_MAGNITUDE_PHASE(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_MAGNITUDE(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_THRESHOLD_NORM(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_SUM(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_DOT_PRODUCT(MELVORA_VARIANT_DECLARE)
