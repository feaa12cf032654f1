/*
 * Joins the per-topic kernel lists from the included headers into one X-macro, so code that hands
 * a single per-entry macro to MELVORA_VECTOR_VARIANT_KERNELS expands it once for every listed
 * kernel, with that entry's name, result, parameters, call and builds. The includes come first
 * because every topic macro named in the list must be defined wherever this macro is expanded.
 */
#pragma once

// Every vector variant kernel in one list, grouped by topic; each entry names its own builds.

#include "dsp/primitives/variants/vector/DivisionKernelLists.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"
#include "dsp/primitives/variants/vector/LnKernelLists.h"
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

// Each topic list is invoked with the same X, and entries expand in the order of these lines. A
// new topic list needs both its header included above and a line here, with a continuation
// backslash on every line but the last, or its kernels are left out of every expansion.
#define MELVORA_VECTOR_VARIANT_KERNELS(X)                                                                              \
    MELVORA_VARIANTS_SCALED_MAGNITUDE_PHASE(X)                                                                         \
    MELVORA_VARIANTS_MAGNITUDE(X)                                                                                      \
    MELVORA_VARIANTS_THRESHOLD_NORM(X)                                                                                 \
    MELVORA_VARIANTS_SUM(X)                                                                                            \
    MELVORA_VARIANTS_DOT_PRODUCT(X)                                                                                    \
    MELVORA_VARIANTS_DIVISION(X)                                                                                       \
    MELVORA_VARIANTS_REVERSE_CONSTANT_DIVISION(X)                                                                      \
    MELVORA_VARIANTS_SQRT(X)                                                                                           \
    MELVORA_VARIANTS_FILL(X)                                                                                           \
    MELVORA_VARIANTS_EXTREME(X)                                                                                        \
    MELVORA_VARIANTS_ABSOLUTE_INDEX_STATISTICS(X)                                                                      \
    MELVORA_VARIANTS_LN_F64(X)                                                                                         \
    MELVORA_VARIANTS_LN_SCALED(X)                                                                                      \
    MELVORA_VARIANTS_LN_F32(X)                                                                                         \
    MELVORA_VARIANTS_SCALED_DIVISION(X)
