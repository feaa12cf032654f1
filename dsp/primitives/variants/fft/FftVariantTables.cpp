/*
 * Builds the pass plans and lookup tables that the FFT variant kernels read, each written into an
 * array the caller supplies. fftVariantPassPlan chooses the radices of the passes after the first
 * radix-4 pass. fftBuildRadixTwiddleTable replays that same plan, so a twiddle table fits only the
 * plan it was built with. The reversal tables come from reverseBits over order - 2 bits, and every
 * angle goes through unitCircle.
 */
#include "dsp/primitives/variants/fft/FftVariantTables.h"

#include <cmath>

namespace
{
// Mirrors the low `bits` bits of value and drops any higher bits; with bits 3, 6 (110) gives 3
// (011) and 1 gives 4.
std::uint32_t reverseBits(std::uint32_t value, int bits)
{
    std::uint32_t result = 0;
    for (int b = 0; b < bits; ++b)
        result |= ((value >> b) & 1u) << (bits - 1 - b);
    return result;
}

// cos and sin of 2 pi a/period (period a multiple of 4) in double: a = q period/4 + r, the angle of
// r folded to at most an eighth of a turn, so that the library's argument is small and the quarter
// turns come out exactly 0 and +-1.
void unitCircle(std::size_t a, std::size_t period, double& c, double& s)
{
    const std::size_t quarter = period / 4;
    // q is the quarter turn, 0 to 3, and r is the remainder inside it; period 16 and a = 7 give q
    // = 1 and r = 3.
    const std::size_t q = a % period / quarter;
    const std::size_t r = a % quarter;
    double cr = 1.0;
    double sr = 0.0;
    if (r != 0)
    {
        const double twoPi = 6.283185307179586476925286766559;
        // Past an eighth of a turn, the cosine and sine of r are the sine and cosine of quarter -
        // r; for r = 3 of quarter 4, the library only sees 1/16 of a turn.
        if (2 * r <= quarter)
        {
            const double x = twoPi * static_cast<double>(r) / static_cast<double>(period);
            cr = std::cos(x);
            sr = std::sin(x);
        }
        else
        {
            const double x = twoPi * static_cast<double>(quarter - r) / static_cast<double>(period);
            cr = std::sin(x);
            sr = std::cos(x);
        }
    }
    // Rotates by q quarter turns, for example cos(t + 90°) = -sin t and sin(t + 90°) = cos t; the
    // default case is q = 3.
    switch (q)
    {
    case 0:
        c = cr;
        s = sr;
        break;
    case 1:
        c = -sr;
        s = cr;
        break;
    case 2:
        c = -cr;
        s = -sr;
        break;
    default:
        c = sr;
        s = -cr;
        break;
    }
}
} // namespace

int fftVariantPassPlan(FftPassPlan plan, int order, int* radices) noexcept
{
    int count = 0;
    int remaining = order - 2; // bits still to be done after the first pass
    auto push = [&](int radix)
    {
        radices[count++] = radix;
        // Radix 8 uses up three bits of the order, and radix 4 uses two.
        remaining -= radix == 8 ? 3 : 2;
    };
    const std::size_t n = std::size_t{1} << order;
    if (order == 3)
        return 0; // transformed directly
    if (plan == FftPassPlan::avx)
    {
        // For order 11: 9 bits are left, 4 leaves 7, 8 leaves 4, then 4 and 4, giving 4 · 4 · 8 ·
        // 4 · 4 = 2048.
        push(4);
        // Above 2048 points, one eight appears only for an odd order and the rest are fours; order
        // 13 gives 4, 8, 4, 4, 4.
        if (n > 2048)
        {
            if (order % 2 != 0)
                push(8);
        }
        else
        {
            while (remaining > 4)
                push(8);
            if (remaining == 4)
                push(4);
        }
        while (remaining > 0)
            push(remaining == 3 ? 8 : 4);
        return count;
    }
    if (order <= 5)
    {
        // Order 4 gets one radix-4 pass and order 5 one radix-8 pass.
        push(order == 4 ? 4 : 8);
        return count;
    }
    if (plan == FftPassPlan::sse41)
    {
        // For order 9 (n = 512), 7 bits are left; 4 and 4 leave 3, then 8. For order 10, 4 leaves
        // 6, then 8 and 8.
        if (remaining % 3 != 0)
        {
            push(4);
            if (n == 512 || n == 4096 || n == 32768)
                push(4);
        }
        while (remaining > 3)
            push(8);
        if (remaining > 0)
            push(remaining == 3 ? 8 : 4);
        return count;
    }
    // These sizes go straight to eights, so n = 128 gives 8 then 4, while n = 256 takes three
    // fours.
    const bool straightToEights = n == 128 || n == 1024 || n == 2048 || n == 8192 || n == 16384;
    if (!straightToEights)
    {
        push(4);
        if (n == 64)
            push(4);
        if (n == 256)
        {
            push(4);
            push(4);
        }
    }
    while (remaining > 4)
        push(8);
    while (remaining > 0)
        push(remaining == 3 ? 8 : 4);
    return count;
}

void fftBuildBlockReversalTable(int order, std::int32_t* table)
{
    // Only index 0 maps to 0, because reversal is one-to-one, so the closing 0 is the first zero a
    // walk from index 1 meets. Order 5 gives 0, 8, 4, 12, 2, 10, 6, 14, then 0.
    const std::uint32_t count = 1u << (order - 2);
    for (std::uint32_t i = 0; i < count; ++i)
        table[i] = static_cast<std::int32_t>(2 * reverseBits(i, order - 2));
    table[count] = 0;
}

void fftBuildSwapPairTable(int order, std::int32_t* table)
{
    const std::uint32_t count = 1u << (order - 2);
    std::size_t at = 0;
    for (std::uint32_t i = 1; i < count; ++i)
    {
        const std::uint32_t j = reverseBits(i, order - 2);
        // The test j > i keeps each exchange once; order 5 gives (4, 16) and (12, 24).
        if (j > i)
        {
            table[at++] = static_cast<std::int32_t>(4 * i);
            table[at++] = static_cast<std::int32_t>(4 * j);
        }
    }
    table[at++] = 0;
    // The loop counts down to 1 and does not run for order 2. Order 5 adds 28, 20, 8, for count +
    // 1 = 9 entries, since every i from 1 up appears either in a pair or here.
    for (std::uint32_t i = count - 1; i >= 1; --i)
        if (reverseBits(i, order - 2) == i)
            table[at++] = static_cast<std::int32_t>(4 * i);
    table[at] = 0;
}

std::size_t fftRadixTwiddleFloats(int order)
{
    // A pass of radix r on m columns writes 2 (r - 1) m = 2 (rm - m) floats, and over the passes
    // this telescopes from m = 4 up to n. For n = 128 with sse41 radices 4, 8: 24 + 224 = 248 = 2
    // (128 - 4).
    return 2 * ((std::size_t{1} << order) - 4);
}

std::size_t fftTwiddleGroupColumns(FftPassPlan plan, std::size_t columns)
{
    // Columns are always 4 times a product of radices, so from 8 upward they split evenly into
    // groups of 8.
    return plan == FftPassPlan::avx && columns >= 8 ? 8 : 4;
}

void fftBuildRadixTwiddleTable(FftPassPlan plan, int order, float* table)
{
    int radices[16];
    const int count = fftVariantPassPlan(plan, order, radices);
    std::size_t columns = 4;
    float* w = table;
    for (int p = 0; p < count; ++p)
    {
        const std::size_t radix = static_cast<std::size_t>(radices[p]);
        // span is a multiple of 4, because columns starts at 4 and only grows, and unitCircle
        // needs that.
        const std::size_t span = radix * columns;
        const std::size_t group = fftTwiddleGroupColumns(plan, columns);
        for (std::size_t c0 = 0; c0 < columns; c0 += group)
            for (std::size_t j = 1; j < radix; ++j, w += 2 * group)
                for (std::size_t lane = 0; lane < group; ++lane)
                {
                    double c = 0;
                    double s = 0;
                    unitCircle(j * (c0 + lane), span, c, s);
                    w[lane] = static_cast<float>(c);
                    w[group + lane] = static_cast<float>(-s);
                }
        // This pass's full spans become the next pass's columns.
        columns = span;
    }
}
