#pragma once

// What the three real FFT builds share: code without processor-specific instructions, compiled once.

#include "dsp/primitives/fft/RealFftPrimitives.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t fftBlockAlignment = 32;

template <typename T>
T* fftAlignUp(T* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<T*>((at + fftBlockAlignment - 1) & ~std::uintptr_t{fftBlockAlignment - 1});
}

// S[j] = sin(2 pi j/1024) for j = 0 .. 256, each the float nearest to the double result: the sine
// table of every record of order 10 or less. Built once, on first use (thread-safe).
const float* fftSineTable1024();

// The pass-1 table of the direct core for complex order m >= 2 (M = 2^m): B[0] = 0,
// B[i] = 2 rev(i) for i = 1 .. M/4 - 1 with rev reversing the m - 2 low bits, B[M/4] = 0.
// Returns the first 32-byte boundary behind it; m < 2 writes nothing and returns destination.
void* fftBuildBitReverse(int m, void* destination);

// The transforms' private work buffer when the caller passes none: 32-byte aligned, null for
// bytes <= 0 or when allocation fails.
void* fftWorkAlloc(int bytes);
void fftWorkFree(void* block);

// The orders a build computes, the last of its direct core, the largest that runs a complex kernel
// (not the direct core) and the first whose spectrum tables take the two-level form.
struct FftBuildOrders
{
    int first;
    int last;
    int lastCore;
    int complexLimit;
    int twoLevel;
};

// Bytes of the complex transform's tables behind the record and of its work buffer, before slack.
struct FftTableBytes
{
    std::int64_t tables;
    std::int64_t work;
};

// Fine entries of the two-level spectrum tables: bins 1 .. 1024 of every run of 1024 bins.
inline constexpr int fftFineEntries = 1024;

// The size query of a build: the argument checks of every build in their order, then the three
// sizes for the layout of the order's path (small kernels or direct core).
// The large orders' table and work bytes come from the build's split (large; else unused).
int fftRealSizes(const FftBuildOrders& orders, const FftTableBytes& large, int order, int mode, int* recordBytes,
                 int* initBytes, int* workBytes);

// The tile table of a tile of 2^bits values, b = bits - 2, in 2^b + 1 entries: the pairs
// (4k, 4 rev(b, k)) for k = 1 .. 2^b - 1 with k < rev(b, k) in increasing k, a 0, the
// self-reversed k >= 1 as 4k in decreasing k up to position 2^b - 1, and a 0. Returns the first
// 32-byte boundary behind it.
void* fftBuildSwapPairs(int bits, void* destination);

// The blocked permutation's table for complex order m >= 19: P[j] = 64 rev(m - 12, j) for j = 0 ..
// 2^(m-12) - 1, then the tile table of 12-bit tiles.
void* fftBuildBitReverse2Level(int m, void* destination);

bool fftValidScaling(int mode);

// The rule by which a build chooses the radices of its direct core's passes.
enum class PlanRule
{
    avx,   // after pass 1 one radix-4 pass; <= 2048 values: radix 8 while more than 4 bits remain;
           // larger: one radix-8 pass for an odd order, radix 4 after it
    sse41, // radix 4 until the bits left divide by 3, radix 8 from there on
    sse3,  // radix 8 first for 2^7, 2^10, 2^11, 2^13, 2^14 values, else radix 4; then as avx up to 2048
};
