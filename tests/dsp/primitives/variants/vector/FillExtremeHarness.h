#pragma once

// Additions to the vector variant harness for the fill, absolute-value, extreme, clipping,
// complex-product, deviation and lookup tests.

#include "VectorVariantHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace fillExtremeHarness
{
// The same bits, NaN payloads and signs of zeros included.
template <class T>
testing::AssertionResult sameBits(T got, T expected)
{
    if (std::memcmp(&got, &expected, sizeof(T)) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << +got << " (" << std::hexfloat << +got << "), expected " << +expected;
}

// Few distinct doubles, NaNs and zeros of both signs among them: for a reduction whose comparisons
// decide NaNs and signed zeros by order, nearly every change of order shows in the result.
inline std::vector<double> crowdedTies(std::size_t n, unsigned seed)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0, 1.0, -1.0, 0.5};
    std::mt19937 engine(seed);
    std::vector<double> v(n);
    for (double& x : v)
        x = values[engine() % 6];
    return v;
}
} // namespace fillExtremeHarness
