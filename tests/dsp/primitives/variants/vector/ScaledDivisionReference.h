#pragma once

// Exact references of the scaled division tests: y / d * 2^-sf as a fraction of 128-bit integers,
// rounded in one of MXCSR's four modes and saturated, with no floating point on the way.

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cstdint>
#include <string>

namespace scaledDivisionReference
{
enum class Rounding
{
    nearest,
    down,
    up,
    towardZero,
};

inline Rounding roundingOf(unsigned controlWord)
{
    switch ((controlWord & _MM_ROUND_MASK) >> 13)
    {
    case 1:
        return Rounding::down;
    case 2:
        return Rounding::up;
    case 3:
        return Rounding::towardZero;
    default:
        return Rounding::nearest;
    }
}

using Wide = __int128;

// num / den rounded (den != 0). A nudge of -1 or +1 rounds a value a quarter of 1/|den| below or
// above it instead, nearer than any other rounding boundary: where num / den lies on a boundary (a
// half to nearest, an integer in a directed mode) the two nudged results are its two candidates.
inline Wide roundedQuotient(Wide num, Wide den, Rounding mode, int nudge = 0)
{
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    num = 4 * num + nudge;
    den = 4 * den;
    constexpr Wide narrow = Wide{1} << 62; // 64-bit division where it suffices: far faster
    const bool fits = num < narrow && num > -narrow && den < narrow;
    Wide low = fits ? static_cast<std::int64_t>(num) / static_cast<std::int64_t>(den) : num / den;
    Wide rest = num - low * den;
    if (rest < 0)
    {
        low -= 1;
        rest += den;
    }
    switch (mode)
    {
    case Rounding::nearest:
        if (2 * rest != den)
            return 2 * rest < den ? low : low + 1;
        return low % 2 == 0 ? low : low + 1;
    case Rounding::down:
        return low;
    case Rounding::up:
        return rest != 0 ? low + 1 : low;
    case Rounding::towardZero:
        return rest != 0 && low < 0 ? low + 1 : low;
    }
    return low;
}

inline Wide saturated(Wide v, Wide lowest, Wide highest)
{
    return v < lowest ? lowest : v > highest ? highest : v;
}

// A quotient scaled by 2^-sf as a fraction; beyond +-90 the exact result is that of +-90 for
// operands of up to 32 bits (a magnitude below 2^-58 or beyond 2^58), and the fraction still fits.
struct Fraction
{
    Wide num;
    Wide den;
};

inline Fraction scaledFraction(Wide y, Wide d, int sf)
{
    const int s = sf < -90 ? -90 : sf > 90 ? 90 : sf;
    return s >= 0 ? Fraction{y, d * (Wide{1} << s)} : Fraction{y * (Wide{1} << -s), d};
}

// The exact result of y / d * 2^-sf in [lowest, highest], with the zero-divisor value for d = 0.
inline std::int64_t exactScaledQuotient(std::int64_t y, std::int64_t d, int sf, std::int64_t lowest,
                                        std::int64_t highest, Rounding mode = Rounding::nearest, int nudge = 0)
{
    if (d == 0)
        return y > 0 ? highest : y < 0 ? lowest : 0;
    const Fraction f = scaledFraction(y, d, sf);
    return static_cast<std::int64_t>(saturated(roundedQuotient(f.num, f.den, mode, nudge), lowest, highest));
}

// For a method that may round a quotient lying on a rounding boundary either way: the result must
// be one of the two candidates (the exact one elsewhere, where both agree).
inline testing::AssertionResult nearBoundaryCandidate(std::int64_t got, std::int64_t y, std::int64_t d, int sf,
                                                      std::int64_t lowest, std::int64_t highest,
                                                      Rounding mode = Rounding::nearest)
{
    if (got == exactScaledQuotient(y, d, sf, lowest, highest, mode))
        return testing::AssertionSuccess();
    const std::int64_t below = exactScaledQuotient(y, d, sf, lowest, highest, mode, -1);
    const std::int64_t above = exactScaledQuotient(y, d, sf, lowest, highest, mode, +1);
    if (got == below || got == above)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << got << " for " << y << " / " << d << " at scale factor " << sf
                                       << ", expected " << below << (below == above ? "" : " or the other candidate ")
                                       << (below == above ? "" : std::to_string(above));
}

inline testing::AssertionResult exactly(std::int64_t got, std::int64_t y, std::int64_t d, int sf, std::int64_t lowest,
                                        std::int64_t highest, Rounding mode = Rounding::nearest)
{
    const std::int64_t expected = exactScaledQuotient(y, d, sf, lowest, highest, mode);
    if (got == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << got << " for " << y << " / " << d << " at scale factor " << sf
                                       << ", expected " << expected;
}
} // namespace scaledDivisionReference
