// The built Melvora.aaxplugin's own chunks, fuzzed through the test host. Controls chunks: hostile
// entries under the effect's parameter names (ChunkFuzz.h), read and compared. State chunks 'mlVL':
// the effect's document damaged in its bytes, its text and its tree (StateChunkMaker.h), in records
// damaged as the controls chunks' are. Neither may crash, read past its record (AddressSanitizer),
// leave a parameter outside [0, 1] or ask the host for a value that is not a number; a refused
// controls chunk, or one the effect calls equal to its state, changes nothing, and the effect's own
// controls chunk always compares equal. In the end the first state, restored, comes back byte for byte.
//
// MELVORA_AAX_CHUNK_FUZZ_COUNT (chunks per test) and MELVORA_AAX_CHUNK_FUZZ_SEED run it longer by hand.

#include "hosts/aax/effect/AAX_CEffectParameters.h"
#include "hosts/aax/melvora/MelvoraAaxDescription.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/text/AAX_CString.h"
#include "tests/built-plugin/StateChunkMaker.h"
#include "tests/hosts/aax/effect/ChunkFuzz.h"
#include "tests/hosts/aax/melvora/AaxMelvoraChecks.h"
#include "tests/hosts/aax/melvora/AaxMelvoraInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace melvora::test
{
namespace
{
using aax_test_host::AutomationCall;

constexpr std::uint32_t controlsChunkId = AAX_CEffectParameters::controlsChunkId;
constexpr std::uint32_t stateChunkId = melvora_aax_description::stateChunkId;

// Small defaults for the suite (a controls chunk costs some 0.1 ms here, a state chunk some 0.6 ms,
// sanitized); a run by hand takes 10^6.
constexpr std::int64_t defaultControlsChunks = 2000;
constexpr std::int64_t defaultStateChunks = 300;

class MelvoraAaxChunkFuzz : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(aaxModule().Loaded()) << aaxModule().Error();
        instance = std::make_unique<AaxMelvoraInstance>();
        std::int32_t count = 0;
        ASSERT_EQ(effect().CountParameters(&count), 0);
        for (std::int32_t i = 0; i < count; ++i)
        {
            AAX_CString identifier;
            ASSERT_EQ(effect().IdentifierAtIndex(i, &identifier), 0);
            identifiers.emplace_back(identifier.Get());
        }
        ASSERT_GT(identifiers.size(), 10u);
        // Past the plug-in's rule that drops a parameter's first host changes, so that chunks can
        // change values.
        for (const auto& identifier : identifiers)
            for (int i = 0; i < 11; ++i)
                effect().ApplyNormalizedValue(identifier.c_str(), i % 2 == 0 ? 0.25 : 0.5, 0);
        instance->host().Automation().TakeCalls();
    }

    void TearDown() override
    {
        instance.reset();
        EXPECT_EQ(aaxModule().canUnloadNow(nullptr), 0);
    }

    AAX_IACFEffectParameters& effect() const { return instance->effect(); }

    std::vector<double> values() const
    {
        std::vector<double> now;
        for (const auto& identifier : identifiers)
        {
            double value = -1.0;
            effect().CurrentNormalizedValue(identifier.c_str(), &value);
            now.push_back(value);
        }
        return now;
    }

    // The first value outside [0, 1] (a NaN included), or empty.
    std::string outOfRange(const std::vector<double>& now) const
    {
        for (std::size_t i = 0; i < now.size(); ++i)
            if (!(now[i] >= 0.0 && now[i] <= 1.0))
                return identifiers[i] + " = " + std::to_string(now[i]);
        return {};
    }

    // A request or report since the last call that carries a value that is not a number in [0, 1].
    std::string strangeHostCall() const
    {
        for (const auto& call : instance->host().Automation().TakeCalls())
            if ((call.kind == AutomationCall::Kind::Request || call.kind == AutomationCall::Kind::Report) &&
                !(call.value >= 0.0 && call.value <= 1.0))
                return call.parameterId + " " + std::to_string(call.value);
        return {};
    }

    bool ownControlsChunkIsEqual() const
    {
        auto buffer = ChunkRecordBuffer::withData(instance->saveChunk(controlsChunkId));
        buffer.record()->chunkId = controlsChunkId;
        bool equal = false;
        return effect().CompareChunk(buffer.record(), &equal) == 0 && equal;
    }

    std::unique_ptr<AaxMelvoraInstance> instance;
    std::vector<std::string> identifiers;
};

TEST_F(MelvoraAaxChunkFuzz, ControlsChunksAreRefusedOrReadSafely)
{
    const auto settings = ChunkFuzzSettings::fromEnvironment(defaultControlsChunks);
    ChunkFuzzer fuzzer(settings.seed, identifiers, stateChunkId);
    std::int64_t refused = 0;
    std::int64_t changing = 0;
    for (std::int64_t i = 0; i < settings.count; ++i)
    {
        SCOPED_TRACE(testing::Message() << "chunk " << i << ", seed " << settings.seed);
        auto buffer = fuzzer.damagedChunk(controlsChunkId);
        const auto before = values();
        bool equal = false;
        ASSERT_EQ(effect().CompareChunk(buffer.record(), &equal), 0);
        // A record of another identifier is no controls chunk: the comparison does not look into it.
        equal = equal && buffer.record()->chunkId == controlsChunkId;
        const auto result = effect().ReadChunk(controlsChunkId, buffer.record());
        ASSERT_TRUE(result == 0 || result == AAX_ERROR_MALFORMED_CHUNK) << result;
        const auto after = values();
        if (result != 0 || equal)
        {
            ASSERT_EQ(after, before) << "result " << result;
        }
        refused += result != 0;
        changing += after != before;
        ASSERT_EQ(outOfRange(after), "");
        ASSERT_EQ(strangeHostCall(), "");
        ASSERT_TRUE(ownControlsChunkIsEqual());
    }
    // The mutations must reach both outcomes, or the run proves little.
    EXPECT_GT(refused, 0);
    EXPECT_GT(changing, 0);
}

TEST_F(MelvoraAaxChunkFuzz, StateChunksAreRefusedOrReadSafely)
{
    const auto settings = ChunkFuzzSettings::fromEnvironment(defaultStateChunks);
    const auto saved = instance->saveChunk(stateChunkId);
    const auto document = documentOf(saved);
    ASSERT_FALSE(document.empty());
    ChunkMaker maker(settings.seed);
    ChunkFuzzer fuzzer(settings.seed, {}, controlsChunkId);
    const auto bytesOf = [](const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const unsigned char*>(block.getData());
        return std::vector<unsigned char>(data, data + block.getSize());
    };

    std::int64_t read = 0;
    for (std::int64_t i = 0; i < settings.count; ++i)
    {
        SCOPED_TRACE(testing::Message() << "chunk " << i << ", seed " << settings.seed);
        juce::MemoryBlock data;
        switch (maker.below(4))
        {
        case 0:
            data = maker.mutateBytes(chunks::documentBlock(document));
            break;
        case 1:
            data = chunks::documentBlock(maker.mutateText(document));
            break;
        case 2:
            data = chunks::documentBlock(maker.mutateDocument(document));
            break;
        default:
            data = maker.effectPart(document, static_cast<Poison>(maker.below(static_cast<int>(Poison::count))));
            break;
        }
        auto buffer = fuzzer.damaged(bytesOf(data), stateChunkId);
        bool equal = false;
        ASSERT_EQ(effect().CompareChunk(buffer.record(), &equal), 0);
        const auto result = effect().ReadChunk(stateChunkId, buffer.record());
        ASSERT_TRUE(result == 0 || result == AAX_ERROR_MALFORMED_CHUNK) << result;
        read += result == 0;
        ASSERT_EQ(outOfRange(values()), "");
        ASSERT_EQ(strangeHostCall(), "");
    }
    EXPECT_GT(read, settings.count / 2);

    ASSERT_EQ(instance->restoreChunk(stateChunkId, saved), 0);
    EXPECT_TRUE(waitFor([&] { return instance->saveChunk(stateChunkId) == saved; }));
    EXPECT_EQ(outOfRange(values()), "");
}
} // namespace
} // namespace melvora::test
