#pragma once

// Magnitude and phase of interleaved complex values, SSE3 build: run only on processors with SSE3.
//
// Any thread, on distinct arrays; nothing allocates; no state. src holds count (re, im) float
// pairs and dst receives count floats. dst may equal src (in place); no other overlap.
// Returns 0, primStatus::nullPointer when src or dst is null, else primStatus::badSize when count
// is below 1; nothing is written on an error.
//
// Divisions and square roots use the processor's reciprocal estimates refined by one Newton step:
// about 22 bits, not bit-identical across processor makers.

// dst[k] = sqrt(re * re + im * im), the sum formed in single precision. Sums below the smallest
// normal float take the exact square root, as does every value of a group of eight that holds one.
int vecMagnitude_SSE3(const float* src, float* dst, int count);

// dst[k] = atan2(im, re) in [-pi, pi]; im = -0 gives a negative angle, (0, 0) gives +0 and a NaN
// component gives a NaN with its sign cleared. Clears MXCSR's invalid-operation and underflow flags
// on return; the rest of MXCSR is left as it was.
int vecPhase_SSE3(const float* src, float* dst, int count);
