#pragma once

// The small-kernel tables of the real FFT builds, through which their entry points reach the
// fixed-size kernels of the small orders. Each half (forward, then inverse) holds: real kernels of
// 2^k points for k = 0 .. 5 (rows 0 .. 5), the same scaled (6 .. 11), complex kernels of 2^c points
// (AVX c = 0 .. 6 at 12 .. 18, SSE c = 0 .. 5 at 12 .. 17), the same scaled (AVX 19 .. 25, SSE
// 18 .. 23). A real kernel maps N samples to the packed spectrum or back, a complex kernel M
// interleaved values to their DFT in natural order (e^-, forward; e^+, inverse); none normalises.
// Source and destination may be one array and need no alignment. Unscaled rows ignore the scale.

#include "dsp/primitives/fft/RealFftSmallMembers.h"

#include <array>

using FftSmallKernel = void (*)(const float* src, float* dst, float scale);

extern const std::array<FftSmallKernel, 52> fftSmallKernels_AVX;
extern const std::array<FftSmallKernel, 48> fftSmallKernels_SSE41;
extern const std::array<FftSmallKernel, 48> fftSmallKernels_SSE3;

// Every build's members under their names (RealFftSmallMembers.h): the AVX ones compiled with
// -mavx, the SSE4.1 and SSE3 ones, and the 1-point copies that every table holds, for SSE2 alone.
MELVORA_SMALL_KERNELS_AVX(MELVORA_SMALL_DECLARATION, MELVORA_SMALL_NONE)
MELVORA_SMALL_KERNELS_SSE41(MELVORA_SMALL_DECLARATION, MELVORA_SMALL_NONE)
MELVORA_SMALL_KERNELS_SSE3(MELVORA_SMALL_DECLARATION, MELVORA_SMALL_NONE)
