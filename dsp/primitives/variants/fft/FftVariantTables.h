#pragma once

// The tables that the FFT variant kernels read, built by their callers, and the pass plans that
// decide the twiddle tables' contents. Plain portable code, safe on any processor; allocates
// nothing: every builder writes into the caller's array of the size stated.
//
// Conventions shared by every table: n = 2^order complex values; the block-reversal and swap-pair
// tables hold 2^(order-2) + 1 signed 32-bit entries; a radix twiddle table holds 2 (n - 4) floats.

#include <cstddef>
#include <cstdint>

// Whose plan (and so whose twiddle table) is meant: each kernel family reads the table of its own.
// sse41 also serves the column kernels, sse3 the bit-reversed-input kernel.
enum class FftPassPlan
{
    avx,
    sse41,
    sse3,
};

// The radices of the twiddled passes that follow the first radix-4 pass for n = 2^order, written
// to radices (at most 16 entries); returns their count (0 for order 3, where no pass is planned).
// Orders: avx 6 and up, sse41 3 to 19, sse3 3 and up.
int fftVariantPassPlan(FftPassPlan plan, int order, int* radices) noexcept;

// t[i] = 2 rev_(order-2)(i) for i < 2^(order-2), then a closing 0. order >= 2.
void fftBuildBlockReversalTable(int order, std::int32_t* table);

// The exchange pairs (4i, 4j) for i < j = rev_(order-2)(i) in increasing i, a 0, the self-reversed
// indices 4i (i >= 1) in decreasing i, a closing 0. order >= 2.
void fftBuildSwapPairTable(int order, std::int32_t* table);

// Floats in the twiddle table of n = 2^order for the plan: 2 (n - 4) for every planned size.
std::size_t fftRadixTwiddleFloats(int order);

// Columns per twiddle group of the record of a pass whose sub-transforms have `columns` columns:
// the avx plan's eight-column form groups by eight from 8 columns up, the others always by four.
std::size_t fftTwiddleGroupColumns(FftPassPlan plan, std::size_t columns);

// The records of every pass after the first, in pass order: per group of columns and per index
// j = 1 .. r-1 the group's cosines of 2 pi j c/L, then their negated sines, each the float nearest
// to the exact value.
void fftBuildRadixTwiddleTable(FftPassPlan plan, int order, float* table);
