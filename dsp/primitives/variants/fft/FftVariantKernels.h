#pragma once

// The FFT variant kernels: complex FFT cores on split arrays and on columns, a last radix-8 pass,
// and bit-reversal permutations. Every list names, per kernel, X(name, result, parameters, call,
// builds): the exported name before its build suffix, the signature, the body's call in the
// build's namespace, and the one place that says which builds hold the kernel (a set of
// VariantBuilds.h). Leaves: they check no
// argument, return nothing, allocate nothing, keep no state and read no global table; any thread
// may run them at once on distinct outputs. Only a processor with the build's instruction set may
// call a build's kernel. The tables come from the caller (FftVariantTables.h) for the kernel's size
// and its own pass plan.
//
// Transforms are unscaled: forward with e^(-2 pi i jk/n), inverse with e^(+2 pi i jk/n). SplitComplex4
// is complex data in 32-byte blocks of four real parts then four imaginary parts. Every _AVX kernel
// clears the upper halves of the 256-bit registers before it returns.

#include "dsp/primitives/variants/VariantBuilds.h"

#include <cstdint>

// Bit reversal of n = 2^m elements of 4, 8 or 16 bytes: out[rev_m(k)] = in[k]. In place (data, n,
// table) or out of place (src, dst, n, table; buffers apart). Swap kernels take the swap-pair table
// of order m (n >= 1; copies below n = 8 read none), block kernels the block-reversal table (n >= 8;
// n = 8 reads none). Any element alignment.
#define MELVORA_FFT_VARIANTS_BIT_REVERSAL(X)                                                                           \
    X(fftBitReverseSwapKernel_W32, void, (void* data, std::int64_t n, const std::int32_t* table),                      \
      swapPairsInPlace<4>(data, n, table), AVX_SSE41_SSE3)                                                             \
    X(fftBitReverseSwapKernel_W32_B, void, (void* data, std::int64_t n, const std::int32_t* table),                    \
      swapPairsInPlace<4>(data, n, table), AVX_SSE41_SSE3)                                                             \
    X(fftBitReverseSwapKernel_W64, void, (void* data, std::int64_t n, const std::int32_t* table),                      \
      swapPairsInPlace<8>(data, n, table), AVX_SSE41_SSE3)                                                             \
    X(fftBitReverseSwapKernel_W64_A16, void, (void* data, std::int64_t n, const std::int32_t* table),                  \
      swapPairsInPlace<8>(data, n, table), AVX_SSE41_SSE3)                                                             \
    X(fftBitReverseSwapKernel_W128, void, (void* data, std::int64_t n, const std::int32_t* table),                     \
      swapPairsInPlace<16>(data, n, table), AVX_SSE41_SSE3)                                                            \
    X(fftBitReverseSwapCopyKernel_W32, void, (const void* src, void* dst, std::int64_t n, const std::int32_t* table),  \
      swapPairsCopy<4>(src, dst, n, table), AVX_SSE41_SSE3)                                                            \
    X(fftBitReverseSwapCopyKernel_W64, void, (const void* src, void* dst, std::int64_t n, const std::int32_t* table),  \
      swapPairsCopy<8>(src, dst, n, table), AVX_SSE41_SSE3)                                                            \
    X(fftBitReverseBlockKernel_W32, void, (void* data, std::int64_t n, const std::int32_t* table),                     \
      blocksInPlace<4>(data, n, table), AVX_SSE41_SSE3)                                                                \
    X(fftBitReverseBlockKernel_W64, void, (void* data, std::int64_t n, const std::int32_t* table),                     \
      blocksInPlace<8>(data, n, table), AVX_SSE41_SSE3)                                                                \
    X(fftBitReverseBlockKernel_W128, void, (void* data, std::int64_t n, const std::int32_t* table),                    \
      blocksInPlace<16>(data, n, table), AVX_SSE41_SSE3)                                                               \
    X(fftBitReverseBlockCopyKernel_W32, void, (const void* src, void* dst, std::int64_t n, const std::int32_t* table), \
      blocksCopy<4>(src, dst, n, table), AVX_SSE41_SSE3)                                                               \
    X(fftBitReverseBlockCopyKernel_W64, void, (const void* src, void* dst, std::int64_t n, const std::int32_t* table), \
      blocksCopy<8>(src, dst, n, table), AVX_SSE41_SSE3)                                                               \
    X(fftBitReverseBlockCopyKernel_W128, void,                                                                         \
      (const void* src, void* dst, std::int64_t n, const std::int32_t* table), blocksCopy<16>(src, dst, n, table),     \
      AVX_SSE41_SSE3)

// Split blocks: for each of `rows` rows (stride floats apart) and each eight columns of `cols`
// (rounded up), 64 bytes of packed: a[c .. c+3], b[c .. c+3], a[c+4 .. c+7], b[c+4 .. c+7]. Counts of
// 0 or less act as one row and one block. packed is 16-byte aligned.
#define MELVORA_FFT_VARIANTS_SPLIT_BLOCKS(X)                                                                           \
    X(fftGatherSplitBlocksKernel_F32, void,                                                                            \
      (const float* a, const float* b, float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols),      \
      gatherSplitBlocks(a, b, packed, stride, rows, cols), SSE41_SSE3)                                                 \
    X(fftScatterSplitBlocksKernel_F32, void,                                                                           \
      (float* a, float* b, const float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols),            \
      scatterSplitBlocks(a, b, packed, stride, rows, cols), SSE41_SSE3)

// Complex FFT of split arrays (srcRe, srcIm) into (dstRe, dstIm), natural order in and out, any
// alignment; the destination may be the source, not part of it. n = 2^m: AVX 64 and up, SSE4.1 8 to
// 2^19, SSE3 8 and up. twiddles: the build's plan's table (AVX eight-column form, 32-byte aligned;
// the others four-column, 16-byte aligned); reversal: the block-reversal table of order m; work:
// 8n bytes, aligned like the twiddles. The SSE builds read neither table nor work for n = 8.
#define MELVORA_FFT_VARIANTS_SPLIT(X)                                                                                  \
    X(fftFwdKernel_CF32_Split, void,                                                                                   \
      (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,      \
       const std::int32_t* reversal, float* work),                                                                     \
      splitTransform<-1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work), AVX_SSE41_SSE3)                     \
    X(fftInvKernel_CF32_Split, void,                                                                                   \
      (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,      \
       const std::int32_t* reversal, float* work),                                                                     \
      splitTransform<1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work), AVX_SSE41_SSE3)

// The same transforms in place on (re, im) that hold the samples in bit-reversed order (position f
// holds x[rev_m(f)]); afterwards position k holds X[k]. Results equal the natural-order kernels' of
// the same build. n: AVX 4096 and up, SSE4.1 64 to 2^19, SSE3 64 and up. Tables and work as above;
// (re, im) apart from both.
#define MELVORA_FFT_VARIANTS_BIT_REVERSED_IN_PLACE(X)                                                                  \
    X(fftBitRevInPlaceFwdKernel_CF32_Split, void,                                                                      \
      (float* re, float* im, std::int64_t n, const float* twiddles, float* work),                                      \
      bitReversedInPlace<-1>(re, im, n, twiddles, work), AVX_SSE41)                                                    \
    X(fftBitRevInPlaceInvKernel_CF32_Split, void,                                                                      \
      (float* re, float* im, std::int64_t n, const float* twiddles, float* work),                                      \
      bitReversedInPlace<1>(re, im, n, twiddles, work), AVX_SSE41_SSE3)

// Columns 0 .. 3 of a matrix of n rows of eight complex values (interleaved: 64 bytes a row; split:
// 8n floats in each array) into four SplitComplex4 spectra, column s at byte s 8n of dst (32n bytes).
// Elements 4 .. 7 of the rows are not read. n = 2^m, 64 to 2^19; twiddles: the SSE4.1 plan's table;
// table: the block-reversal table of order m. Interleaved: dst is the source or apart from it, any
// alignment; work: 32n bytes, 16-byte aligned. Split: dst 16-byte aligned and apart from the source.
#define MELVORA_FFT_VARIANTS_COLUMNS(X)                                                                                \
    X(fftColumnsFwdKernel_CF32, void,                                                                                  \
      (const float* src, float* dst, std::int64_t n, const float* twiddles, const std::int32_t* table, float* work),   \
      columnsInterleaved<-1>(src, dst, n, twiddles, table, work), SSE41)                                               \
    X(fftColumnsInvKernel_CF32, void,                                                                                  \
      (const float* src, float* dst, std::int64_t n, const float* twiddles, const std::int32_t* table, float* work),   \
      columnsInterleaved<1>(src, dst, n, twiddles, table, work), SSE41)                                                \
    X(fftColumnsFwdKernel_CF32_Split, void,                                                                            \
      (const float* srcRe, const float* srcIm, float* dst, std::int64_t n, const float* twiddles,                      \
       const std::int32_t* table),                                                                                     \
      columnsSplit<-1>(srcRe, srcIm, dst, n, twiddles, table), SSE41)                                                  \
    X(fftColumnsInvKernel_CF32_Split, void,                                                                            \
      (const float* srcRe, const float* srcIm, float* dst, std::int64_t n, const float* twiddles,                      \
       const std::int32_t* table),                                                                                     \
      columnsSplit<1>(srcRe, srcIm, dst, n, twiddles, table), SSE41)

// Forward transform of bit-reversed (srcRe, srcIm) into one SplitComplex4 sequence at dst (16-byte
// aligned, apart from the source). n = 2^m >= 64; twiddles: the SSE3 plan's table.
#define MELVORA_FFT_VARIANTS_BIT_REVERSED_INPUT(X)                                                                     \
    X(fftBitRevInputFwdKernel_CF32_Split, void,                                                                        \
      (const float* srcRe, const float* srcIm, std::int64_t n, const float* twiddles, float* dst),                     \
      bitReversedIntoGroups(srcRe, srcIm, n, twiddles, dst), SSE3)

// Last pass of a transform of 8n values: row j (j = 0 .. 7, at byte j 8n of src, SplitComplex4,
// 16-byte aligned) holds the n-point transform of x[8t + j]; each group of four columns reads its
// 224-byte record (per j = 1 .. 7 four cosines then four negated sines of 2 pi jc/8n, 16-byte
// aligned). Output value k n + c is frequency c + n k: interleaved rows of n complex values or two
// float arrays, any alignment, apart from src. Only the columns below count rounded up to a multiple
// of 4 (at least 4) are done. n a multiple of 4. The source is only read.
#define MELVORA_FFT_VARIANTS_LAST_PASS(X)                                                                              \
    X(fftRadix8LastPassFwdKernel_CF32, void,                                                                           \
      (const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles),                       \
      lastRadix8Interleaved<-1>(src, dst, n, count, twiddles), SSE41)                                                  \
    X(fftRadix8LastPassInvKernel_CF32, void,                                                                           \
      (const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles),                       \
      lastRadix8Interleaved<1>(src, dst, n, count, twiddles), SSE41)                                                   \
    X(fftRadix8LastPassFwdKernel_CF32_Split, void,                                                                     \
      (const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count, const float* twiddles),       \
      lastRadix8Split<-1>(src, dstRe, dstIm, n, count, twiddles), SSE41)                                               \
    X(fftRadix8LastPassInvKernel_CF32_Split, void,                                                                     \
      (const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count, const float* twiddles),       \
      lastRadix8Split<1>(src, dstRe, dstIm, n, count, twiddles), SSE41)

#define MELVORA_FFT_VARIANT_KERNELS(X)                                                                                 \
    MELVORA_FFT_VARIANTS_BIT_REVERSAL(X)                                                                               \
    MELVORA_FFT_VARIANTS_SPLIT_BLOCKS(X)                                                                               \
    MELVORA_FFT_VARIANTS_SPLIT(X)                                                                                      \
    MELVORA_FFT_VARIANTS_BIT_REVERSED_IN_PLACE(X)                                                                      \
    MELVORA_FFT_VARIANTS_COLUMNS(X)                                                                                    \
    MELVORA_FFT_VARIANTS_BIT_REVERSED_INPUT(X)                                                                         \
    MELVORA_FFT_VARIANTS_LAST_PASS(X)

MELVORA_FFT_VARIANT_KERNELS(MELVORA_VARIANT_DECLARE)
