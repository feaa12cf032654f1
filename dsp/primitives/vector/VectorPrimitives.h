#pragma once

// Processor-specific single-precision vector primitives, in an AVX, an SSE4.1 and an SSE3 build.
// Call a build's entries only on a processor that offers its instruction set; which build runs is
// decided once, when the vector table is filled (dsp/vector/Dispatch.h), never per call.
//
// Any thread, on distinct arrays; nothing allocates, blocks or keeps state. No alignment is
// required, not even 4 bytes; alignment only selects faster loops. Counts are int.
// Status: 0 success; primStatus::nullPointer (-8) when a pointer is null, checked first; then
// primStatus::badSize (-6) when the count is below 1. Nothing is written on an error.
// Two-array entries update the destination in place; a source is the destination or does not
// overlap it.
//
// Warnings, with the whole result written: sinCos 19 when an argument was infinite. The AVX sinCos
// tests n before it looks at any pointer.
//
// Results are the same in every build and for every alignment (sinCos: for every alignment, not
// across builds, whose algorithms differ): the element-wise entries perform
// one single-precision operation per element (add product: a rounded product, then a rounded sum),
// and the magnitude and phase entries compute every lane alike in all builds (the AVX phase eight
// lanes at a time, the others four). Magnitude and phase use the
// processor's reciprocal estimates refined by one Newton step: about 22 bits, not bit-identical
// across processor makers.

#include "dsp/primitives/vector/SetEntries.h"

// What each entry computes, besides the status:
//   zero               n floats to +0.0
//   thresholdBelow     p[i] < level or NaN: value
//   thresholdAbove     p[i] > level: value
//   addConst           p[i] = c + p[i]; c == 0 touches nothing
//   mulConst           p[i] = c * p[i]; c == 1 touches nothing, c == 0 (or -0) writes +0.0 everywhere
//   add                dst[i] = src[i] + dst[i]
//   sub                dst[i] = dst[i] - src[i]
//   mul                dst[i] = src[i] * dst[i]
//   addProduct         dst[i] += a[i] * b[i]
//   abs                sign bit cleared, also of NaN and -0.0
//   magnitude          dst[k] = sqrt(re^2 + im^2) of n interleaved pairs; sums below the smallest
//                      normal float take the exact root, as does every value of a group of eight
//                      that holds one. dst may equal src.
//   phase              dst[k] = atan2(im, re) in [-pi, pi] of n pairs; im = -0 gives a negative
//                      angle, (0, 0) +0, a NaN component that NaN with its sign cleared. Clears
//                      MXCSR's invalid and underflow flags on return and leaves the rest of MXCSR as
//                      it was. dst may equal src.
//   mulPackedSpectrum  n floats of packed spectra: dst[0] *= src[0]; for even n dst[1] *= src[1] and
//                      complex pairs from float 2 on, for odd n complex pairs from float 1 on.
//   sinCos             sinOut[i], cosOut[i] = sine and cosine of src[i], within one ulp of the exact
//                      values for every finite argument, in any rounding and flushing mode (they are
//                      set to round to nearest for the call; the caller's come back, with any
//                      exception flag raised meanwhile). An infinite argument gives 0xFFC00000 in
//                      both, status 19 and MXCSR's invalid flag; NaN gives NaN. An output may be the
//                      source array itself, no other overlap. A block of eight holding |x| > 10000
//                      takes a slower path.
//   wrapPhase          not an entry: the vector table's phase wrap for the levels that run this
//                      set, the portable wrap's results to the bit. dst[i] = src[i] wrapped into
//                      (-pi, pi]; dst may equal src; nothing happens for null pointers or n below 1.
//   mean               sum / n: hint 1 sums in single-precision blocks carried into double, any
//                      other hint sums every element in double; the sum is rounded to float first
//   stdDev             sample deviation sqrt((n Q - S^2) / ((n - 1) n)) in double, S and Q the sums
//                      of d and d * d for d = x - x[0] (summed as the mean's hint says); 0 when
//                      rounding leaves no positive n Q - S^2; n below 2 gives badSize
//   dotProduct         sum of a[i] * b[i] in single precision
//   normL2             single-precision square root of the single-precision sum of squares
//   maxIndex, minIndex the extreme and the lowest index holding it, the value being that element's
//                      bits; a null index output gives the plain extreme (with its checks) and leaves
//                      the index alone. With NaN in the array: some element and its index.
//   max, min           the extreme alone, an element of the array
//   maxEvery           dst[i] = src[i] where src[i] > dst[i]; otherwise dst[i] stays (NaN on either
//                      side, equal values)
//   div                values[i] /= divisor[i] (divisor may be values). The reciprocal estimate with
//                      a correction, within 2 ulp; IEEE quotients where it cannot hold (divisors
//                      subnormal, from 1e36 on, infinite; infinite dividends; overflow). A zero
//                      divisor gives an infinity with the dividend's sign, or for a zero or NaN
//                      dividend 0x7FBFFFFF (AVX) or 0x7FC00000 (SSE), and status divisionByZero; a NaN
//                      divisor gives 0x7FC00000. The SSE builds divide every element of a group of
//                      eight exactly when one needs it (groups: the elements before the destination's
//                      16-byte boundary, then eights from it, then the rest), the AVX build that lane.
//   sqrt               within 3.5 ulp from the estimate with a Newton step; groups of four vectors
//                      that hold a zero, infinity, NaN, subnormal or negative value take the exact
//                      root, as do the elements before the 32-byte (AVX) or 16-byte boundary and after
//                      the last group. A negative input gives NaN 0xFFC00000 and status
//                      sqrtOfNegative. Exceptions are masked during the call; MXCSR comes back with
//                      the caller's control bits and its own invalid and divide-by-zero flags.
//   exp                within 2.1 ulp, in every rounding mode (it rounds to nearest for the call);
//                      x <= -87.3365021 gives +0.0, x above 87.0999985 +infinity, a NaN itself,
//                      quieted. The caller's MXCSR comes back as it was (inexact may be added).
//   ln                 within 3 ulp; +0.0 gives -infinity (status lnOfZero), -0.0 and every input
//                      with the sign bit set NaN 0xFFC00000 (status lnOfNegative), the status after
//                      the first such element; +infinity and NaN themselves, subnormal inputs their
//                      true logarithm.

// The entries of every set, one X each (see SetEntries.h); the calls name the bodies, which every
// set compiles from PrimitiveEntries.h and ScaleEntries.h. An entry for every set is its line here
// and its body there.
#define MELVORA_VECTOR_PRIMITIVES(X, ...)                                                                              \
    X(zero, vecZero, int, (float* p, int n), zeroEntry(p, n), __VA_ARGS__)                                             \
    X(thresholdBelow, vecThresholdBelow, int, (float* p, int n, float level, float value),                             \
      thresholdBelowEntry(p, n, level, value), __VA_ARGS__)                                                            \
    X(thresholdAbove, vecThresholdAbove, int, (float* p, int n, float level, float value),                             \
      thresholdAboveEntry(p, n, level, value), __VA_ARGS__)                                                            \
    X(addConst, vecAddConst, int, (float c, float* p, int n), addConstEntry(c, p, n), __VA_ARGS__)                     \
    X(mulConst, vecMulConst, int, (float c, float* p, int n), mulConstEntry(c, p, n), __VA_ARGS__)                     \
    X(add, vecAdd, int, (const float* src, float* dst, int n), twoArrayEntry<Add>(src, dst, n), __VA_ARGS__)           \
    X(sub, vecSub, int, (const float* src, float* dst, int n), twoArrayEntry<SubtractFrom>(src, dst, n), __VA_ARGS__)  \
    X(mul, vecMul, int, (const float* src, float* dst, int n), twoArrayEntry<Multiply>(src, dst, n), __VA_ARGS__)      \
    X(addProduct, vecAddProduct, int, (const float* a, const float* b, float* dst, int n),                             \
      addProductEntry(a, b, dst, n), __VA_ARGS__)                                                                      \
    X(abs, vecAbs, int, (float* p, int n), absEntry(p, n), __VA_ARGS__)                                                \
    X(magnitude, vecMagnitude, int, (const float* src, float* dst, int n),                                             \
      spectrumEntry<magnitudeKernel>(src, dst, n), __VA_ARGS__)                                                        \
    X(phase, vecPhase, int, (const float* src, float* dst, int n), spectrumEntry<phaseKernel>(src, dst, n),            \
      __VA_ARGS__)                                                                                                     \
    X(mulPackedSpectrum, vecMulPackedSpectrum, int, (const float* src, float* dst, int n),                             \
      spectrumEntry<mulPackedSpectrumKernel>(src, dst, n), __VA_ARGS__)                                                \
    X(wrapPhase, tvrfWrapPhase, void, (float* dst, const float* src, int n), wrapPhaseLevel(dst, src, n), __VA_ARGS__) \
    X(mean, vecMean, int, (const float* src, int n, float* out, int hint), meanEntry(src, n, out, hint), __VA_ARGS__)  \
    X(stdDev, vecStdDev, int, (const float* src, int n, float* out, int hint), stdDevEntry(src, n, out, hint),         \
      __VA_ARGS__)                                                                                                     \
    X(dotProduct, vecDotProduct, int, (const float* a, const float* b, int n, float* out),                             \
      dotProductEntry(a, b, n, out), __VA_ARGS__)                                                                      \
    X(normL2, vecNormL2, int, (const float* src, int n, float* out), normL2Entry(src, n, out), __VA_ARGS__)            \
    X(maxIndex, vecMaxIndex, int, (const float* src, int n, float* value, int* index),                                 \
      maxIndexEntry(src, n, value, index), __VA_ARGS__)                                                                \
    X(minIndex, vecMinIndex, int, (const float* src, int n, float* value, int* index),                                 \
      minIndexEntry(src, n, value, index), __VA_ARGS__)                                                                \
    X(max, vecMax, int, (const float* src, int n, float* value), maxEntry(src, n, value), __VA_ARGS__)                 \
    X(min, vecMin, int, (const float* src, int n, float* value), minEntry(src, n, value), __VA_ARGS__)                 \
    X(maxEvery, vecMaxEvery, int, (const float* src, float* dst, int n), maxEveryEntry(src, dst, n), __VA_ARGS__)      \
    X(div, vecDiv, int, (const float* divisor, float* values, int n), vecDiv3(divisor, values, values, n),             \
      __VA_ARGS__)                                                                                                     \
    X(sqrt, vecSqrt, int, (float* p, int n), sqrtEntry(p, n), __VA_ARGS__)                                             \
    X(exp, vecExp, int, (float* p, int n), expEntry(p, n), __VA_ARGS__)                                                \
    X(ln, vecLn, int, (float* p, int n), lnEntry(p, n), __VA_ARGS__)                                                   \
    X(sinCos, vecSinCos, int, (const float* src, float* sinOut, float* cosOut, int n),                                 \
      sinCosEntry(src, sinOut, cosOut, n), __VA_ARGS__)

// The entries of one set, for the vector table's fillers, the complex dispatch and tests.
struct PrimitiveBuild
{
    const char* name;
    MELVORA_VECTOR_PRIMITIVES(MELVORA_ENTRY_FIELD)
};

// A set's entries (vecZero_AVX ...) and its build table, declared.
#define MELVORA_DECLARE_VECTOR_PRIMITIVES(suffix, build)                                                               \
    MELVORA_VECTOR_PRIMITIVES(MELVORA_ENTRY_DECLARATION, suffix)                                                       \
    extern const PrimitiveBuild build;

// The same, defined in the set's translation unit after the namespace whose anonymous namespace
// holds the bodies.
#define MELVORA_DEFINE_VECTOR_PRIMITIVES(suffix, setNamespace, build, setName)                                         \
    MELVORA_VECTOR_PRIMITIVES(MELVORA_ENTRY_DEFINITION, suffix, setNamespace)                                          \
    const PrimitiveBuild build = {.name = setName, MELVORA_VECTOR_PRIMITIVES(MELVORA_ENTRY_ROW, suffix)};

MELVORA_DECLARE_VECTOR_PRIMITIVES(_AVX, primitivesAvx)
MELVORA_DECLARE_VECTOR_PRIMITIVES(_SSE41, primitivesSse41)
// The SSE3 set carries its own add, subtract, multiply, add-constant and add-product entries: code
// compiled for SSE4.1 may hold SSE4.1 instructions that the compiler chose, so the SSE3 level must
// not borrow the SSE4.1 ones.
MELVORA_DECLARE_VECTOR_PRIMITIVES(_SSE3, primitivesSse3)

// Not an entry: the vector table's packed-spectrum multiply-add for levels 3 to 6, built for SSE2
// alone. acc += a * b over count complex elements, element 0 being two reals (DC, Nyquist): the
// portable slot's results to the bit (a NaN for a NaN). Any alignment; nothing beyond count elements is read or
// written; nothing happens for a count below 1.
void tvrfMulAddPacked_SSE2(float* acc, const float* a, const float* b, int count);

// Not entries of a set: the magnitude and phase for the complex dispatch below the SSE3 level, built
// for SSE2 alone, with the other builds' checks and bits.
int vecMagnitude_SSE2(const float* src, float* dst, int n);
int vecPhase_SSE2(const float* src, float* dst, int n);

// Not an entry of a set: the constant multiply of the real FFT's build for levels 2 and 3, built for
// SSE2 alone, with the other builds' checks and bits.
int vecMulConst_SSE2(float c, float* p, int n);

// Entries of the AVX set alone, written out in its translation unit.

// Byte copies of the AVX build, for the real FFT's AVX build, which copies below 32768 bytes with
// copyBytes_AVX and from 32768 bytes on with moveBytes (string moves). Source and destination must
// not overlap; no alignment is required; a count below 1 copies nothing. Both are correct at any
// count, and moveBytes leaves the direction flag as it found it.
void copyBytes_AVX(const void* source, void* destination, int bytes);
void moveBytes(const void* source, void* destination, int bytes);

// Entry 5 of the complex dispatch's add and subtract (dsp/vector/ComplexDispatch.h), AVX build:
// dst = a + b and dst = b - a over 2 * count floats, exact; the destination is brought to 32-byte
// alignment first. count below 1, or too large for 2 * count floats, gives badSize.
int complexAddEntry_AVX(const float* a, const float* b, float* dst, int count);
int complexSubEntry_AVX(const float* a, const float* b, float* dst, int count);
