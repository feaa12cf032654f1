// Absolute-value kernels in the SSE4.1 and SSE3 builds: every length and alignment, out of place
// and in place, against a saturating absolute value computed here in a wider type, and a double's
// sign bit cleared with every other bit kept.

#include "FillExtremeHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace absolute_test
{
using namespace vectorVariantHarness;
using fillExtremeHarness::sameBits;

double referenceAbsolute(double x)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63));
}

std::int16_t referenceAbsolute(std::int16_t x)
{
    const std::int32_t wide = x < 0 ? -std::int32_t{x} : x;
    return static_cast<std::int16_t>(wide > 32767 ? 32767 : wide);
}

std::int32_t referenceAbsolute(std::int32_t x)
{
    const std::int64_t wide = x < 0 ? -std::int64_t{x} : x;
    return static_cast<std::int32_t>(wide > INT32_MAX ? INT32_MAX : wide);
}

template <class T>
std::vector<T> absoluteInput()
{
    if constexpr (std::is_same_v<T, double>)
        return mixedDoubles(longestLength(), 91);
    else
    {
        std::vector<T> v = mixedIntegers<T>(longestLength(), 92);
        // The neighbours of the extremes, which a wrong saturation would get wrong.
        const T min = std::numeric_limits<T>::min();
        for (std::size_t i = 5; i < v.size(); i += 7)
            v[i] = static_cast<T>(i % 2 ? min + 1 : std::numeric_limits<T>::max() - 1);
        return v;
    }
}

template <class T>
using AbsoluteKernel = void (*)(const T*, T*, std::int32_t);

template <class T>
void checkEveryLayout(AbsoluteKernel<T> k)
{
    const std::vector<T> input = absoluteInput<T>();
    for (const bool inPlace : {false, true})
        forEveryLayout<T>(
            sizeof(T),
            [&](T* dst, const Layout& layout) {
                auto src = sourceArray(input, layout);
                if (inPlace)
                    std::memcpy(dst, input.data(), sizeof(T) * layout.n);
                k(inPlace ? dst : src.data(), dst, static_cast<std::int32_t>(layout.n));
            },
            [&](std::size_t i, T got) { return sameBits(got, referenceAbsolute(input[i])); });
    std::vector<T> dst(37);
    expectControlWordKept([&] { k(input.data(), dst.data(), 37); });
}

class AbsoluteF64Kernels : public PerKernel<AbsoluteKernel<double>>
{
};
class AbsoluteI16Kernels : public PerKernel<AbsoluteKernel<std::int16_t>>
{
};
class AbsoluteI32Kernels : public PerKernel<AbsoluteKernel<std::int32_t>>
{
};

TEST_P(AbsoluteF64Kernels, EveryLayoutInAndOutOfPlace)
{
    checkEveryLayout(kernel());
}

TEST_P(AbsoluteI16Kernels, EveryLayoutInAndOutOfPlace)
{
    checkEveryLayout(kernel());
}

TEST_P(AbsoluteI32Kernels, EveryLayoutInAndOutOfPlace)
{
    checkEveryLayout(kernel());
}

// The extremes where each build's instructions differ, in the head, the vector blocks and a tail.
TEST_P(AbsoluteI16Kernels, SaturateTheMostNegativeValue)
{
    const std::int16_t pattern[] = {-32768, -32767, -1, 0, 32767};
    const std::int16_t expected[] = {32767, 32767, 1, 0, 32767};
    Guarded<std::int16_t> src(40, 2), dst(40, 2);
    for (std::size_t i = 0; i < 40; ++i)
        src[i] = pattern[i % 5];
    kernel()(src.data(), dst.data(), 40);
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(dst[i], expected[i % 5]) << i;
}

TEST_P(AbsoluteI32Kernels, SaturateTheMostNegativeValue)
{
    const std::int32_t pattern[] = {INT32_MIN, -2147483647, -1, 0};
    const std::int32_t expected[] = {INT32_MAX, INT32_MAX, 1, 0};
    Guarded<std::int32_t> src(23, 4), dst(23, 4);
    for (std::size_t i = 0; i < 23; ++i)
        src[i] = pattern[i % 4];
    kernel()(src.data(), dst.data(), 23);
    for (std::size_t i = 0; i < 23; ++i)
        EXPECT_EQ(dst[i], expected[i % 4]) << i;
}

INSTANTIATE_TEST_SUITE_P(Builds, AbsoluteF64Kernels, testing::ValuesIn({VARIANT_CASES_SSE(absKernel_F64)}), caseName<AbsoluteKernel<double>>);
INSTANTIATE_TEST_SUITE_P(Builds, AbsoluteI16Kernels, testing::ValuesIn({VARIANT_CASES_SSE(absKernel_I16)}),
                         caseName<AbsoluteKernel<std::int16_t>>);
INSTANTIATE_TEST_SUITE_P(Builds, AbsoluteI32Kernels, testing::ValuesIn({VARIANT_CASES_SSE(absKernel_I32)}),
                         caseName<AbsoluteKernel<std::int32_t>>);
} // namespace absolute_test
