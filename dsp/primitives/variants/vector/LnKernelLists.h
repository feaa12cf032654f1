#pragma once

// The logarithm kernels among the vector variants, listed in the form of VectorVariantKernels.h.
// Counts are int64; n < 1 writes nothing and returns 0. Every logarithm returns a status: 0, or the
// code of the earliest zero (2) or negative (4) among the inputs; every element's result is
// written whatever the status. Arithmetic is in the caller's rounding mode; MXCSR is left as found.
//
// Doubles (AVX, SSE4.1, SSE3): ln x to F64, or the same double rounded once to F32. A set sign bit
// (-0, negative NaNs included) gives NaN and status 4; an upper word of 0 (+0 and the denormals
// below 2^-1042) gives -inf and status 2; +inf and the positive NaNs give +inf. The denormals above
// 2^-1042 are taken as 2^-1023 (1 + fraction). ln 2 is taken as ln 2 - 3 2^-53 (so ln 2 comes
// out three units low) and the reduction table's logarithms are within 6e-16: a result lies within
// 6e-16 + |E| 3 2^-53 and two units of its own of ln x = E ln 2 + ln m. dst may be src; no other
// overlap.

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

#define MELVORA_VARIANTS_LN_F64(X)                                                                                     \
    X(lnKernel_F64, int, (const double* src, double* dst, std::int64_t n), lnF64(src, dst, n), AVX_SSE41_SSE3)         \
    X(lnKernel_F64toF32, int, (const double* src, float* dst, std::int64_t n), lnF64(src, dst, n), AVX_SSE41_SSE3)

MELVORA_VARIANTS_LN_F64(MELVORA_VARIANT_DECLARE)

// Single precision (float: SSE4.1, SSE3; the rest AVX, SSE4.1, SSE3): ln x in float arithmetic;
// integer inputs converted to float (32-bit ones rounded), the integer members' value y =
// P (s S) + k S ln2 clamped to +-2147483520, rounded to int32 and saturated to int16 where the
// output is 16 bits. S = 2^-sf as scaleFactorToF32 writes it (sf in -127 .. 126, used modulo 2^32),
// or a positive finite *mult. Status 2 for +0 (integer 0), 4 for -0 and anything with the sign bit
// set (negative integers); such elements give -inf or NaN ffc00000 (floats) or the output's lowest
// value (integers). A positive quiet NaN comes back unchanged; +inf, huge values, signalling NaNs
// and denormals keep the formula's value (+inf and FLT_MAX give 88.72284, a denormal is taken as
// 2^-127 (1 + fraction)). Float results lie within 3 units of ln x, or 5 in the blocks below.
// From 32 elements on, where the alignment lets the middle run in 16-byte blocks (float and I32
// out of place: src and dst equal modulo 16; I16 out of place: both even and equal modulo 16;
// I32toI16: src; in place: always), the middle goes in blocks of eight whose pairs i, i + 4 share
// one division, so a result there can differ in the last bit from the same input elsewhere.
// work: 16-byte aligned scratch of 32 + 8 n bytes. The scaled members write its first 32 bytes at
// every call, n < 1 included: S four times, then S ln2 four times. Out-of-place members also use
// dst as scratch, so src and dst must not overlap; in place, use the in-place members.
#define MELVORA_VARIANTS_LN_SCALED(X)                                                                                  \
    X(scaleFactorToF32, void, (std::int32_t scaleFactor, float* out), lnScaleFactorToF32(scaleFactor, out),            \
      AVX_SSE41_SSE3)                                                                                                  \
    X(lnKernel_I32_Scaled, int,                                                                                        \
      (const std::int32_t* src, std::int32_t* dst, std::int64_t n, const float* mult, void* work),                     \
      lnI32Scaled(src, dst, n, mult, work), AVX_SSE41_SSE3)                                                            \
    X(lnKernel_I32_ScaledInPlace, int, (std::int32_t * srcDst, std::int64_t n, const float* mult, void* work),         \
      lnI32ScaledInPlace(srcDst, n, mult, work), AVX_SSE41_SSE3)                                                       \
    X(lnKernel_I32toI16_Scaled, int,                                                                                   \
      (const std::int32_t* src, std::int16_t* dst, std::int64_t n, std::int32_t scaleFactor, void* work),              \
      lnI32toI16Scaled(src, dst, n, scaleFactor, work), AVX_SSE41_SSE3)                                                \
    X(lnKernel_I16_Scaled, int,                                                                                        \
      (const std::int16_t* src, std::int16_t* dst, std::int64_t n, std::int32_t scaleFactor, void* work),              \
      lnI16Scaled(src, dst, n, scaleFactor, work), AVX_SSE41_SSE3)                                                     \
    X(lnKernel_I16_ScaledInPlace, int, (std::int16_t * srcDst, std::int64_t n, std::int32_t scaleFactor, void* work),  \
      lnI16ScaledInPlace(srcDst, n, scaleFactor, work), AVX_SSE41_SSE3)

#define MELVORA_VARIANTS_LN_F32(X)                                                                                     \
    X(lnKernel_F32, int, (const float* src, float* dst, std::int64_t n, void* work), lnF32(src, dst, n, work),         \
      SSE41_SSE3)

MELVORA_VARIANTS_LN_SCALED(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_LN_F32(MELVORA_VARIANT_DECLARE)
