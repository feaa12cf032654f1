#pragma once

// Square-root variant kernels, SSE4.1 and SSE3 builds. Same terms as VectorVariantKernels.h: leaves
// that check no argument, counts int32 of at least 1, in-place use allowed (dst == src), MXCSR's
// control bits as found on return. A NegativeInputMask is 0 when no input lay below zero, otherwise
// nonzero; results are written in every case.
//
// sqrtKernel_F64: the IEEE roots of doubles (a negative gives the default NaN, -0 gives -0). The
//   mask holds bit 0 or 1 by the lane that met a negative input. An invalid flag the kernel raised
//   itself is cleared again; flags raised before the call stay.
//
// complexSqrtKernel_CF32, _CF64: principal roots by the half-angle formulas on R = re/2, I = im/2,
//   M = |R + iI|: A = sqrt(|R| + M), B = |I| / A; (A, +-B) for R counted non-negative, else (B, +-A).
//   Sums of squares that overflow give what the arithmetic gives (no range reduction).
//   CF64, both builds: exact roots; in a block of four, elements k and k + 2 share one division
//     1 / (A'k A'k+2) (A' = A, or 1 where |R| + M = 0), so they may differ in the last bit from the
//     same element in a tail. -0 and NaN R count as non-negative; the imaginary sign is that of I < 0.
//   CF32 SSE41: estimates with one Newton step, in blocks of four (dst 8 past 16: element 0 first);
//     a zero sum of squares gives 0 + 0i; an element whose halved sum of squares is below 2^-126
//     but not zero is rooted scaled by 2^100. -0 counts as non-negative, NaN as negative (R and I).
//   CF32 SSE3: blocks of eight, by estimates, or all exact when one halved sum of squares of the
//     block is below 2^-126; a tail is one such block. Signs by sign bits (-0 R swaps, -0 I gives
//     a negative imaginary part), except an element peeled for dst 8 past 16: exact, zero or NaN
//     sums copied to both parts, signs as SSE41.
//
// complexSqrtKernel_CI16 (interleaved 16-bit pairs; every element on its own): q = re^2 + im^2 in
//   32 bits ((-32768, -32768) as 2^31 - 1); A = |z| rounded to nearest; the parts are the roots of
//   ceil((A + re) / 2) and ceil((A - re) / 2), converted in the caller's rounding mode, the
//   imaginary one negative for im < 0. In round-to-nearest they are the nearest integers.
// complexSqrtKernel_CI16_Scaled, _CI16_ScaledQuotient: the roots times 2^-sf in double, with
//   M = sqrt(|q|) (2^31 for (-32768, -32768)) and k = 2^(-1 - 2 sf): Scaled takes sqrt((re + M) k)
//   and sqrt((M - re) k); ScaledQuotient A = sqrt((M + |re|) k) and B = |im| k / A (k for A = 0),
//   (A, B) or, for re < 0, (B, A). Converted in the caller's rounding mode, saturated to 16 bits;
//   any sf: from -24 down every nonzero part saturates, from 501 up the results are those of 500.
//
// sqrtKernel_I16_Scaled, _U16_Scaled: round(sqrt(x) 2^-sf), ties to even, at most 32767 (I16) or
//   65535 (U16), exact whatever the processor's estimate, for every sf (above 8 all 0; below -15
//   the cap for every positive input). I16 counts a negative input as 0 and returns a nonzero
//   NegativeInputMask then (its inputs' sign bits), else 0. U16 reads no input for sf above 8.
// sqrtKernel_I32toI16_Scaled, _I64toI16_Scaled: the same rule for 32- and 64-bit inputs, 16-bit
//   results up to 32767, every sf (above 16 or 32 all 0); a negative input gives 0 and a nonzero
//   NegativeInputMask (I32: the sign bits of the ORed inputs; I64: 1).

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

#define MELVORA_VARIANTS_SQRT(X)                                                                                       \
    X(sqrtKernel_F64, std::int32_t, (const double* src, double* dst, std::int32_t n),                                  \
      squareRoots::sqrtF64(src, dst, n), SSE41_SSE3)                                                                   \
    X(complexSqrtKernel_CF32, void, (const float* src, float* dst, std::int32_t n),                                    \
      squareRoots::complexSqrtCF32(src, dst, n), SSE41_SSE3)                                                           \
    X(complexSqrtKernel_CF64, void, (const double* src, double* dst, std::int32_t n),                                  \
      squareRoots::complexSqrtCF64(src, dst, n), SSE41_SSE3)                                                           \
    X(complexSqrtKernel_CI16, void, (const std::int16_t* src, std::int16_t* dst, std::int32_t n),                      \
      squareRoots::complexSqrtCI16(src, dst, n), SSE41_SSE3)                                                           \
    X(complexSqrtKernel_CI16_Scaled, void,                                                                             \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t scaleFactor),                          \
      squareRoots::complexSqrtCI16Scaled(src, dst, n, scaleFactor), SSE41_SSE3)                                        \
    X(complexSqrtKernel_CI16_ScaledQuotient, void,                                                                     \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t scaleFactor),                          \
      squareRoots::complexSqrtCI16ScaledQuotient(src, dst, n, scaleFactor), SSE41_SSE3)                                \
    X(sqrtKernel_I16_Scaled, std::int32_t,                                                                             \
      (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t scaleFactor),                          \
      squareRoots::sqrtI16Scaled(src, dst, n, scaleFactor), SSE41_SSE3)                                                \
    X(sqrtKernel_U16_Scaled, void,                                                                                     \
      (const std::uint16_t* src, std::uint16_t* dst, std::int32_t n, std::int32_t scaleFactor),                        \
      squareRoots::sqrtU16Scaled(src, dst, n, scaleFactor), SSE41_SSE3)                                                \
    X(sqrtKernel_I32toI16_Scaled, std::int32_t,                                                                        \
      (const std::int32_t* src, std::int16_t* dst, std::int32_t n, std::int32_t scaleFactor),                          \
      squareRoots::sqrtI32toI16Scaled(src, dst, n, scaleFactor), SSE41_SSE3)                                           \
    X(sqrtKernel_I64toI16_Scaled, std::int32_t,                                                                        \
      (const std::int64_t* src, std::int16_t* dst, std::int32_t n, std::int32_t scaleFactor),                          \
      squareRoots::sqrtI64toI16Scaled(src, dst, n, scaleFactor), SSE41_SSE3)

MELVORA_VARIANTS_SQRT(MELVORA_VARIANT_DECLARE)
