#pragma once

// Beside forEveryLayout, which moves the sources with the destination: layouts that reach the loops
// chosen by how the arrays lie against each other. Every destination alignment, against either
// every source alignment in steps of the source's element size, or a source at the destination's
// own offset (the head then aligns both, and the both-aligned loop runs); lengths that reach every
// head, one and two blocks of up to 16 elements and every tail, and one long run.

#include "VectorVariantHarness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace vectorVariantHarness
{
enum class Sources
{
    everyAlignment,
    atDestinationOffset,
};

template <class Out, class Run, class Check>
void forEveryAlignmentPair(Sources sources, std::size_t sourceElementBytes, Run run, Check check)
{
    std::vector<std::size_t> counts;
    for (std::size_t n = 1; n <= 40; ++n)
        counts.push_back(n);
    counts.push_back(131);
    for (const std::size_t n : counts)
        for (std::size_t offset = 0; offset < 16; offset += sizeof(Out))
            for (std::size_t sourceOffset = 0; sourceOffset < 16; sourceOffset += sourceElementBytes)
            {
                const bool wanted = sources == Sources::everyAlignment || sourceOffset == offset;
                if (!wanted)
                    continue;
                const Layout layout{n, offset, sourceOffset};
                Guarded<Out> dst(n, offset);
                run(dst.data(), layout);
                for (std::size_t i = 0; i < n; ++i)
                {
                    const testing::AssertionResult same = check(i, dst[i]);
                    ASSERT_TRUE(same) << "element " << i << " of " << n << ", destination " << offset
                                      << " bytes past 32, sources " << sourceOffset;
                }
                ASSERT_TRUE(dst.guardsIntact()) << n << " elements at " << offset << ", sources at " << sourceOffset;
            }
}
} // namespace vectorVariantHarness
