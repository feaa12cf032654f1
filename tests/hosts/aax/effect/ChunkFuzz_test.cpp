// Controls chunks damaged at random: bytes flipped, data cut, size fields set to anything up to the
// record's end or far beyond it, entries spliced in. A read past the record fails under
// AddressSanitizer (the records are allocated without slack); a chunk the reader refuses must leave
// no entries behind.
//
// MELVORA_AAX_CHUNK_FUZZ_COUNT (chunks) and MELVORA_AAX_CHUNK_FUZZ_SEED run it longer by hand.

#include "tests/hosts/aax/effect/ChunkFuzz.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace melvora::test
