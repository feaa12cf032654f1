#pragma once

// Exact references for the integer square-root tests: round(sqrt(x) 2^-sf) to nearest, ties to
// even, capped, computed in 128-bit integers.

#include <cmath>
#include <cstdint>

namespace integerRootReference
{
using Wide = unsigned __int128;

// floor(sqrt(w)) for w below 2^100.
inline Wide floorRoot(Wide w)
{
    auto r = static_cast<Wide>(std::sqrt(static_cast<long double>(w)));
    while (r * r > w)
        --r;
    while ((r + 1) * (r + 1) <= w)
        ++r;
    return r;
}

// For caps up to 65535: from sf = -17 down every positive x exceeds the cap, and from sf = 33 up
// every x below 2^64 gives a root below 1/2.
inline std::int64_t roundedScaledRoot(std::uint64_t x, int sf, std::int64_t cap)
{
    if (sf >= 33)
        return 0;
    if (sf <= -17)
        return x == 0 ? 0 : cap;
    const Wide num = sf < 0 ? Wide{x} << (-2 * sf) : Wide{x};
    const Wide den = sf > 0 ? Wide{1} << (2 * sf) : Wide{1};
    Wide q = floorRoot(num / den);
    // Beyond q + 1/2 when (2q + 1)^2 den < 4 num; on it exactly, to the even neighbour.
    const Wide edge = (2 * q + 1) * (2 * q + 1) * den;
    if (edge < 4 * num || (edge == 4 * num && q % 2 == 1))
        ++q;
    return q > static_cast<Wide>(cap) ? cap : static_cast<std::int64_t>(q);
}
} // namespace integerRootReference
