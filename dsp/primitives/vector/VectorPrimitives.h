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
// Results are the same in every build and for every alignment: the element-wise entries perform
// one single-precision operation per element (add product: a rounded product, then a rounded sum),
// and the magnitude and phase entries compute every lane alike in all builds (the AVX phase eight
// lanes at a time, the others four). Magnitude and phase use the
// processor's reciprocal estimates refined by one Newton step: about 22 bits, not bit-identical
// across processor makers.

// The entries of one build, for the vector table's fillers and for tests.
struct PrimitiveBuild
{
    const char* name;
    int (*zero)(float* p, int n); // n floats to +0.0
    int (*thresholdBelow)(float* p, int n, float level, float value); // p[i] < level or NaN: value
    int (*thresholdAbove)(float* p, int n, float level, float value); // p[i] > level: value
    int (*addConst)(float c, float* p, int n); // p[i] = c + p[i]; c == 0 touches nothing
    // p[i] = c * p[i]; c == 1 touches nothing, c == 0 (or -0) writes +0.0 everywhere
    int (*mulConst)(float c, float* p, int n);
    int (*add)(const float* src, float* dst, int n); // dst[i] = src[i] + dst[i]
    int (*sub)(const float* src, float* dst, int n); // dst[i] = dst[i] - src[i]
    int (*mul)(const float* src, float* dst, int n); // dst[i] = src[i] * dst[i]
    int (*addProduct)(const float* a, const float* b, float* dst, int n); // dst[i] += a[i] * b[i]
    int (*abs)(float* p, int n); // sign bit cleared, also of NaN and -0.0
    // dst[k] = sqrt(re^2 + im^2) of n interleaved pairs; sums below the smallest normal float take the
    // exact root, as does every value of a group of eight that holds one. dst may equal src.
    int (*magnitude)(const float* src, float* dst, int n);
    // dst[k] = atan2(im, re) in [-pi, pi] of n pairs; im = -0 gives a negative angle, (0, 0) +0, a NaN
    // component that NaN with its sign cleared. Clears MXCSR's invalid and underflow flags on return
    // and leaves the rest of MXCSR as it was. dst may equal src.
    int (*phase)(const float* src, float* dst, int n);
    // n floats of packed spectra: dst[0] *= src[0]; for even n dst[1] *= src[1] and complex pairs from
    // float 2 on, for odd n complex pairs from float 1 on.
    int (*mulPackedSpectrum)(const float* src, float* dst, int n);
    // Not an entry: the vector table's phase wrap for the levels that run this build, the portable
    // wrap's results to the bit. dst[i] = src[i] wrapped into (-pi, pi]; dst may equal src; nothing
    // happens for null pointers or n below 1.
    void (*wrapPhase)(float* dst, const float* src, int n);
};

extern const PrimitiveBuild primitivesAvx;
extern const PrimitiveBuild primitivesSse41;
extern const PrimitiveBuild primitivesSse3;

int vecZero_AVX(float* p, int n);
int vecThresholdBelow_AVX(float* p, int n, float level, float value);
int vecThresholdAbove_AVX(float* p, int n, float level, float value);
int vecAddConst_AVX(float c, float* p, int n);
int vecMulConst_AVX(float c, float* p, int n);
int vecAdd_AVX(const float* src, float* dst, int n);
int vecSub_AVX(const float* src, float* dst, int n);
int vecMul_AVX(const float* src, float* dst, int n);
int vecAddProduct_AVX(const float* a, const float* b, float* dst, int n);
int vecAbs_AVX(float* p, int n);
int vecMagnitude_AVX(const float* src, float* dst, int n);
int vecPhase_AVX(const float* src, float* dst, int n);
int vecMulPackedSpectrum_AVX(const float* src, float* dst, int n);
void tvrfWrapPhase_AVX(float* dst, const float* src, int n);

// Not an entry: the vector table's packed-spectrum multiply-add for levels 3 to 6, built for SSE2
// alone. acc += a * b over count complex elements, element 0 being two reals (DC, Nyquist): the
// portable slot's results to the bit (a NaN for a NaN). Any alignment; nothing beyond count elements is read or
// written; nothing happens for a count below 1.
void tvrfMulAddPacked_SSE2(float* acc, const float* a, const float* b, int count);

// Byte copies of the AVX build, for the real FFT's AVX build, which copies below 32768 bytes with
// copyBytes_AVX and from 32768 bytes on with moveBytes (string moves). Source and destination must
// not overlap; no alignment is required; a count below 1 copies nothing. Both are correct at any
// count, and moveBytes leaves the direction flag as it found it.
void copyBytes_AVX(const void* source, void* destination, int bytes);
void moveBytes(const void* source, void* destination, int bytes);

int vecZero_SSE41(float* p, int n);
int vecThresholdBelow_SSE41(float* p, int n, float level, float value);
int vecThresholdAbove_SSE41(float* p, int n, float level, float value);
int vecAddConst_SSE41(float c, float* p, int n);
int vecMulConst_SSE41(float c, float* p, int n);
int vecAdd_SSE41(const float* src, float* dst, int n);
int vecSub_SSE41(const float* src, float* dst, int n);
int vecMul_SSE41(const float* src, float* dst, int n);
int vecAddProduct_SSE41(const float* a, const float* b, float* dst, int n);
int vecAbs_SSE41(float* p, int n);
int vecMagnitude_SSE41(const float* src, float* dst, int n);
int vecPhase_SSE41(const float* src, float* dst, int n);
int vecMulPackedSpectrum_SSE41(const float* src, float* dst, int n);
void tvrfWrapPhase_SSE41(float* dst, const float* src, int n);

// The SSE3 build carries its own add, subtract, multiply, add-constant and add-product entries:
// code compiled for SSE4.1 may hold SSE4.1 instructions that the compiler chose, so the SSE3 level
// must not borrow the SSE4.1 ones.
int vecZero_SSE3(float* p, int n);
int vecThresholdBelow_SSE3(float* p, int n, float level, float value);
int vecThresholdAbove_SSE3(float* p, int n, float level, float value);
int vecAddConst_SSE3(float c, float* p, int n);
int vecMulConst_SSE3(float c, float* p, int n);
int vecAdd_SSE3(const float* src, float* dst, int n);
int vecSub_SSE3(const float* src, float* dst, int n);
int vecMul_SSE3(const float* src, float* dst, int n);
int vecAddProduct_SSE3(const float* a, const float* b, float* dst, int n);
int vecAbs_SSE3(float* p, int n);
int vecMagnitude_SSE3(const float* src, float* dst, int n);
int vecPhase_SSE3(const float* src, float* dst, int n);
int vecMulPackedSpectrum_SSE3(const float* src, float* dst, int n);
void tvrfWrapPhase_SSE3(float* dst, const float* src, int n);

// Entry 5 of the complex dispatch's add and subtract (dsp/vector/ComplexDispatch.h), AVX build:
// dst = a + b and dst = b - a over 2 * count floats, exact; the destination is brought to 32-byte
// alignment first. count below 1, or too large for 2 * count floats, gives badSize.
int complexAddEntry_AVX(const float* a, const float* b, float* dst, int count);
int complexSubEntry_AVX(const float* a, const float* b, float* dst, int count);
