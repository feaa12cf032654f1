#pragma once

// Fills, absolute values, minima, maxima, clipping, the complex product, standard deviations and
// the byte lookup among the vector variant kernels, in the lists' form of VectorVariantKernels.h
// and under its contract unless said here. A count below 1 makes the element-wise kernels write
// nothing. The extremes and deviations with a plain count (not the index or block ones) take a
// source at any byte address.
//
// Fills (AVX only, 32-byte stores): every element gets the value's low bits (a float fill passes
// its bits to the 32-bit kernel); they return dst. dst need not be aligned to the element size:
// such a destination is written one element at a time.
//
// Absolute values (src may be dst): F64 clears the sign bit (a NaN keeps its payload); I16 and
// I32 saturate, the most negative value giving the largest.
//
// Minima, maxima and clipping, in the form min(p, q) = p < q ? p : q, max(p, q) = p > q ? p : q,
// which decides NaNs and signed zeros (steps put the accumulator first):
//   minEveryKernel_F32    srcDst[i] = min(src[i], srcDst[i]); srcDst need not be 4-byte aligned
//   thresholdKernel_F32   x = min(x, level) for mode 1, max(x, level) for every other mode (level
//                         through a pointer, read once)
//   minIndexKernel_F64, maxIndexKernel_F64 (count unsigned, 0 writes nothing): accumulators A and B
//       from {src[0], src[0]}; at an address 8 past 16 element 0 alone into lane 0 of A; blocks of
//       4 by pairs into A and B (accumulator first); the rest one by one into lane 0 of A; M =
//       step(A, B), the value step(M0, M1); the index of the first element with the value's bits
//   blockMinKernel_I16, blockMaxKernel_I16: the extreme of a 16-byte aligned run whose count is a
//       positive multiple of 16, sign-extended
//   findFirstKernel_I16: where the value's low 16 bits occur earliest, scanned in groups of 16 from
//       a 16-byte aligned start with no bound: the value must be there
//
// Extremes with a 64-bit count (a count below 2 stores src[0], which is read even for 0):
//   maxKernel_F64, minKernel_F64: A0 = {src[0], src[0]}; at 8 past 16 element 0 counts as taken;
//       blocks of 8 by pairs into A0 .. A3, then A0 = step(step(A0, A1), step(A2, A3)); 4 to 7 left:
//       two pairs into A0; 2 or 3: a pair; 1: lane 0; the result step(lane 1, lane 0) (steps as
//       above, accumulator first)
//   maxKernel_I16, minKernel_I16: exact, reading nothing outside the array
//
// Sample standard deviations, sqrt(max(n Q - S S, 0) / (n (n - 1))), S = sum of x, Q = sum of x^2
// (n at least 2; n = 1 gives NaN and 2^31 - 1). F64 adds in double: at 8 past 16 element 0
// to lane 0 of SA and QA; blocks of pairs p0 .. p3 with SA += p0, SB += p1, SA += p2, SB += p3,
// QA += p0 p0 + p1 p1, QB += p2 p2 + p3 p3; then two pairs (SA, SB, QA, QB), a pair (SA, QA), one
// element (lane 0 of SA, QA); S and Q lane 0 + lane 1 of SA + SB and QA + QB. I16 sums exactly,
// converts S, Q and n to double, multiplies the root by 2^-sf (sf >= 1023: 0, sf <= -1024: +inf),
// caps at 2^31 - 1 (a NaN too) and rounds in the caller's mode.
//
// Byte lookup: dst[i] = table[src[i]] through a 256-byte table; dst may be src.
//
// Complex product of interleaved floats (count unsigned, dst may be a or b): re = ar br - ai bi,
// im = ai br + ar bi, every product and sum rounded on its own, the same bits in every element.

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

#define MELVORA_VARIANTS_FILL(X)                                                                                       \
    X(fillKernel_I32, std::int32_t*, (std::int32_t value, std::int32_t * dst, std::int32_t count),                     \
      fillExtreme::fillElements(value, dst, count), AVX)                                                               \
    X(fillKernel_I16, std::int16_t*, (std::int32_t value, std::int16_t * dst, std::int32_t count),                     \
      fillExtreme::fillElements(value, dst, count), AVX)                                                               \
    X(fillKernel_U8, std::uint8_t*, (std::int32_t value, std::uint8_t * dst, std::int32_t count),                      \
      fillExtreme::fillElements(value, dst, count), AVX)

#define MELVORA_VARIANTS_EXTREME(X)                                                                                    \
    X(minEveryKernel_F32, void, (const float* src, float* srcDst, std::uint32_t count),                                \
      fillExtreme::minimumEvery(src, srcDst, count), AVX_SSE41_SSE3)                                                   \
    X(complexMulKernel_CF32, void, (const float* a, const float* b, float* dst, std::uint32_t count),                  \
      fillExtreme::complexProduct(a, b, dst, count), AVX_SSE41_SSE3)                                                   \
    X(maxKernel_F64, void, (const double* src, std::int64_t n, double* out),                                           \
      fillExtreme::extremeF64<true>(src, n, out), AVX_SSE41_SSE3)                                                      \
    X(minKernel_F64, void, (const double* src, std::int64_t n, double* out),                                           \
      fillExtreme::extremeF64<false>(src, n, out), AVX_SSE41_SSE3)                                                     \
    X(maxKernel_I16, void, (const std::int16_t* src, std::int64_t n, std::int16_t* out),                               \
      fillExtreme::extremeI16<true>(src, n, out), AVX_SSE41_SSE3)                                                      \
    X(minKernel_I16, void, (const std::int16_t* src, std::int64_t n, std::int16_t* out),                               \
      fillExtreme::extremeI16<false>(src, n, out), AVX_SSE41_SSE3)

#define MELVORA_VARIANTS_ABSOLUTE_INDEX_STATISTICS(X)                                                                  \
    X(absKernel_F64, void, (const double* src, double* dst, std::int32_t count),                                       \
      fillExtreme::absoluteEach<fillExtreme::AbsoluteF64>(src, dst, count), SSE41_SSE3)                                \
    X(absKernel_I16, void, (const std::int16_t* src, std::int16_t* dst, std::int32_t count),                           \
      fillExtreme::absoluteEach<fillExtreme::AbsoluteI16>(src, dst, count), SSE41_SSE3)                                \
    X(absKernel_I32, void, (const std::int32_t* src, std::int32_t* dst, std::int32_t count),                           \
      fillExtreme::absoluteEach<fillExtreme::AbsoluteI32>(src, dst, count), SSE41_SSE3)                                \
    X(thresholdKernel_F32_InPlace, void, (const float* level, float* srcDst, std::int32_t count, std::int32_t mode),   \
      fillExtreme::clip(level, srcDst, srcDst, count, mode), SSE41_SSE3)                                               \
    X(thresholdKernel_F32, void,                                                                                       \
      (const float* level, const float* src, float* dst, std::int32_t count, std::int32_t mode),                       \
      fillExtreme::clip(level, src, dst, count, mode), SSE41_SSE3)                                                     \
    X(minIndexKernel_F64, void, (const double* src, std::uint32_t count, double* valueOut, std::int32_t* indexOut),    \
      fillExtreme::extremeWithIndexF64<false>(src, count, valueOut, indexOut), SSE41_SSE3)                             \
    X(maxIndexKernel_F64, void, (const double* src, std::uint32_t count, double* valueOut, std::int32_t* indexOut),    \
      fillExtreme::extremeWithIndexF64<true>(src, count, valueOut, indexOut), SSE41_SSE3)                              \
    X(blockMinKernel_I16, std::int32_t, (const std::int16_t* src, std::uint32_t count),                                \
      fillExtreme::blockExtreme16<false>(src, count), SSE41_SSE3)                                                      \
    X(blockMaxKernel_I16, std::int32_t, (const std::int16_t* src, std::uint32_t count),                                \
      fillExtreme::blockExtreme16<true>(src, count), SSE41_SSE3)                                                       \
    X(findFirstKernel_I16, std::int32_t, (const std::int16_t* src, std::int32_t value),                                \
      fillExtreme::findFirst16(src, value), SSE41_SSE3)                                                                \
    X(stdDevKernel_F64, void, (const double* src, std::int32_t n, double* out),                                        \
      fillExtreme::standardDeviationF64(src, n, out), SSE41_SSE3)                                                      \
    X(stdDevKernel_I16toI32_Scaled, void,                                                                              \
      (const std::int16_t* src, std::int32_t n, std::int32_t* out, std::int32_t sf),                                   \
      fillExtreme::standardDeviationI16(src, n, out, sf), SSE41_SSE3)                                                  \
    X(tableLookupKernel_U8, void,                                                                                      \
      (const std::uint8_t* src, std::uint8_t* dst, std::int32_t n, const std::uint8_t* table),                         \
      fillExtreme::tableLookup(src, dst, n, table), SSE41_SSE3)

MELVORA_VARIANTS_FILL(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_EXTREME(MELVORA_VARIANT_DECLARE)
MELVORA_VARIANTS_ABSOLUTE_INDEX_STATISTICS(MELVORA_VARIANT_DECLARE)
