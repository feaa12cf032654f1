// Largest and smallest element of double and 16-bit vectors with 64-bit counts, in every build:
// doubles against a reference that lets elements meet the accumulators in the documented lane
// order (NaNs and signed zeros show it), 16-bit results exact at every byte address, with values
// around the array that would win if the kernel read them.

#include "FillExtremeHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace extremes_test
{
using namespace vectorVariantHarness;
using fillExtremeHarness::crowdedTies;
using fillExtremeHarness::sameBits;

using fillExtremeHarness::WideBuildKernels;

double extremeF64(const WideBuildKernels& k, bool greatest, const double* src, std::int64_t n)
{
    double out = 12345;
    (greatest ? k.maxF64 : k.minF64)(src, n, &out);
    return out;
}

std::int16_t extremeI16(const WideBuildKernels& k, bool greatest, const std::int16_t* src, std::int64_t n)
{
    std::int16_t out = 12345;
    (greatest ? k.maxI16 : k.minI16)(src, n, &out);
    return out;
}

using Pair = std::array<double, 2>;

double step(bool greatest, double acc, double x)
{
    return greatest ? (acc > x ? acc : x) : (acc < x ? acc : x);
}

Pair step(bool greatest, Pair acc, const double* x)
{
    return {step(greatest, acc[0], x[0]), step(greatest, acc[1], x[1])};
}

// Lane j of accumulator k meets the elements 2k + j modulo 8 after the peel, which takes element
// 0 when the kernel's array lies at an address with bit 3 set.
double orderedExtreme(bool greatest, const double* src, std::int64_t n, bool peel)
{
    Pair a0{src[0], src[0]};
    const double* p = src;
    if (peel)
    {
        ++p;
        --n;
    }
    if (n >= 8)
    {
        Pair a1 = a0, a2 = a0, a3 = a0;
        for (; n >= 8; n -= 8, p += 8)
        {
            a0 = step(greatest, a0, p);
            a1 = step(greatest, a1, p + 2);
            a2 = step(greatest, a2, p + 4);
            a3 = step(greatest, a3, p + 6);
        }
        a0 = step(greatest, a0, a1.data());
        a2 = step(greatest, a2, a3.data());
        a0 = step(greatest, a0, a2.data());
    }
    for (; n >= 2; n -= 2, p += 2)
        a0 = step(greatest, a0, p);
    if (n == 1)
        a0[0] = step(greatest, a0[0], *p);
    return step(greatest, a0[1], a0[0]);
}

TEST_P(FillExtremeWideBuilds, ExtremeDoublesInTheDocumentedOrderAtEveryLengthAndAlignment)
{
    const std::vector<double> mixed = mixedDoubles(longestLength(), 81), crowded = crowdedTies(longestLength(), 82);
    for (const std::vector<double>& input : {mixed, crowded})
        for (const std::size_t n : lengths())
            // Offsets 4 and 12 leave the blocks unaligned, without and with the peel.
            for (const std::size_t offset : {0u, 8u, 16u, 24u, 4u, 12u})
            {
                Guarded<unsigned char> bytes(n * sizeof(double), offset);
                std::memcpy(bytes.data(), input.data(), n * sizeof(double));
                const auto* src = reinterpret_cast<const double*>(bytes.data());
                const auto count = static_cast<std::int64_t>(n);
                for (const bool greatest : {true, false})
                    ASSERT_TRUE(sameBits(extremeF64(kernel(), greatest, src, count),
                                         orderedExtreme(greatest, input.data(), count, (offset & 8) != 0)))
                        << (greatest ? "max" : "min") << " of " << n << " at " << offset;
            }
    double out;
    expectControlWordKept(
        [&]
        {
            kernel().maxF64(mixed.data(), 37, &out);
            kernel().minF64(mixed.data(), 37, &out);
        });
}

// Where NaNs and zeros decide by the peel, and where nothing can.
TEST_P(FillExtremeWideBuilds, ExtremeDoublesDependOnTheAddressOnlyThroughNansAndZeros)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<double> values;
        double aligned, eightPast;
    };
    const Case cases[] = {
        {{nan, 1.0}, nan, 1.0},      {{1.0, nan}, 1.0, nan}, {{0.0, -0.0}, 0.0, -0.0},
        {{nan, 1.0, 2.0}, 2.0, 2.0}, {{-4.5}, -4.5, -4.5},
    };
    for (const Case& c : cases)
        for (const std::size_t offset : {0u, 8u})
        {
            Guarded<double> x(c.values.size(), offset);
            x.fill(c.values);
            EXPECT_TRUE(sameBits(extremeF64(kernel(), true, x.data(), static_cast<std::int64_t>(x.count())),
                                 offset == 0 ? c.aligned : c.eightPast))
                << c.values[0] << " at " << offset;
        }
    std::mt19937 engine(83);
    std::uniform_real_distribution<double> plain(-1e6, 1e6);
    std::vector<double> values(1000);
    for (double& v : values)
        v = plain(engine);
    for (const std::size_t offset : {0u, 8u})
    {
        Guarded<double> x(values.size(), offset);
        x.fill(values);
        EXPECT_EQ(extremeF64(kernel(), true, x.data(), 1000), *std::max_element(values.begin(), values.end()));
        EXPECT_EQ(extremeF64(kernel(), false, x.data(), 1000), *std::min_element(values.begin(), values.end()));
    }
}

TEST_P(FillExtremeWideBuilds, ExtremeOfCountsBelowTwoIsTheFirstElement)
{
    for (const std::size_t offset : {0u, 8u})
    {
        Guarded<double> x(1, offset);
        x[0] = -3.25;
        Guarded<std::int16_t> y(1, offset + 2);
        y[0] = -32768;
        for (const std::int64_t n : {1, 0, -7})
            for (const bool greatest : {true, false})
            {
                EXPECT_EQ(extremeF64(kernel(), greatest, x.data(), n), -3.25) << n;
                EXPECT_EQ(extremeI16(kernel(), greatest, y.data(), n), -32768) << n;
            }
    }
}

// The array at every byte address (odd ones too), inside a sea of values that beat every element:
// a read outside the array shows as a wrong result.
TEST_P(FillExtremeWideBuilds, ExtremeShortsExactWithoutReadingOutsideAtEveryAddress)
{
    std::vector<std::int16_t> values = mixedIntegers<std::int16_t>(longestLength(), 84);
    for (std::int16_t& v : values)
        v = static_cast<std::int16_t>(v % 1000);
    for (const bool greatest : {true, false})
    {
        const std::int16_t sea = greatest ? 0x7F7F : static_cast<std::int16_t>(0x8080);
        for (const std::size_t n : lengths())
            for (std::size_t offset = 0; offset < 16; ++offset)
            {
                std::vector<unsigned char> bytes(2 * n + 128 + 32);
                std::memset(bytes.data(), greatest ? 0x7F : 0x80, bytes.size());
                auto base = reinterpret_cast<std::uintptr_t>(bytes.data()) + 64;
                unsigned char* start =
                    bytes.data() + ((base + 31) / 32 * 32 + offset - reinterpret_cast<std::uintptr_t>(bytes.data()));
                std::memcpy(start, values.data(), 2 * n);
                const auto expected =
                    greatest ? std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n))
                             : std::min_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
                const std::int16_t got = extremeI16(kernel(), greatest, reinterpret_cast<const std::int16_t*>(start),
                                                    static_cast<std::int64_t>(n));
                ASSERT_NE(got, sea) << "read outside " << n << " elements at " << offset;
                ASSERT_EQ(got, *expected) << (greatest ? "max" : "min") << " of " << n << " at " << offset;
            }
    }
    std::int16_t out;
    expectControlWordKept(
        [&]
        {
            kernel().maxI16(values.data(), 37, &out);
            kernel().minI16(values.data(), 37, &out);
        });
}

// Every 16-bit value with the extreme sought last, so that only the tail's overlapping load has it.
TEST_P(FillExtremeWideBuilds, ExtremeShortsOverEveryValue)
{
    for (const bool greatest : {true, false})
    {
        std::vector<std::int16_t> values = fillExtremeHarness::everyShort(85);
        const std::int16_t extreme = greatest ? 32767 : -32768;
        std::iter_swap(std::find(values.begin(), values.end(), extreme), values.end() - 1);
        const auto n = static_cast<std::int64_t>(values.size());
        for (const std::size_t offset : {0u, 1u, 6u})
        {
            Guarded<unsigned char> bytes(2 * values.size(), offset);
            std::memcpy(bytes.data(), values.data(), bytes.count());
            const auto* src = reinterpret_cast<const std::int16_t*>(bytes.data());
            EXPECT_EQ(extremeI16(kernel(), greatest, src, n), extreme) << offset;
            // Without its last element the array's extreme is the next value in.
            EXPECT_EQ(extremeI16(kernel(), greatest, src, n - 1), greatest ? extreme - 1 : extreme + 1) << offset;
        }
    }
}

TEST_P(FillExtremeWideBuilds, ExtremeShortsAtTheLimits)
{
    const std::int16_t lowest[] = {-32768};
    const std::int16_t both[] = {32767, -32768};
    EXPECT_EQ(extremeI16(kernel(), true, lowest, 1), -32768);
    EXPECT_EQ(extremeI16(kernel(), true, both, 2), 32767);
    EXPECT_EQ(extremeI16(kernel(), false, both, 2), -32768);
}
} // namespace extremes_test
