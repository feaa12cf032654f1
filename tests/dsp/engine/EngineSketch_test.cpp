#include "tests/dsp/engine/EngineSketch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engineSketch
{
// gtest names a failing run by its scenario, not by its bytes.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name();
}
} // namespace engineSketch

// The engine's output against fingerprints recorded from the build before its speed work (see
// EngineSketch.h; regenerate only for a deliberate change of the output).
namespace
{
using namespace engineSketch;

struct Recorded
{
    const char* name;
    std::vector<ChannelSketch> channels;
};

const std::vector<Recorded>& recorded()
{
    static const std::vector<Recorded> table = {
#include "tests/dsp/engine/EngineSketchReference.inc"
    };
    return table;
}

// Mono bit hashes, keyed by the processor's estimate instructions (their last bits differ between
// vendors, and the output's bits with them). The reference's own hashes went stale where the output
// changed on purpose and could be recorded again only on the processor at hand, so bits are compared
// only where this processor's estimates have rows; elsewhere the bounds below stand alone.
struct RecordedMonoHash
{
    std::uint64_t estimates;
    const char* name;
    std::uint64_t bitsHash;
};

const std::vector<RecordedMonoHash>& recordedMonoHashes()
{
    static const std::vector<RecordedMonoHash> table = {
#include "tests/dsp/engine/EngineSketchMonoHashes.inc"
    };
    return table;
}

std::optional<std::uint64_t> expectedMonoHash(const Recorded& reference)
{
    for (const RecordedMonoHash& h : recordedMonoHashes())
    {
        if (h.estimates == estimateFingerprint() && std::string(h.name) == reference.name)
            return h.bitsHash;
    }
    return std::nullopt;
}

// Single-precision rounding through an inverse FFT of thousands of bins stays near 1e-6 of the
// signal; 2e-5 of a block's L1 norm leaves room for that and nothing more.
constexpr double roundingBound = 2.0e-5;

class EngineSketchTest : public testing::TestWithParam<Scenario>
{
};

TEST_P(EngineSketchTest, OutputMatchesTheRecordedReference)
{
    const Scenario s = GetParam();
    const Recorded* reference = nullptr;
    for (const Recorded& r : recorded())
    {
        if (s.name() == r.name)
            reference = &r;
    }
    ASSERT_NE(reference, nullptr);
    const engineRun::Processed r = runScenario(s);
    ASSERT_EQ(r.out.size(), reference->channels.size());
    for (std::size_t c = 0; c < r.out.size(); ++c)
    {
        const ChannelSketch now = sketch(r.out[c]);
        const ChannelSketch& then = reference->channels[c];
        ASSERT_EQ(now.blocks.size(), then.blocks.size());
        double largestL1 = 0.0;
        for (const BlockSketch& b : then.blocks)
            largestL1 = std::max(largestL1, b.l1);
        EXPECT_GT(largestL1, 100.0) << "the scenario must make sound";
        for (std::size_t b = 0; b < now.blocks.size(); ++b)
        {
            // Silence must stay exactly silent; elsewhere the bound scales with the block.
            const double allowed = roundingBound * then.blocks[b].l1;
            EXPECT_NEAR(now.blocks[b].l1, then.blocks[b].l1, allowed) << "channel " << c << " block " << b;
            for (int p = 0; p < projections; ++p)
                EXPECT_NEAR(now.blocks[b].projection[p], then.blocks[b].projection[p], allowed)
                    << "channel " << c << " block " << b << " projection " << p;
        }
        // One channel carries no stereo arithmetic: nothing in its path is reordered.
        if (s.channels == 1)
        {
            if (const std::optional<std::uint64_t> expectedBits = expectedMonoHash(*reference))
            {
                EXPECT_EQ(now.bitsHash, *expectedBits) << "mono output no longer bit-identical";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, EngineSketchTest, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name(); });
} // namespace
