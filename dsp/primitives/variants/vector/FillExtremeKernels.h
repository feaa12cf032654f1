#pragma once

// Fills, absolute values, minima, maxima, clipping, the complex product, standard deviations and
// the byte lookup among the vector variant kernels, in the lists' form of VectorVariantKernels.h
// and under its contract unless said here. A count below 1 makes the element-wise kernels write
// nothing.
//
// Fills (AVX only, 32-byte stores): every element gets the value's low bits (a float fill passes
// its bits to the 32-bit kernel); they return dst. dst need not be aligned to the element size:
// such a destination is written one element at a time.
//
// Absolute values (src may be dst): F64 clears the sign bit (a NaN keeps its payload); I16 and
// I32 saturate, the most negative value giving the largest.

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

#define MELVORA_VARIANTS_FILL_AVX_ONLY(X, ...)                                                                   \
    X(fillKernel_I32, std::int32_t*, (std::int32_t value, std::int32_t* dst, std::int32_t count),                \
      fillExtreme::fillElements(value, dst, count), __VA_ARGS__)                                                \
    X(fillKernel_I16, std::int16_t*, (std::int32_t value, std::int16_t* dst, std::int32_t count),                \
      fillExtreme::fillElements(value, dst, count), __VA_ARGS__)                                                \
    X(fillKernel_U8, std::uint8_t*, (std::int32_t value, std::uint8_t* dst, std::int32_t count),                 \
      fillExtreme::fillElements(value, dst, count), __VA_ARGS__)

#define MELVORA_VARIANTS_FILL_EXTREME_SSE(X, ...)                                                                \
    X(absKernel_F64, void, (const double* src, double* dst, std::int32_t count),                                 \
      fillExtreme::absoluteEach<fillExtreme::AbsoluteF64>(src, dst, count), __VA_ARGS__)                         \
    X(absKernel_I16, void, (const std::int16_t* src, std::int16_t* dst, std::int32_t count),                     \
      fillExtreme::absoluteEach<fillExtreme::AbsoluteI16>(src, dst, count), __VA_ARGS__)                         \
    X(absKernel_I32, void, (const std::int32_t* src, std::int32_t* dst, std::int32_t count),                     \
      fillExtreme::absoluteEach<fillExtreme::AbsoluteI32>(src, dst, count), __VA_ARGS__)

MELVORA_VARIANTS_FILL_AVX_ONLY(MELVORA_VARIANT_DECLARATION, _AVX)
MELVORA_VARIANTS_FILL_EXTREME_SSE(MELVORA_VARIANT_DECLARATION, _SSE41)
MELVORA_VARIANTS_FILL_EXTREME_SSE(MELVORA_VARIANT_DECLARATION, _SSE3)
