#pragma once

// The inner routines of the real FFT builds' large orders, each build's own, exported so that
// tests can run them on their own; the transforms reach them only from inside their build. None
// checks its arguments except byteCopy.
//
// fftBlockForward / fftBlockInverse: the unnormalised DFT of n (>= 64; AVX >= 4096) complex values
//   in place; the block holds them in bit-reversed order, interleaved, and receives the spectrum in
//   natural order: interleaved for output mode 1, in split groups of the build's lanes (their real
//   parts, then their imaginary parts) for any other. twiddles: the direct core's table for log2 n;
//   work: 8n bytes aligned to 32, used when the block is not aligned to the lanes.
// fftBitReverseTile: the 12-bit reversal of a tile's 4096 complex values, in place, by the tile
//   table that follows the blocked permutation's table.
// fftGatherTile / fftScatterTile: columns values (a multiple of 16) of count rows, stride values
//   apart, to and from a dense buffer aligned to 32 bytes; interleave 1 turns split groups back into
//   interleaved values on the way out, 0 copies them as they stand.
// byteCopy: a copy of bytes between blocks that do not overlap; -8 (a null pointer) or -6 (a count
//   below 1) before anything is copied, else 0.
// fftBitReversePermutation: the permutation that starts a large-order transform of 2^m complex
//   values, src to dst (one buffer, or two that do not overlap), by the record's bit-reversal table
//   for m, the tiles in work (64 KiB aligned to 32) when the table is the blocked one.
// The SSE builds also have the plain bit-reversal permutation of n = 2^m complex values (m >= 4)
// by the direct core's table, in place or into another buffer, and their byte copy kernel, which
// returns the destination and copies nothing for a count below 1.

#include "dsp/primitives/vector/SetEntries.h"

#include <cstdint>

#define MELVORA_REAL_FFT_KERNELS(X, ...)                                                                               \
    X(blockForward, fftBlockForward, void,                                                                             \
      (float* block, std::uint64_t n, const float* twiddles, float* work, int outputMode),                             \
      blockKernel<-1>(block, n, twiddles, work, outputMode), __VA_ARGS__)                                              \
    X(blockInverse, fftBlockInverse, void,                                                                             \
      (float* block, std::uint64_t n, const float* twiddles, float* work, int outputMode),                             \
      blockKernel<1>(block, n, twiddles, work, outputMode), __VA_ARGS__)                                               \
    X(bitReverseTile, fftBitReverseTile, void, (float* tile, int count, const std::int32_t* tileTable),                \
      fftBitReverseTile(tile, count, tileTable), __VA_ARGS__)                                                          \
    X(gatherTile, fftGatherTile, void, (const float* rows, float* buffer, int stride, int count, int columns),         \
      fftGatherTile(rows, buffer, stride, count, columns), __VA_ARGS__)                                                \
    X(scatterTile, fftScatterTile, void,                                                                               \
      (float* rows, const float* buffer, int stride, int count, int columns, int interleave),                          \
      fftScatterTile(rows, buffer, stride, count, columns, interleave), __VA_ARGS__)                                   \
    X(byteCopy, byteCopy, int, (const void* source, void* destination, int bytes),                                     \
      byteCopy(source, destination, bytes), __VA_ARGS__)                                                               \
    X(bitReversePermutation, fftBitReversePermutation, void,                                                           \
      (const float* src, float* dst, int m, const std::int32_t* bitReverse, float* work),                              \
      bitReversePermutation(src, dst, m, bitReverse, work), __VA_ARGS__)

#define MELVORA_REAL_FFT_SSE_KERNELS(X, ...)                                                                           \
    X(bitReverseInPlace, fftBitReverseInPlace, void, (float* data, std::uint64_t n, const std::int32_t* bitReverse),   \
      fftBitReverseInPlace(data, n, bitReverse), __VA_ARGS__)                                                          \
    X(bitReverseCopy, fftBitReverseCopy, void,                                                                         \
      (const float* src, float* dst, std::uint64_t n, const std::int32_t* bitReverse),                                 \
      fftBitReverseCopy(src, dst, n, bitReverse), __VA_ARGS__)                                                         \
    X(copyBytes, copyBytes, void*, (const void* source, void* destination, int bytes),                                 \
      copyBytesEntry(source, destination, bytes), __VA_ARGS__)

struct RealFftKernels
{
    const char* name;
    int lanes; // complex values in a split group
    MELVORA_REAL_FFT_KERNELS(MELVORA_ENTRY_FIELD)
};

struct RealFftSseKernels
{
    const char* name;
    MELVORA_REAL_FFT_SSE_KERNELS(MELVORA_ENTRY_FIELD)
};

#define MELVORA_DECLARE_REAL_FFT_KERNELS(suffix, kernels)                                                              \
    MELVORA_REAL_FFT_KERNELS(MELVORA_ENTRY_DECLARATION, suffix)                                                        \
    extern const RealFftKernels kernels;

#define MELVORA_DECLARE_REAL_FFT_SSE_KERNELS(suffix, kernels)                                                          \
    MELVORA_REAL_FFT_SSE_KERNELS(MELVORA_ENTRY_DECLARATION, suffix)                                                    \
    extern const RealFftSseKernels kernels;

// Defined in the build's translation unit after the namespace that holds the bodies.
#define MELVORA_DEFINE_REAL_FFT_KERNELS(suffix, setNamespace, kernels, setName)                                        \
    MELVORA_REAL_FFT_KERNELS(MELVORA_ENTRY_DEFINITION, suffix, setNamespace)                                           \
    const RealFftKernels kernels = {.name = setName,                                                                   \
                                    .lanes = static_cast<int>(setNamespace::V),                                        \
                                    MELVORA_REAL_FFT_KERNELS(MELVORA_ENTRY_ROW, suffix)};

#define MELVORA_DEFINE_REAL_FFT_SSE_KERNELS(suffix, setNamespace, kernels, setName)                                    \
    MELVORA_REAL_FFT_SSE_KERNELS(MELVORA_ENTRY_DEFINITION, suffix, setNamespace)                                       \
    const RealFftSseKernels kernels = {.name = setName, MELVORA_REAL_FFT_SSE_KERNELS(MELVORA_ENTRY_ROW, suffix)};

MELVORA_DECLARE_REAL_FFT_KERNELS(_AVX, realFftKernelsAvx)
MELVORA_DECLARE_REAL_FFT_KERNELS(_SSE41, realFftKernelsSse41)
MELVORA_DECLARE_REAL_FFT_KERNELS(_SSE3, realFftKernelsSse3)
MELVORA_DECLARE_REAL_FFT_SSE_KERNELS(_SSE41, realFftSseKernelsSse41)
MELVORA_DECLARE_REAL_FFT_SSE_KERNELS(_SSE3, realFftSseKernelsSse3)
