// Controls chunks damaged at random: bytes flipped, data cut, size fields set to anything up to the
// record's end or far beyond it, noise spliced in. A read past the record fails under
// AddressSanitizer (the records are allocated without slack); a chunk the reader refuses leaves no
// entries behind and, read by an effect, changes none of its parameters; one it takes leaves every
// parameter finite and in range.
//
// MELVORA_AAX_CHUNK_FUZZ_COUNT (chunks per test) and MELVORA_AAX_CHUNK_FUZZ_SEED run it longer by hand.

#include "tests/hosts/aax/effect/ChunkFuzz.h"
#include "tests/hosts/aax/effect/FakeEffectHost.h"
#include "tests/hosts/aax/effect/TestEffect.h"

#include <gtest/gtest.h>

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
        auto buffer = fuzzer.damagedChunk();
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
    const auto values = [&] {
        std::vector<float> now;
        for (const auto& name : names)
            now.push_back(effect->value(name.c_str()));
        return now;
    };

    std::int64_t refused = 0;
    std::int64_t changing = 0;
    for (std::int64_t i = 0; i < settings.count; ++i)
    {
        auto buffer = fuzzer.damagedChunk();
        const auto before = values();
        const auto result = effect.host()->ReadChunk(AAX_CEffectParameters::controlsChunkId, buffer.record());
        const auto after = values();
        if (result != 0)
        {
            ++refused;
            ASSERT_EQ(after, before) << "chunk " << i << ", seed " << settings.seed;
        }
        else
        {
            changing += after != before;
            for (const float value : after)
                ASSERT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f) << "chunk " << i;
        }
        host.clear();
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(changing, 0);
    effect.host()->DetachHost();
}
} // namespace
} // namespace melvora::test
