// Controls chunks of hostile entries, damaged at random (ChunkFuzz.h). A read past the record fails
// under AddressSanitizer (the records are allocated without slack); a chunk the reader refuses leaves
// no entries behind and, read by an effect, changes none of its parameters; one it takes leaves every
// parameter finite and in range, and asks the host for no value that is not a number. A controls
// chunk the effect calls equal to its state changes nothing when read, and the effect's own chunk
// always compares equal.
//
// MELVORA_AAX_CHUNK_FUZZ_COUNT (chunks per test) and MELVORA_AAX_CHUNK_FUZZ_SEED run it longer by hand.

#include "tests/hosts/aax/effect/ChunkFuzz.h"
#include "tests/hosts/aax/effect/ChunkRecordBuffer.h"
#include "tests/hosts/aax/effect/FakeEffectHost.h"
#include "tests/hosts/aax/effect/TestEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace melvora::test
{
namespace
{
TEST(ChunkFuzz, DamagedChunksNeverReadOutsideTheirRecord)
{
    const auto settings = ChunkFuzzSettings::fromEnvironment();
    ChunkFuzzer fuzzer(settings.seed);
    std::int64_t refused = 0;
    for (std::int64_t i = 0; i < settings.count; ++i)
    {
        auto buffer = fuzzer.damagedChunk(AAX_CEffectParameters::controlsChunkId);
        AAX_CChunkDataParser parser;
        parser.PutInt32("stale", 1);
        if (!parser.ParseChunkData(buffer.record()))
        {
            ++refused;
            ASSERT_TRUE(parser.Entries().empty()) << "chunk " << i << ", seed " << settings.seed;
        }
    }
    // The mutations must reach both outcomes, or the run proves little.
    EXPECT_GT(refused, settings.count / 10);
    EXPECT_LT(refused, settings.count);
}

TEST(ChunkFuzz, ARefusedChunkChangesNoParameter)
{
    const auto settings = ChunkFuzzSettings::fromEnvironment(5000);
    FakeEffectHost host;
    HeldEffect effect;
    host.committer = effect.host();
    ASSERT_EQ(effect.host()->AttachHost(host.unknown()), 0);

    std::vector<std::string> names(TestEffect::names.begin(), TestEffect::names.end());
    names.emplace_back(AAX_CEffectParameters::masterBypassIdentifier);
    ChunkFuzzer fuzzer(settings.seed + 1, names);
    const auto values = [&]
    {
        std::vector<float> now;
        for (const auto& name : names)
            now.push_back(effect->value(name.c_str()));
        return now;
    };

    const auto ownChunkIsEqual = [&]
    {
        std::uint32_t size = 0;
        effect.host()->ChunkSize(AAX_CEffectParameters::controlsChunkId, &size);
        ChunkRecordBuffer own(size);
        own.record()->chunkId = AAX_CEffectParameters::controlsChunkId;
        bool equal = false;
        return effect.host()->WriteChunk(AAX_CEffectParameters::controlsChunkId, own.record()) == 0 &&
               effect.host()->CompareChunk(own.record(), &equal) == 0 && equal;
    };
    // The fake host logs values as std::to_string writes them.
    const auto askedForANonNumber = [&]
    {
        const auto calls = host.calls();
        return std::any_of(calls.begin(), calls.end(),
                           [](const std::string& call)
                           { return call.find("nan") != std::string::npos || call.find("inf") != std::string::npos; });
    };

    std::int64_t refused = 0;
    std::int64_t changing = 0;
    for (std::int64_t i = 0; i < settings.count; ++i)
    {
        auto buffer = fuzzer.damagedChunk(AAX_CEffectParameters::controlsChunkId);
        const auto before = values();
        bool equal = false;
        ASSERT_EQ(effect.host()->CompareChunk(buffer.record(), &equal), 0);
        // A record of another identifier is equal whatever it holds.
        equal = equal && buffer.record()->chunkId == AAX_CEffectParameters::controlsChunkId;
        const auto result = effect.host()->ReadChunk(AAX_CEffectParameters::controlsChunkId, buffer.record());
        const auto after = values();
        if (result != 0 || equal)
        {
            refused += result != 0;
            ASSERT_EQ(after, before) << "chunk " << i << ", seed " << settings.seed << ", result " << result;
        }
        else
        {
            changing += after != before;
            for (const float value : after)
                ASSERT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f) << "chunk " << i;
        }
        ASSERT_FALSE(askedForANonNumber())
            << "chunk " << i << ", seed " << settings.seed << "; " << testing::PrintToString(host.calls());
        ASSERT_TRUE(ownChunkIsEqual()) << "chunk " << i << ", seed " << settings.seed;
        host.clear();
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(changing, 0);
    effect.host()->DetachHost();
}
} // namespace
} // namespace melvora::test
