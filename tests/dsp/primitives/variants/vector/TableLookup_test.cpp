// The byte table lookup in the SSE4.1 and SSE3 builds: every one of the 256 inputs through several
// tables, at every length and destination alignment, out of place and in place.

#include "FillExtremeHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace table_lookup_test
{
using namespace vectorVariantHarness;

using Table = std::array<std::uint8_t, 256>;

std::vector<Table> lookupTables()
{
    Table identity, inverse, scrambled, constant;
    std::iota(identity.begin(), identity.end(), std::uint8_t{0});
    for (std::size_t b = 0; b < 256; ++b)
        inverse[b] = static_cast<std::uint8_t>(255 - b);
    scrambled = identity;
    std::shuffle(scrambled.begin(), scrambled.end(), std::mt19937(111));
    constant.fill(0xC3);
    return {identity, inverse, scrambled, constant};
}

// Every byte value once in each run of 256, in a scrambled order.
std::vector<std::uint8_t> everyByte(std::size_t n)
{
    std::vector<std::uint8_t> run(256);
    std::iota(run.begin(), run.end(), std::uint8_t{0});
    std::shuffle(run.begin(), run.end(), std::mt19937(112));
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(run[i % 256] + i / 256);
    return v;
}

TEST_P(FillExtremeSseBuilds, TableLookupOfEveryByteAtEveryLayoutInAndOutOfPlace)
{
    const std::vector<std::uint8_t> input = everyByte(longestLength());
    for (const Table& table : lookupTables())
        for (const bool inPlace : {false, true})
            forEveryLayout<std::uint8_t>(
                1,
                [&](std::uint8_t* dst, const Layout& layout)
                {
                    auto src = sourceArray(input, layout);
                    if (inPlace)
                        std::memcpy(dst, input.data(), layout.n);
                    kernel().tableLookup(inPlace ? dst : src.data(), dst, static_cast<std::int32_t>(layout.n),
                                         table.data());
                },
                [&](std::size_t i, std::uint8_t got) { return fillExtremeHarness::sameBits(got, table[input[i]]); });
    std::vector<std::uint8_t> dst(37);
    expectControlWordKept([&] { kernel().tableLookup(input.data(), dst.data(), 37, lookupTables()[1].data()); });
}
} // namespace table_lookup_test
