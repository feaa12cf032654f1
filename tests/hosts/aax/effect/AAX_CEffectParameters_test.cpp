// The effect-parameters base as a host drives it: attach and detach, parameter operations, the
// change count, and the controls chunk written, read back and compared.

#include "hosts/aax/results/AAX_Results.h"
#include "tests/hosts/aax/effect/ChunkRecordBuffer.h"
#include "tests/hosts/aax/effect/FakeEffectHost.h"
#include "tests/hosts/aax/effect/TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace melvora::test
{
namespace
{
constexpr std::uint32_t controls = AAX_CEffectParameters::controlsChunkId;

// Reports 4 bytes on every Invoke. A slot using it always has data to post.
class AlwaysPacks final : public AAX_IPacketHandler
{
public:
    AlwaysPacks* Duplicate() const override { return new AlwaysPacks(*this); }
    std::int32_t Invoke(const char*, AAX_CPacketSlot& slot) const override
    {
        slot.dataSize = 4;
        return 0;
    }
};

// Each test starts attached to a fresh fake host and ends detached. The committer is set before
// the attach.
class EffectParameters : public testing::Test
{
protected:
    void SetUp() override
    {
        host.committer = effect.host();
        ASSERT_EQ(effect.host()->AttachHost(host.unknown()), 0);
    }
    void TearDown() override { effect.host()->DetachHost(); }

    // Asks for the size first and allocates the record to exactly that size. A record of another
    // size is refused, as the 64-byte case below shows.
    ChunkRecordBuffer savedControls()
    {
        std::uint32_t size = 0;
        EXPECT_EQ(effect.host()->ChunkSize(controls, &size), 0);
        ChunkRecordBuffer buffer(size);
        buffer.record()->chunkId = controls;
        EXPECT_EQ(effect.host()->WriteChunk(controls, buffer.record()), 0);
        return buffer;
    }

    FakeEffectHost host;
    HeldEffect effect;
};

// Counts the register calls by prefix. The rfind at position 0 matches only calls that start with
// "register ".
TEST_F(EffectParameters, AttachRegistersEveryParameterAndDetachGivesEverythingBack)
{
    std::int32_t count = 0;
    effect.host()->CountParameters(&count);
    EXPECT_EQ(count, 4);
    const auto calls = host.calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.rfind("register ", 0) == 0; }), 4);

    // A packet that always has data: after detach it must find no controller rather than a freed one.
    effect->dispatcher().AddParameterPacket("Gain", 9, AlwaysPacks());
    host.clear();
    effect.host()->DetachHost();
    // Exactly four calls, one per registered parameter. Every host reference taken at attach is
    // back.
    EXPECT_EQ(host.calls().size(), 4u); // four unregistrations
    EXPECT_EQ(host.references(), 0);
    effect.host()->CountParameters(&count);
    EXPECT_EQ(count, 0);
    // After detach, the dirty always-packing slot still posts nothing and the call answers
    // AAX_ERROR_NULL_OBJECT.
    EXPECT_EQ(effect.host()->PostParameterPackets(), AAX_ERROR_NULL_OBJECT) << "no host left to post to";
    // The same object attaches again, which also leaves TearDown an attached effect to detach.
    ASSERT_EQ(effect.host()->AttachHost(host.unknown()), 0);
}

// The effect adds one live object for its scope. Its destruction without DetachHost still leaves
// the host with no references and the live count at its start.
TEST(EffectParametersLifetime, ReleasedWithoutDetachItStillGivesBackTheHostsReferences)
{
    FakeEffectHost host;
    const auto before = CACFUnknown::LiveObjectCount();
    {
        HeldEffect effect;
        EXPECT_EQ(CACFUnknown::LiveObjectCount(), before + 1);
        ASSERT_EQ(effect.host()->AttachHost(host.unknown()), 0);
        EXPECT_GT(host.references(), 0);
    }
    EXPECT_EQ(host.references(), 0);
    EXPECT_EQ(CACFUnknown::LiveObjectCount(), before);
}

// Unknown identifiers answer in two ways. Name lookups return 0 with an empty text. Value and
// index lookups return AAX_ERROR_INVALID_PARAMETER_ID, and the index is set to -1. Index 4 is one
// past the four parameters.
TEST_F(EffectParameters, LookupsAnswerUnknownIdentifiersAsTheirRowsSay)
{
    AAX_CString text("x");
    EXPECT_EQ(effect.host()->ParameterName("Nope", &text), 0);
    EXPECT_STREQ(text.Get(), "");
    text = "x";
    EXPECT_EQ(effect.host()->ShortParameterName("Nope", &text, 4), 0);
    EXPECT_STREQ(text.Get(), "");
    double value = 0.0;
    EXPECT_EQ(effect.host()->CurrentNormalizedValue("Nope", &value), AAX_ERROR_INVALID_PARAMETER_ID);
    std::int32_t index = 5;
    EXPECT_EQ(effect.host()->ParameterIndex("Nope", &index), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(effect.host()->IdentifierAtIndex(4, &text), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect.host()->ShortParameterName("Gain", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);

    effect.host()->MasterBypassId(&text);
    EXPECT_STREQ(text.Get(), "MasterBypassID");
    // Limit 0 gives an empty name with success. Limit 3 cuts "Gain" to "Gai".
    EXPECT_EQ(effect.host()->ShortParameterName("Gain", &text, 0), 0);
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(effect.host()->ShortParameterName("Gain", &text, 3), 0);
    EXPECT_STREQ(text.Get(), "Gai");
}

TEST_F(EffectParameters, HostValuesChangeParametersAndCountChanges)
{
    std::int32_t changes = -1;
    effect.host()->ChangeCount(&changes);
    EXPECT_EQ(changes, 0);

    // The request reaches the value only through the host's commit. Applying the same value again
    // is not counted, so the count ends at 1, not 2.
    EXPECT_EQ(effect.host()->RequestNormalizedValue("Gain", 0.75), 0); // the host commits it
    EXPECT_EQ(effect->value("Gain"), 0.75f);
    EXPECT_EQ(effect.host()->ApplyNormalizedValue("Gain", 0.75, 0), 0); // the same value again
    effect.host()->ChangeCount(&changes);
    EXPECT_EQ(changes, 1);

    // From the default 0.5, a relative step of 5.0 clamps to 1.0. A step of -5.0 clamps to 0.0.
    EXPECT_EQ(effect.host()->RequestRelativeValue("Mix", 5.0), 0);
    EXPECT_EQ(effect->value("Mix"), 1.0f);
    EXPECT_EQ(effect.host()->ApplyNormalizedValueRelative("Mix", -5.0), 0);
    EXPECT_EQ(effect->value("Mix"), 0.0f);

    // NaN and both infinities are refused by both the apply and the request paths; Tone keeps its
    // default of 0.5.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        EXPECT_EQ(effect.host()->ApplyNormalizedValue("Tone", bad, 0), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(effect.host()->RequestNormalizedValue("Tone", bad), AAX_ERROR_INVALID_ARGUMENT);
    }
    EXPECT_EQ(effect->value("Tone"), 0.5f);
}

TEST_F(EffectParameters, TheControlsChunkComesBackBitForBitAndRestoresEveryValue)
{
    effect.host()->ApplyNormalizedValue("Gain", 0.125, 0);
    effect.host()->ApplyNormalizedValue("Mix", 1.0 / 3.0, 0);
    effect.host()->ApplyNormalizedValue(AAX_CEffectParameters::masterBypassIdentifier, 1.0, 0);
    auto saved = savedControls();
    EXPECT_STREQ(saved.record()->name, "Complete Controls State");
    EXPECT_EQ(saved.record()->version, -1);
    // Three entries of 8 + 8 bytes ("d_Gain", "d_Mix", "d_Tone" and their NULs padded to 8), and the
    // header word; the bypass is not saved.
    EXPECT_EQ(saved.record()->size, 4 + 3 * 16);

    // A chunk compared right after being written answers equal.
    bool equal = false;
    EXPECT_EQ(effect.host()->CompareChunk(saved.record(), &equal), 0);
    EXPECT_TRUE(equal);

    // Two saved values change, so the comparison becomes unequal. The bypass is also set to 0.0 so
    // that reading can be seen to leave it alone.
    effect.host()->ApplyNormalizedValue("Gain", 0.9, 0);
    effect.host()->ApplyNormalizedValue("Mix", 0.9, 0);
    effect.host()->ApplyNormalizedValue(AAX_CEffectParameters::masterBypassIdentifier, 0.0, 0);
    EXPECT_EQ(effect.host()->CompareChunk(saved.record(), &equal), 0);
    EXPECT_FALSE(equal);

    EXPECT_EQ(effect.host()->ReadChunk(controls, saved.record()), 0);
    EXPECT_EQ(effect->value("Gain"), 0.125f);
    EXPECT_EQ(effect->value("Mix"), static_cast<float>(1.0 / 3.0));
    // Still 0.0 after the read, because the chunk holds no bypass entry.
    EXPECT_EQ(effect->value(AAX_CEffectParameters::masterBypassIdentifier), 0.0f);
    // Saving again after the read gives the same bytes. The float values round-trip through the
    // chunk's doubles exactly, 1/3 included.
    EXPECT_EQ(savedControls().data(), saved.data());
}

TEST_F(EffectParameters, WritingNeedsTheSizeOfTheSameContents)
{
    ChunkRecordBuffer buffer(64);
    // The 64 bytes are not the size ChunkSize reports. The write is refused before the record is
    // touched.
    EXPECT_EQ(effect.host()->WriteChunk(controls, buffer.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(buffer.record()->size, 64); // untouched

    std::uint32_t size = 0;
    EXPECT_EQ(effect.host()->ChunkSize(aaxFourCharCode("nope"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    std::uint32_t id = 1;
    // Only index 0 exists. On failure the id is set to 0.
    EXPECT_EQ(effect.host()->ChunkIdAtIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);

    bool equal = false;
    buffer.record()->chunkId = aaxFourCharCode("nope");
    // A chunk of another id is not compared and counts as equal.
    EXPECT_EQ(effect.host()->CompareChunk(buffer.record(), &equal), 0);
    EXPECT_TRUE(equal);
}

TEST_F(EffectParameters, AChunkWithAnUnusableValueChangesNothing)
{
    AAX_CChunkDataParser writer;
    writer.PutDouble("Gain", 0.25);
    writer.PutDouble("Mix", std::nan(""));
    ChunkRecordBuffer buffer(static_cast<std::size_t>(writer.MeasureChunkData()));
    writer.GetChunkData(buffer.record());
    buffer.record()->chunkId = controls;

    // The whole read is refused, and Gain stays at 0.5 even though its entry is valid and comes
    // before the NaN. Values are checked before any is set.
    EXPECT_EQ(effect.host()->ReadChunk(controls, buffer.record()), AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ(effect->value("Gain"), 0.5f);
    EXPECT_EQ(effect->value("Mix"), 0.5f);

    // Missing entries are not damage: those parameters keep their values.
    AAX_CChunkDataParser partial;
    partial.PutDouble("Gain", 0.25);
    ChunkRecordBuffer partialBuffer(static_cast<std::size_t>(partial.MeasureChunkData()));
    partial.GetChunkData(partialBuffer.record());
    EXPECT_EQ(effect.host()->ReadChunk(controls, partialBuffer.record()), 0);
    EXPECT_EQ(effect->value("Gain"), 0.25f);
    EXPECT_EQ(effect->value("Mix"), 0.5f);
}

// Names given twice: lookups go on from the previous hit, so the read must set exactly the entries
// that it checked, never the NaN behind them.
TEST_F(EffectParameters, AChunkThatGivesNamesTwiceSetsTheEntriesItChecked)
{
    AAX_CChunkDataParser writer;
    writer.PutDouble("Gain", 0.25);
    writer.PutDouble("Tone", 0.75);
    writer.PutDouble("Gain", 1.0);
    writer.PutDouble("Tone", std::nan(""));
    ChunkRecordBuffer buffer(static_cast<std::size_t>(writer.MeasureChunkData()));
    writer.GetChunkData(buffer.record());
    buffer.record()->chunkId = controls;

    // Cleared, so that only calls made by the read are checked below.
    host.clear();
    EXPECT_EQ(effect.host()->ReadChunk(controls, buffer.record()), 0);
    EXPECT_EQ(effect->value("Gain"), 0.25f);
    EXPECT_EQ(effect->value("Tone"), 0.75f);
    // No call the host saw carries "nan", so the NaN entry never reached the host.
    for (const auto& call : host.calls())
        EXPECT_EQ(call.find("nan"), std::string::npos) << call;
}
} // namespace
} // namespace melvora::test
