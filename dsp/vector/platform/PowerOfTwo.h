#pragma once

// Power-of-two helpers of the FFT sizes. Pure functions: any thread, no allocation.

// ceil(log2 n) for n >= 1; 0 for n < 1.
int log2Ceil(int n) noexcept;

// The smallest power of two >= n for 1 <= n <= 2^30; 1 for n < 1, and 0 above 2^30, where no int
// power of two reaches n.
int nextPowerOfTwo(int n) noexcept;
