#pragma once

// Square-root variant kernels, SSE4.1 and SSE3 builds. Same terms as VectorVariantKernels.h: leaves
// that check no argument, counts int32 of at least 1, in-place use allowed (dst == src), MXCSR's
// control bits as found on return. A NegativeInputMask is 0 when no input lay below zero, otherwise
// nonzero; results are written in every case.
//
// sqrtKernel_F64: the roots of doubles. An element at or below the smallest normal double, a NaN
//   or +inf sends its block of four to exact IEEE roots (a negative gives the default NaN, -0
//   gives -0); other blocks are within two units in the last place of it (estimate, one float and
//   two double Newton steps, whose own roundings reach two units for about one input in 250). The mask holds bit 0 or 1 by the lane that met a negative input. An
//   invalid flag the kernel raised itself is cleared again; flags raised before the call stay.

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <cstdint>

#define MELVORA_VARIANTS_SQRT(X, ...)                                                                        \
    X(sqrtKernel_F64, std::int32_t, (const double* src, double* dst, std::int32_t n), squareRoots::sqrtF64(src, dst, n), \
      __VA_ARGS__)

MELVORA_VARIANTS_SQRT(MELVORA_VARIANT_DECLARATION, _SSE41)
MELVORA_VARIANTS_SQRT(MELVORA_VARIANT_DECLARATION, _SSE3)
