#pragma once

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

// Division kernels of the vector variants, SSE4.1 and SSE3 builds (the same code; they give the
// same bits). Contract as in VectorVariantKernels.h: counts int32 and at least 1, pointers at the
// element's natural alignment (the F32 constant division takes any byte address), results never
// depend on alignment unless said, arithmetic and conversions in the caller's rounding mode, MXCSR
// untouched. Every kernel writes every result and returns its zero-divisor indication: 0 when no
// divisor was zero, nonzero otherwise.
//
// dst[i] = dividends[i] / divisors[i] (divisors first):
//   F64   with bit 3 of dst set, element 0 alone; blocks of 8 from there, the rest alone. A block
//         whose divisors all lie within 2^+-255 in magnitude shares one division among lane pairs
//         A, B, C, D (elements 0-1, 2-3, 4-5, 6-7): P = (A C)(B D), R = 1 / P, 1/A = C (B D R),
//         1/C = A (B D R), 1/B = D (A C R), 1/D = B (A C R); each quotient dividend (1/divisor)
//         then has 2 added to its bit pattern and the two low bits cleared. Other blocks divide
//         each element exactly: a +-0 divisor gives an infinity of the dividend's sign, or a NaN of
//         the dividend's sign for 0/0 and NaN/0, and sets bit 1 (first of its pair) or 2 (second).
//         Alone: a +-0 divisor gives an infinity of the dividend's sign, the default NaN
//         (0x7FF8000000000000) for 0/0 and NaN/0, and sets bit 1. Indication 0 to 3.
//   Complex quotient of a divisor b by a dividend a: den = br br + bi bi, nre = br ar + ai bi, nim
//   = br ai - bi ar, (nre inv, nim inv) with inv = 1 / den as below; den is not rescaled, so a
//   divisor whose den underflows counts as zero and one whose den overflows gives 0 or NaN.
//   CF64  pairs of values: where both dens lie within 2^+-510, S = 1 / (den0 den1), inv0 = den1 S,
//         inv1 = den0 S; else inv = 1 / den each, a zero den giving the default NaN in both parts
//         and its lane bit (1, 2). A last single value: inv = 1 / den, default NaN parts for a den
//         of 0 or NaN, and 1 in the indication for 0. Indication 0 to 3.
//   CF32  groups of four values: one first when bit 3 of dst is set, then fours, then a two and a
//         one, short groups filled with (2, 2) values that are not stored. inv = (2 - den r) r
//         with r the reciprocal estimate; a den below 2^-126 (zero included) is a zero divisor:
//         NaN parts and bit k of its lane k in the group ORed into the indication (0 to 15).
#define MELVORA_VARIANTS_DIVISION(X)                                                                                   \
    X(divKernel_F64, std::int32_t, (const double* divisors, const double* dividends, double* dst, std::int32_t count), \
      divideF64(divisors, dividends, dst, count), SSE41_SSE3)                                                          \
    X(divKernel_CF32, std::int32_t, (const float* divisors, const float* dividends, float* dst, std::int32_t count),   \
      divideCF32(divisors, dividends, dst, count), SSE41_SSE3)                                                         \
    X(divKernel_CF64, std::int32_t,                                                                                    \
      (const double* divisors, const double* dividends, double* dst, std::int32_t count),                              \
      divideCF64(divisors, dividends, dst, count), SSE41_SSE3)

// dst[i] = c / src[i]:
//   F32   c through a pointer, read once. Groups of four go through the build's group division
//         (q0 + (e q0 + q0) e with r the estimate, e = 1 - x r, q0 = c r, each step rounded; a group
//         holding a zero divisor divides lane by lane, a +-0 divisor giving +inf for c > 0, -inf
//         for c < 0, the default NaN 0x7FC00000 for a zero or NaN c, a NaN divisor the default
//         NaN). With src or dst off a multiple of 4 bytes: fours from element 0, then a two, a
//         one (missing divisors 1.0). Else one alone when dst is 4 past a multiple of 8, then
//         two (or one) when it is 8 past 16; blocks of 8 take the estimate unless one of the 8 is
//         zero (then its two fours go to the group division); then a four, a two, a one.
//         Indication 0 or 1.
//   U16   c by value. A zero element gives 65535. Elements alone until dst is 16-byte aligned and
//         after the last block of 8: the float quotient c / x converted to an integer; in blocks:
//         r the estimate of 1/x, e = 1 - x r, q0 = c r, q1 = q0 + e q0, q = q1 + (e e) q1,
//         converted and saturated at 65535 (so a block may differ from an exact rounding at exact
//         halves, or at exact integers under a directed mode).
#define MELVORA_VARIANTS_REVERSE_CONSTANT_DIVISION(X)                                                                  \
    X(divRevConstKernel_F32, std::int32_t, (const float* src, const float* constant, float* dst, std::int32_t count),  \
      divRevConstF32(src, constant, dst, count), SSE41_SSE3)                                                           \
    X(divRevConstKernel_U16, std::int32_t,                                                                             \
      (const std::uint16_t* src, std::uint16_t constant, std::uint16_t* dst, std::int32_t count),                      \
      divRevConstU16(src, constant, dst, count), SSE41_SSE3)

MELVORA_VARIANTS_DIVISION(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_REVERSE_CONSTANT_DIVISION(MELVORA_VARIANT_DECLARE)
