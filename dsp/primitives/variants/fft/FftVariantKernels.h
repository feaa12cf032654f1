#pragma once

// The FFT variant kernels: complex FFT cores on split arrays and on columns, a last radix-8 pass,
// and bit-reversal permutations, each in the processor builds listed. Leaves: they check no
// argument, return nothing, allocate nothing, keep no state and read no global table; any thread
// may run them at once on distinct outputs. Only a processor with the build's instruction set may
// call a build's kernel. The tables come from the caller (FftVariantTables.h) for the kernel's size
// and its own pass plan.
//
// Transforms are unscaled: forward with e^(-2 pi i jk/n), inverse with e^(+2 pi i jk/n). SplitComplex4
// is complex data in 32-byte blocks of four real parts then four imaginary parts. Every _AVX kernel
// clears the upper halves of the 256-bit registers before it returns.

#include <cstdint>

// Bit reversal of n = 2^m elements of 4, 8 or 16 bytes: out[rev_m(k)] = in[k]. In place (data, n,
// table) or out of place (src, dst, n, table; buffers apart). Swap kernels take the swap-pair table
// of order m (n >= 1; copies below n = 8 read none), block kernels the block-reversal table (n >= 8;
// n = 8 reads none). Any element alignment.
#define MELVORA_DECLARE_BIT_REVERSAL_KERNELS(BUILD)                                                                   \
    void fftBitReverseSwapKernel_W32_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                  \
    void fftBitReverseSwapKernel_W32_B_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                \
    void fftBitReverseSwapKernel_W64_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                  \
    void fftBitReverseSwapKernel_W64_A16_##BUILD(void* data, std::int64_t n, const std::int32_t* table);              \
    void fftBitReverseSwapKernel_W128_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                 \
    void fftBitReverseSwapCopyKernel_W32_##BUILD(const void* src, void* dst, std::int64_t n, const std::int32_t* table); \
    void fftBitReverseSwapCopyKernel_W64_##BUILD(const void* src, void* dst, std::int64_t n, const std::int32_t* table); \
    void fftBitReverseBlockKernel_W32_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                 \
    void fftBitReverseBlockKernel_W64_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                 \
    void fftBitReverseBlockKernel_W128_##BUILD(void* data, std::int64_t n, const std::int32_t* table);                \
    void fftBitReverseBlockCopyKernel_W32_##BUILD(const void* src, void* dst, std::int64_t n, const std::int32_t* table); \
    void fftBitReverseBlockCopyKernel_W64_##BUILD(const void* src, void* dst, std::int64_t n, const std::int32_t* table); \
    void fftBitReverseBlockCopyKernel_W128_##BUILD(const void* src, void* dst, std::int64_t n, const std::int32_t* table);

MELVORA_DECLARE_BIT_REVERSAL_KERNELS(AVX)
MELVORA_DECLARE_BIT_REVERSAL_KERNELS(SSE41)
MELVORA_DECLARE_BIT_REVERSAL_KERNELS(SSE3)
#undef MELVORA_DECLARE_BIT_REVERSAL_KERNELS

// Split blocks: for each of `rows` rows (stride floats apart) and each eight columns of `cols`
// (rounded up), 64 bytes of packed: a[c .. c+3], b[c .. c+3], a[c+4 .. c+7], b[c+4 .. c+7]. Counts of
// 0 or less act as one row and one block. packed is 16-byte aligned.
void fftGatherSplitBlocksKernel_F32_SSE41(const float* a, const float* b, float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols);
void fftGatherSplitBlocksKernel_F32_SSE3(const float* a, const float* b, float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols);
void fftScatterSplitBlocksKernel_F32_SSE41(float* a, float* b, const float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols);
void fftScatterSplitBlocksKernel_F32_SSE3(float* a, float* b, const float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols);

// Complex FFT of split arrays (srcRe, srcIm) into (dstRe, dstIm), natural order in and out, any
// alignment; the destination may be the source, not part of it. n = 2^m: AVX 64 and up, SSE4.1 8 to
// 2^19, SSE3 8 and up. twiddles: the build's plan's table (AVX eight-column form, 32-byte aligned;
// the others four-column, 16-byte aligned); reversal: the block-reversal table of order m; work:
// 8n bytes, aligned like the twiddles. The SSE builds read neither table nor work for n = 8.
#define MELVORA_DECLARE_SPLIT_FFT(NAME)                                                                              \
    void NAME(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles, \
              const std::int32_t* reversal, float* work);
MELVORA_DECLARE_SPLIT_FFT(fftFwdKernel_CF32_Split_AVX)
MELVORA_DECLARE_SPLIT_FFT(fftInvKernel_CF32_Split_AVX)
MELVORA_DECLARE_SPLIT_FFT(fftFwdKernel_CF32_Split_SSE41)
MELVORA_DECLARE_SPLIT_FFT(fftInvKernel_CF32_Split_SSE41)
MELVORA_DECLARE_SPLIT_FFT(fftFwdKernel_CF32_Split_SSE3)
MELVORA_DECLARE_SPLIT_FFT(fftInvKernel_CF32_Split_SSE3)
#undef MELVORA_DECLARE_SPLIT_FFT

// The same transforms in place on (re, im) that hold the samples in bit-reversed order (position f
// holds x[rev_m(f)]); afterwards position k holds X[k]. Results equal the natural-order kernels' of
// the same build. n: AVX 4096 and up, SSE4.1 64 to 2^19, SSE3 64 and up. Tables and work as above;
// (re, im) apart from both.
void fftBitRevInPlaceFwdKernel_CF32_Split_AVX(float* re, float* im, std::int64_t n, const float* twiddles, float* work);
void fftBitRevInPlaceInvKernel_CF32_Split_AVX(float* re, float* im, std::int64_t n, const float* twiddles, float* work);
void fftBitRevInPlaceFwdKernel_CF32_Split_SSE41(float* re, float* im, std::int64_t n, const float* twiddles, float* work);
void fftBitRevInPlaceInvKernel_CF32_Split_SSE41(float* re, float* im, std::int64_t n, const float* twiddles, float* work);
void fftBitRevInPlaceInvKernel_CF32_Split_SSE3(float* re, float* im, std::int64_t n, const float* twiddles, float* work);

// Columns 0 .. 3 of a matrix of n rows of eight complex values (interleaved: 64 bytes a row; split:
// 8n floats in each array) into four SplitComplex4 spectra, column s at byte s 8n of dst (32n bytes).
// Elements 4 .. 7 of the rows are not read. n = 2^m, 64 to 2^19; twiddles: the SSE4.1 plan's table;
// table: the block-reversal table of order m. Interleaved: dst is the source or apart from it, any
// alignment; work: 32n bytes, 16-byte aligned. Split: dst 16-byte aligned and apart from the source.
void fftColumnsFwdKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, const float* twiddles, const std::int32_t* table, float* work);
void fftColumnsInvKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, const float* twiddles, const std::int32_t* table, float* work);
void fftColumnsFwdKernel_CF32_Split_SSE41(const float* srcRe, const float* srcIm, float* dst, std::int64_t n, const float* twiddles,
                                          const std::int32_t* table);
void fftColumnsInvKernel_CF32_Split_SSE41(const float* srcRe, const float* srcIm, float* dst, std::int64_t n, const float* twiddles,
                                          const std::int32_t* table);

// Forward transform of bit-reversed (srcRe, srcIm) into one SplitComplex4 sequence at dst (16-byte
// aligned, apart from the source). n = 2^m >= 64; twiddles: the SSE3 plan's table.
void fftBitRevInputFwdKernel_CF32_Split_SSE3(const float* srcRe, const float* srcIm, std::int64_t n, const float* twiddles, float* dst);

// Last pass of a transform of 8n values: row j (j = 0 .. 7, at byte j 8n of src, SplitComplex4,
// 16-byte aligned) holds the n-point transform of x[8t + j]; each group of four columns reads its
// 224-byte record (per j = 1 .. 7 four cosines then four negated sines of 2 pi jc/8n, 16-byte
// aligned). Output value k n + c is frequency c + n k: interleaved rows of n complex values or two
// float arrays, any alignment, apart from src. Only the columns below count rounded up to a multiple
// of 4 (at least 4) are done. n a multiple of 4. The source is only read.
void fftRadix8LastPassFwdKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles);
void fftRadix8LastPassInvKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles);
void fftRadix8LastPassFwdKernel_CF32_Split_SSE41(const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count,
                                                 const float* twiddles);
void fftRadix8LastPassInvKernel_CF32_Split_SSE41(const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count,
                                                 const float* twiddles);
