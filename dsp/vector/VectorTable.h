#pragma once

// Single-precision array operations, gathered in one table of function pointers; the engine, the key
// detector and the processor call them only through it. tvrfInitDispatch publishes one immutable table per processor
// level; tvrfTable() returns the published one and is valid from static initialisation on.
//
// n is a float count, count a count of complex elements of a packed spectrum, N an FFT size.
// Operations return nothing and report nothing. Element-wise operations may run in place
// (dst == src); no other overlap is supported. Nothing allocates except allocFloats.
//
// Packed spectrum of N real samples in N floats: [0] DC, [1] Nyquist, then Re/Im of bins 1 .. N/2-1.
// Operations that treat it as complex take count = N/2, element 0 being the (DC, Nyquist) pair.

class CtvrfFFT_If;

struct tvrfVectorTable
{
    float* (*allocFloats)(int n);  // throws std::bad_alloc
    void (*freeFloats)(float** p); // releases *p unless null, then sets it to null
    void (*zero)(float* v, int n);
    void (*maxIndex)(const float* v, float* max, int* index, int n);
    void (*minIndex)(const float* v, float* min, int* index, int n);
    void (*mean)(const float* v, float* out, int n);
    void (*stdDev)(const float* v, float* out, int n); // n - 1 in the denominator
    void (*rms)(const float* v, float* out, int n);
    void (*maxEvery)(float* dst, const float* src, int n);
    void (*add)(float* dst, const float* src, int n);
    void (*addConst)(float* v, float c, int n);
    void (*sub)(float* dst, const float* src, int n); // dst - src
    void (*mul)(float* dst, const float* src, int n);
    void (*mulConst)(float* v, float c, int n);
    void (*div)(float* dst, const float* src, int n); // dst / src
    void (*addProduct)(float* dst, const float* a, const float* b, int n);
    void (*abs)(float* v, int n);
    void (*exp)(float* v, int n);
    void (*sqrt)(float* v, int n);
    void (*lnFloor)(float* v, float level, float value, int n); // ln(v < level ? value : v)
    void (*dotProduct)(const float* a, const float* b, float* out, int n);
    void (*thresholdBelow)(float* v, float level, float value, int n);
    void (*thresholdAbove)(float* v, float level, float value, int n);
    void (*packSpectrum)(float* packed, const float* re, const float* im, int N);
    void (*unpackSpectrum)(float* re, float* im, const float* packed, int N);
    void (*complexAdd)(float* dst, const float* src, int count);
    void (*mulPacked)(float* a, const float* b, int count);
    void (*nop)();
    // packed is not const: a level may park a value in packed[1] during the call and restore it.
    void (*phase)(float* out, float* packed, int count);
    void (*mulAddPacked)(float* acc, const float* a, const float* b, int count);
    void (*magnitude)(float* out, float* packed, int count); // out may equal packed
    void (*conjugate)(float* packed, int N);
    void (*wrapPhase)(float* dst, const float* src, int n); // into (-pi, pi]
    void (*sinCos)(float* sinOut, float* cosOut, const float* src, int n);
    int (*realIndex)(int i);
    int (*imagIndex)(int i);
    // The level's FFT pair: an object must go back to the destroy of the level that created it.
    int (*createFft)(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);
    int (*destroyFft)(CtvrfFFT_If*& fft);
};

// The portable implementations: the contract that every processor level computes.
extern const tvrfVectorTable tvrfPortableVectorTable;

// The table of the current processor level. Lock-free; safe on the audio thread.
const tvrfVectorTable& tvrfTable() noexcept;
