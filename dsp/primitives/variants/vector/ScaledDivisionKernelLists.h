#pragma once

// Scaled integer divisions, SSE4.1 and SSE3 builds: q = dividend / divisor * 2^-sf, converted in the
// caller's rounding mode (the kernels change no mode) and saturated to the result type. The first
// array holds the divisors; the destination may be a source of the same element width. Results are
// written in every case: a zero divisor makes the return value nonzero and yields the type's
// extreme on the dividend's side, or 0 when the dividend is 0 (0 + 0i for every complex one).
//
//   I32             (y F) / d in double, F = 2^-sf; exactly rounded for sf >= -21.
//   I32I16toI16     elements: (y / d) F; blocks of four: y times the pair reciprocal, d2 (F / (d0 d2))
//                   for element 0 (d3, d0, d1 with R1, R0, R1 for the others), its significand then
//                   rounded to 45 bits, which makes every result exactly rounded in every mode.
//                   Blocks start where the destination is 8-byte aligned.
//   I16 (SSE4.1)    sf > -6: estimate of 1/D with one Newton step on d, y in the upper halves of
//                   32-bit lanes, the scale and one unit added to the float pattern, its two lowest
//                   bits cleared; blocks of 16 from where the destination is 16-byte aligned, the
//                   head and the rest as blocks of up to 8 whose lanes repeat their elements.
//                   sf <= -6: y / (d 2^sf) in double. The indication is a mask of zero lanes.
//   I16 (SSE3)      sf >= 0: y / float(d << sf), sf -5 .. -1: float(y << -sf) / d, one float division
//                   per element of the head and tail (exact), blocks of 8 from where the destination
//                   is 16-byte aligned by the estimate with two refinement terms and the same
//                   pattern adjustment; sf <= -6: (y F) / d in double.
//   U8              the SSE3 I16 method for sf >= 0 and sf < 0 with the same pattern adjustment,
//                   blocks of 8 from where the destination is 8-byte aligned; from sf = 9 up every
//                   quotient of a nonzero divisor lies below one half.
//   Estimate blocks (I16, U8) meet integer and half quotients exactly whenever the refined
//   estimate errs by less than two units; elsewhere every result is exactly rounded.
//   CI16            den = |d|^2, the numerators y conj(d) exact in integers, then each part
//                   num (F / den) in double; the by-constant kernels use one G = F / |c|^2 per call
//                   and must not be given c = 0 + 0i, passed as one 32-bit word, real part low.
//                   Parts are exactly rounded but where the exact one lies on a rounding boundary.
//   divConst I16, U8: p = float(x) G with G = 2^-sf / float(c) in single precision, c != 0, so a
//                   quotient near a boundary follows the rounded factor; products of 2^31 and
//                   more saturate.
// Out-of-range scale factors give the exact rounded result of the formula: outside the range where
// each method's arithmetic holds, the factor is limited to a value at which every quotient
// already saturates or lies below one half, which rounds the same way in every mode.
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

#define MELVORA_VARIANTS_SCALED_DIVISION(X)                                                                            \
    X(divKernel_I32_Scaled, std::int32_t,                                                                              \
      (const std::int32_t* divisors, const std::int32_t* dividends, std::int32_t* dst, std::int32_t n,                 \
       std::int32_t sf),                                                                                               \
      divideI32Scaled(divisors, dividends, dst, n, sf), SSE41_SSE3)                                                    \
    X(divKernel_I32I16toI16_Scaled, std::int32_t,                                                                      \
      (const std::int16_t* divisors, const std::int32_t* dividends, std::int16_t* dst, std::int32_t n,                 \
       std::int32_t sf),                                                                                               \
      divideI32ByI16Scaled(divisors, dividends, dst, n, sf), SSE41_SSE3)                                               \
    X(divKernel_I16_Scaled, std::int32_t,                                                                              \
      (const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst, std::int32_t n,                 \
       std::int32_t sf),                                                                                               \
      divideI16Scaled(divisors, dividends, dst, n, sf), SSE41_SSE3)                                                    \
    X(divKernel_U8_Scaled, std::int32_t,                                                                               \
      (const std::uint8_t* divisors, const std::uint8_t* dividends, std::uint8_t* dst, std::int32_t n,                 \
       std::int32_t sf),                                                                                               \
      divideU8Scaled(divisors, dividends, dst, n, sf), SSE41_SSE3)                                                     \
    X(divKernel_CI16_Scaled, std::int32_t,                                                                             \
      (const std::int16_t* divisors, const std::int16_t* dividends, std::int16_t* dst, std::int32_t n,                 \
       std::int32_t sf),                                                                                               \
      divideCI16Scaled(divisors, dividends, dst, n, sf), SSE41_SSE3)                                                   \
    X(divConstKernel_CI16_Scaled, void,                                                                                \
      (const std::int16_t* src, std::uint32_t c, std::int16_t* dst, std::int32_t n, std::int32_t sf),                  \
      divideCI16ByConstantScaled(src, c, dst, n, sf), SSE41_SSE3)                                                      \
    X(divConstKernel_I16_Scaled, void,                                                                                 \
      (const std::int16_t* src, std::int16_t c, std::int16_t* dst, std::int32_t n, std::int32_t sf),                   \
      divideI16ByConstantScaled(src, c, dst, n, sf), SSE41_SSE3)                                                       \
    X(divConstKernel_U8_Scaled, void,                                                                                  \
      (const std::uint8_t* src, std::uint8_t c, std::uint8_t* dst, std::int32_t n, std::int32_t sf),                   \
      divideU8ByConstantScaled(src, c, dst, n, sf), SSE41_SSE3)

MELVORA_VARIANTS_SCALED_DIVISION(MELVORA_VARIANT_DECLARE)
