#pragma once

#include "dsp/vector/Dispatch.h"

// The four complex operations of the engine's complex vectors. Each jumps through a fixed table of
// six entries selected by the published complexDispatchIndex (dsp/vector/Dispatch.h): 5, the AVX
// builds, while the AVX level is published, 2, the SSE3 builds, at the SSE3 and SSE4.2 levels, else
// 0, the SSE2 builds, so that a processor without SSE3 runs none of its instructions. Every entry
// gives the same bits on a processor: exact element-wise add and subtract, and the magnitude and
// phase kernels (dsp/primitives/vector/VectorPrimitives.h, about 22 bits), whose AVX build of the
// phase computes eight lanes at a time with the same bits in each.
//
// Any thread, on distinct arrays; nothing allocates; no state. Complex arrays are interleaved
// (re, im) float pairs and count is a number of complex values; n is a number of floats.
// Statuses: 0 success, primStatus::nullPointer (-8), primStatus::badSize (-6); nothing is written on
// an error. In place: dst may equal a or b (add, subtract) or src (magnitude, phase); no other overlap.

// The entry that runs while a level is published, for tvrfInitDispatch's record.
constexpr int complexDispatchIndexAt(int level)
{
    return level == cpuLevelAvx ? 5 : level >= cpuLevelSse3 ? 2 : 0;
}

// dst = a + b over 2 * count floats.
int dispatchComplexAdd(const float* a, const float* b, float* dst, int count);
// dst = b - a over 2 * count floats: the second operand minus the first.
int dispatchComplexSub(const float* a, const float* b, float* dst, int count);
// dst[k] = |src[k]|, count floats.
int dispatchComplexMagnitude(const float* src, float* dst, int count);
// dst[k] = arg src[k] in [-pi, pi], count floats; clears MXCSR's invalid and underflow flags.
int dispatchComplexPhase(const float* src, float* dst, int count);

// The add and subtract entries check the count first: below 1, or too large for 2 * count floats
// to be an int, gives badSize whatever the pointers.
int complexAddEntry(const float* a, const float* b, float* dst, int count);
int complexSubEntry(const float* a, const float* b, float* dst, int count);

// dst[i] = a[i] + b[i] and dst[i] = b[i] - a[i], exact in single precision, over n floats. Null
// pointers are checked before n. Sources need no alignment; dst gains speed from 16-byte alignment.
int vecAddInto(const float* a, const float* b, float* dst, int n);
int vecSubInto(const float* a, const float* b, float* dst, int n);
