#pragma once

// The small-kernel tables of the real FFT builds, through which their entry points reach the
// fixed-size kernels of the small orders. Each half (forward, then inverse) holds: real kernels of
// 2^k points for k = 0 .. 5 (rows 0 .. 5), the same scaled (6 .. 11), complex kernels of 2^c points
// (AVX c = 0 .. 6 at 12 .. 18, SSE c = 0 .. 5 at 12 .. 17), the same scaled (AVX 19 .. 25, SSE
// 18 .. 23). A real kernel maps N samples to the packed spectrum or back, a complex kernel M
// interleaved values to their DFT in natural order (e^-, forward; e^+, inverse); none normalises.
// Source and destination may be one array and need no alignment. Unscaled rows ignore the scale.

#include <array>

using FftSmallKernel = void (*)(const float* src, float* dst, float scale);

extern const std::array<FftSmallKernel, 52> fftSmallKernels_AVX;
extern const std::array<FftSmallKernel, 48> fftSmallKernels_SSE41;
extern const std::array<FftSmallKernel, 48> fftSmallKernels_SSE3;

// Which of a build's table rows hold the members compiled for SSE2 alone (RealFftSmallShared.cpp);
// the unscaled 1-point copies are shared by every table.
enum class SmallMembers
{
    ownBeyondOnePoint, // AVX: its own kernels in every other row
    sharedLowest,      // SSE3: the shared real 1-, 2-, 4-point and complex 1-, 2-point rows, its own kernels above
    allShared,         // SSE4.1: the shared members in every row
};

// The members compiled for SSE2 alone: the unscaled 1-point copies, which every table holds, and
// the SSE4.1 table's other kernels, whose real 1-, 2- and 4-point and complex 1- and 2-point ones
// the SSE3 table holds as well.
void fftSmallReal1(const float* src, float* dst, float scale);
void fftSmallComplex1(const float* src, float* dst, float scale);
void fftSmallRealScaled1_SSE41(const float* src, float* dst, float scale);
void fftSmallReal2_SSE41(const float* src, float* dst, float scale);
void fftSmallRealScaled2_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForward4_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForwardScaled4_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverse4_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverseScaled4_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexScaled1_SSE41(const float* src, float* dst, float scale);
void fftSmallComplex2_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexScaled2_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForward8_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForward16_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForward32_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForwardScaled8_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForwardScaled16_SSE41(const float* src, float* dst, float scale);
void fftSmallRealForwardScaled32_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverse8_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverse16_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverse32_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverseScaled8_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverseScaled16_SSE41(const float* src, float* dst, float scale);
void fftSmallRealInverseScaled32_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForward4_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForward8_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForward16_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForward32_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForwardScaled4_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForwardScaled8_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForwardScaled16_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexForwardScaled32_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverse4_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverse8_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverse16_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverse32_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverseScaled4_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverseScaled8_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverseScaled16_SSE41(const float* src, float* dst, float scale);
void fftSmallComplexInverseScaled32_SSE41(const float* src, float* dst, float scale);
