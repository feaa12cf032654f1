#pragma once

// The vector variant kernels: further element types, layouts and scalings of the vector
// primitives, each in the builds its list names. Leaves: they check no argument, allocate nothing,
// keep no state and return nothing unless said; any thread may run them at once on distinct
// outputs. Only a processor with a build's instruction set may call its kernels; the L23 build is
// the SSE3 code once more, under its own names. Builds of one kernel are the same code and give the same
// bits; an _AVX kernel also clears the upper register halves before it returns. Counts are int32
// and at least 1 unless said; pointers need the element's natural alignment, and no result depends
// on alignment unless said. Arithmetic is in the caller's rounding mode unless said; MXCSR's
// control bits are as found on return.
//
// Single-precision estimates: reciprocal and reciprocal-square-root estimates (relative error at
// most 1.5 * 2^-12) with one Newton step, so last bits follow the processor's estimate.
//
// Every list names, per kernel, X(name, result, parameters, call): the exported name before its
// build suffix, the signature, and the body's call in the build's namespace.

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
#define MELVORA_VARIANTS_FOUR_BUILDS(X, ...)                                                                          \
    X(magnitudeKernel_CI16_Scaled, void, (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf), \
      magnitudeCI16Scaled(src, dst, n, sf), __VA_ARGS__)                                                              \
    X(magnitudeKernel_I16_Split_Scaled, void,                                                                         \
      (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n, std::int32_t sf),            \
      magnitudeSplitI16Scaled(re, im, dst, n, sf), __VA_ARGS__)                                                      \
    X(phaseKernel_F32_Split, void, (const float* re, const float* im, float* dst, std::int32_t n),                    \
      phaseSplitF32(re, im, dst, n), __VA_ARGS__)

#define MELVORA_VARIANTS_SSE_L23(X, ...)                                                                              \
    X(magnitudeKernel_F32_Split, void, (const float* re, const float* im, float* dst, std::int32_t n),                \
      magnitudeSplitF32(re, im, dst, n), __VA_ARGS__)                                                                 \
    X(magnitudeKernel_CF64, void, (const double* src, double* dst, std::int32_t n), magnitudeCF64(src, dst, n),        \
      __VA_ARGS__)                                                                                                    \
    X(magnitudeKernel_F64_Split, void, (const double* re, const double* im, double* dst, std::int32_t n),             \
      magnitudeSplitF64(re, im, dst, n), __VA_ARGS__)                                                                 \
    X(magnitudeKernel_CI16toF32, void, (const std::int16_t* src, float* dst, std::int32_t n),                         \
      magnitudeCI16toF32(src, dst, n), __VA_ARGS__)                                                                   \
    X(magnitudeKernel_CI32_Scaled, void, (const std::int32_t* src, std::int32_t* dst, std::int32_t n, std::int32_t sf), \
      magnitudeCI32Scaled(src, dst, n, sf), __VA_ARGS__)

#define MELVORA_VARIANT_DECLARATION(name, result, parameters, call, suffix) result name##suffix parameters;

// Outside the build's anonymous namespace, so that only the kernel has external linkage; the
// build's BuildExit clears what the build must clear on the way out.
#define MELVORA_VARIANT_DEFINITION(name, result, parameters, call, suffix, buildNamespace) \
    result name##suffix parameters                                                        \
    {                                                                                     \
        using namespace buildNamespace;                                                   \
        [[maybe_unused]] const BuildExit leaving;                                                    \
        return call;                                                                      \
    }

MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DECLARATION, _AVX)
MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DECLARATION, _SSE41)
MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DECLARATION, _SSE3)
MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DECLARATION, _L23)
MELVORA_VARIANTS_SSE_L23(MELVORA_VARIANT_DECLARATION, _SSE41)
MELVORA_VARIANTS_SSE_L23(MELVORA_VARIANT_DECLARATION, _SSE3)
MELVORA_VARIANTS_SSE_L23(MELVORA_VARIANT_DECLARATION, _L23)
