#pragma once

// The logarithm kernels among the vector variants, listed in the form of VectorVariantKernels.h.
// Counts are int64; n < 1 writes nothing and returns 0. Every logarithm returns a status: 0, or the
// code of the lowest-index input that was a zero (2) or a negative (4);
// the results of all elements are written whatever the status. Arithmetic is in the caller's
// rounding mode, and MXCSR is left as found.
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

#define MELVORA_VARIANTS_LN_F64(X, ...)                                                                        \
    X(lnKernel_F64, int, (const double* src, double* dst, std::int64_t n), lnF64(src, dst, n), __VA_ARGS__)    \
    X(lnKernel_F64toF32, int, (const double* src, float* dst, std::int64_t n), lnF64(src, dst, n), __VA_ARGS__)

MELVORA_VARIANTS_LN_F64(MELVORA_VARIANT_DECLARATION, _AVX)
MELVORA_VARIANTS_LN_F64(MELVORA_VARIANT_DECLARATION, _SSE41)
MELVORA_VARIANTS_LN_F64(MELVORA_VARIANT_DECLARATION, _SSE3)
