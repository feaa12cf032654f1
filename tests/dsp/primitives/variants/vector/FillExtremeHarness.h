#pragma once

// Additions to the vector variant harness for the fill, absolute-value, extreme, clipping,
// complex-product, deviation and lookup tests. Their kernels are gathered per build into two
// fixtures, one for the kernels of the AVX, SSE4.1 and SSE3 builds and one for those of the SSE4.1
// and SSE3 builds only (rows in FillExtremeBuilds_test.cpp): each suite costs a process of its own
// under CTest, and a sanitized process is expensive to start.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace fillExtremeHarness
{
struct WideBuildKernels
{
    void (*minEvery)(const float* src, float* srcDst, std::uint32_t count);
    void (*complexProduct)(const float* a, const float* b, float* dst, std::uint32_t count);
    void (*maxF64)(const double*, std::int64_t, double*);
    void (*minF64)(const double*, std::int64_t, double*);
    void (*maxI16)(const std::int16_t*, std::int64_t, std::int16_t*);
    void (*minI16)(const std::int16_t*, std::int64_t, std::int16_t*);
};

struct SseBuildKernels
{
    void (*absF64)(const double*, double*, std::int32_t);
    void (*absI16)(const std::int16_t*, std::int16_t*, std::int32_t);
    void (*absI32)(const std::int32_t*, std::int32_t*, std::int32_t);
    void (*clip)(const float* level, const float* src, float* dst, std::int32_t count, std::int32_t mode);
    void (*clipInPlace)(const float* level, float* srcDst, std::int32_t count, std::int32_t mode);
    void (*minIndexF64)(const double*, std::uint32_t, double*, std::int32_t*);
    void (*maxIndexF64)(const double*, std::uint32_t, double*, std::int32_t*);
    std::int32_t (*blockMinI16)(const std::int16_t*, std::uint32_t);
    std::int32_t (*blockMaxI16)(const std::int16_t*, std::uint32_t);
    std::int32_t (*findFirstI16)(const std::int16_t*, std::int32_t);
    void (*stdDevF64)(const double* src, std::int32_t n, double* out);
    void (*stdDevI16)(const std::int16_t* src, std::int32_t n, std::int32_t* out, std::int32_t sf);
    void (*tableLookup)(const std::uint8_t* src, std::uint8_t* dst, std::int32_t n, const std::uint8_t* table);
};

// The same bits, NaN payloads and signs of zeros included.
template <class T>
testing::AssertionResult sameBits(T got, T expected)
{
    if (std::memcmp(&got, &expected, sizeof(T)) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << +got << " (" << std::hexfloat << +got << "), expected "
                                       << +expected;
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
// Every 16-bit value once, in a scrambled order.
inline std::vector<std::int16_t> everyShort(unsigned seed)
{
    std::vector<std::int16_t> v(65536);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::int16_t>(i - 32768);
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}
} // namespace fillExtremeHarness

class FillExtremeWideBuilds : public vectorVariantHarness::PerKernel<fillExtremeHarness::WideBuildKernels>
{
};

class FillExtremeSseBuilds : public vectorVariantHarness::PerKernel<fillExtremeHarness::SseBuildKernels>
{
};
