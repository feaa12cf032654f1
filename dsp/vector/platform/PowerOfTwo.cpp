/*
 * Derives ceil(log2 n) from the bit width of n, one less for an exact power of two, and shifts 1
 * by it.
 */
#include "dsp/vector/platform/PowerOfTwo.h"

#include <bit>

int log2Ceil(int n) noexcept
{
    if (n < 1)
        return 0;
    const auto u = static_cast<unsigned>(n);
    const int significantBits = std::bit_width(u);
    // For 5, width 3 gives 3; for 8, width 4 with a single bit gives 3.
    return std::has_single_bit(u) ? significantBits - 1 : significantBits;
}

int nextPowerOfTwo(int n) noexcept
{
    const int order = log2Ceil(n);
    return order < 31 ? 1 << order : 0;
}
