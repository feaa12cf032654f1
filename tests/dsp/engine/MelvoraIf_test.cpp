/*
 * Tests the engine's public interface: that the factory sizes FFT, hop, latency and frame pool by
 * sample rate, refuses unsupported rates and channel counts, and returns outOfMemory with nothing
 * left allocated when an allocation fails partway. It then checks every setter against the values
 * it must take and refuse, and checks the output delay that setBlockSize reports. Each test holds
 * its engine in an EngineHandle, whose status and engine fields are read after construction.
 * ScopedHookLedger supplies the allocation count and the injected failures.
 */
#include "dsp/engine/MelvoraIf.h"

#include "dsp/engine/Melvora.h"
#include "tests/dsp/engine/EngineRun.h"
#include "tests/dsp/engine/HookLedger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using engineRun::EngineHandle;
// Non-finite inputs, used as refused values for rates and controls alike.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Rate, FFT size, hop, latency and frame-pool entries (analysis ring + 1) as the engine's size
// table gives them.
struct SizeCase
{
    float rate;
    int fftSize;
    int latency;
    // Each latency is a whole number of hops: 6656 = 13 × 512 at 44100 Hz, 2816 = 11 × 256 at
    // 11025 Hz.
    int poolEntries;
};

class FactorySizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P(FactorySizes, FollowTheRate)
{
    const SizeCase c = GetParam();
    // The expected sizes do not depend on the channel count, so mono and stereo are checked
    // against the same case.
    for (int channels = 1; channels <= 2; ++channels)
    {
        EngineHandle h(1024, c.rate, channels);
        ASSERT_EQ(h.status, melvoraStatus::ok);
        ASSERT_NE(h.engine, nullptr);
        // A reference dynamic_cast throws std::bad_cast if the engine is not a Melvora. The cast
        // is needed because the FFT, hop and pool getters are read through Melvora, not the
        // interface.
        const auto& engine = dynamic_cast<const Melvora&>(*h.engine);
        EXPECT_EQ(engine.getFftSize(), c.fftSize);
        // For example, 4096 / 8 = 512 at 44100 Hz.
        EXPECT_EQ(engine.getHopSize(), c.fftSize / 8);
        EXPECT_EQ(h.engine->getLatency(), c.latency);
        EXPECT_EQ(engine.getFramePoolSize(), c.poolEntries);
    }
}

// Test names come from the integer rate, e.g. "44100".
INSTANTIATE_TEST_SUITE_P(Engine, FactorySizes,
                         testing::Values(SizeCase{11025.0f, 2048, 2816, 26}, SizeCase{22050.0f, 2048, 3328, 41},
                                         SizeCase{44100.0f, 4096, 6656, 41}, SizeCase{48000.0f, 4096, 7168, 45},
                                         SizeCase{96000.0f, 8192, 14336, 45}, SizeCase{192000.0f, 16384, 28672, 45}),
                         [](const testing::TestParamInfo<SizeCase>& info)
                         { return std::to_string(static_cast<int>(info.param.rate)); });

TEST(Factory, RefusesUnsupportedConfigurationsWithNoEngine)
{
    struct Refused
    {
        float rate;
        int channels;
    };
    // Covers a rate just below the lowest accepted one, zero, negative, NaN, infinite and huge
    // rates, and channel counts outside one and two.
    const Refused cases[] = {
        {10000.0f, 1}, {11024.9f, 2}, {0.0f, 1},      {-44100.0f, 1}, {nan, 1},      {inf, 2},
        {1.0e9f, 1},   {44100.0f, 0}, {44100.0f, -1}, {44100.0f, 3},  {48000.0f, 8},
    };
    EngineHandle existing(1024, 11025.0f, 1);
    for (const Refused& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        // Starting from a live engine's pointer shows that a refusal overwrites the caller's
        // pointer with null instead of leaving it as it was.
        MelvoraIf* engine = existing.engine; // a value the factory must clear
        EXPECT_EQ(MelvoraIf::CreateInstance(engine, 1024, c.rate, c.channels), melvoraStatus::rejected);
        EXPECT_EQ(engine, nullptr);
    }
}

TEST(Factory, DestroyReleasesAndClearsThePointer)
{
    MelvoraIf* engine = nullptr;
    // Destroying a null pointer is itself a refusal.
    EXPECT_EQ(MelvoraIf::DestroyInstance(engine), melvoraStatus::rejected);
    ASSERT_EQ(MelvoraIf::CreateInstance(engine, 512, 11025.0f, 1), melvoraStatus::ok);
    EXPECT_EQ(MelvoraIf::DestroyInstance(engine), melvoraStatus::ok);
    EXPECT_EQ(engine, nullptr);
}

// Allocations of the build fail in turn: each time the factory reports 1, hands back no engine and
// leaves nothing allocated. A build makes over 2000 allocations, most of them in long runs of the
// same kind (frames, tracks), so every 11th one is made to fail, and the last.
TEST(Factory, OutOfMemoryAnywhereGivesStatusOneAndLeaksNothing)
{
    constexpr int stride = 11;
    for (int channels = 1; channels <= 2; ++channels)
    {
        int total = 0;
        {
            // An unlimited pass first counts the allocations of a full build and checks that
            // destroying the engine frees every one.
            ScopedHookLedger ledger;
            MelvoraIf* engine = nullptr;
            ASSERT_EQ(MelvoraIf::CreateInstance(engine, 1024, 11025.0f, channels), melvoraStatus::ok);
            total = ledger.allocations();
            MelvoraIf::DestroyInstance(engine);
            EXPECT_EQ(ledger.outstanding(), 0);
        }
        ASSERT_GT(total, 0);
        std::vector<int> failing;
        // With allowed = n, the first n allocations succeed and allocation n fails, so 0 fails the
        // very first one. If the total were 100, the list would be 0, 11, …, 99 and then 99 again.
        for (int allowed = 0; allowed < total; allowed += stride)
            failing.push_back(allowed);
        failing.push_back(total - 1);
        for (const int allowed : failing)
        {
            ScopedHookLedger ledger(allowed);
            MelvoraIf* engine = nullptr;
            // ASSERT stops at the first failing point, so later failure points are not run after a
            // miss.
            ASSERT_EQ(MelvoraIf::CreateInstance(engine, 1024, 11025.0f, channels), melvoraStatus::outOfMemory)
                << "allocation " << allowed << " of " << total << " failing";
            EXPECT_EQ(engine, nullptr);
            ASSERT_EQ(ledger.outstanding(), 0) << "allocation " << allowed << " failing";
        }
    }
}

// One control: its value after creation, values it takes and values it refuses (each refusal
// keeps the value before it).
struct ControlCase
{
    const char* name;
    // std::function can wrap the member function pointers below, taking the engine as its first
    // argument.
    std::function<int(MelvoraIf&, float)> set;
    std::function<float(const MelvoraIf&)> get;
    float initial;
    std::vector<float> accepted;
    std::vector<float> refused;
};

TEST(Setters, AcceptTheirRangeAndRefuseEverythingElseKeepingTheValue)
{
    // The reference bounds are exclusive: 340 and 540 are refused, while 340.01 and 539.9 are
    // taken.
    const std::vector<ControlCase> cases = {
        {"Sensitivity",
         &MelvoraIf::setSensitivity,
         &MelvoraIf::getSensitivity,
         0.25f,
         {0.0f, 0.6f, 1.0f},
         {-0.001f, 1.001f, nan, inf, -inf}},
        {"Transients",
         &MelvoraIf::setTransients,
         &MelvoraIf::getTransients,
         1.0f,
         {0.0f, 1.5f, 0.7f},
         {-0.001f, 1.6f, nan, inf}},
        {"Smoothing",
         &MelvoraIf::setSmoothing,
         &MelvoraIf::getSmoothing,
         46.0f,
         {0.0f, 300.0f, 12.5f},
         {-0.5f, 300.5f, nan, inf}},
        {"PitchCorrect",
         &MelvoraIf::setPitchCorrect,
         &MelvoraIf::getPitchCorrect,
         0.0f,
         {1.0f, 0.0f, 0.5f},
         {-0.01f, 1.01f, nan, inf}},
        {"InputReference",
         &MelvoraIf::setInputReference,
         &MelvoraIf::getInputReference,
         440.0f,
         {341.0f, 539.9f, 432.0f},
         {340.0f, 540.0f, 0.0f, nan, inf}},
        {"OutputReference",
         &MelvoraIf::setOutputReference,
         &MelvoraIf::getOutputReference,
         440.0f,
         {340.01f, 539.0f, 415.0f},
         {340.0f, 540.0f, -440.0f, nan, -inf}},
    };
    EngineHandle h(1024, 44100.0f, 2);
    ASSERT_EQ(h.status, melvoraStatus::ok);
    MelvoraIf& engine = *h.engine;
    for (const ControlCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exact float comparison: accepted values must be stored unchanged.
        EXPECT_EQ(c.get(engine), c.initial);
        for (const float v : c.accepted)
        {
            EXPECT_EQ(c.set(engine, v), melvoraStatus::ok) << v;
            EXPECT_EQ(c.get(engine), v);
            // Each refused value is tried after every accepted one, so keeping the previous value
            // is checked against several different values.
            for (const float bad : c.refused)
            {
                EXPECT_EQ(c.set(engine, bad), melvoraStatus::rejected) << bad;
                EXPECT_EQ(c.get(engine), v) << "after refusing " << bad;
            }
        }
    }
}

TEST(Setters, NoteShiftsAndEnablesTakeNotesZeroToElevenOnly)
{
    EngineHandle h(1024, 48000.0f, 1);
    ASSERT_EQ(h.status, melvoraStatus::ok);
    MelvoraIf& engine = *h.engine;
    for (int note = 0; note < 12; ++note)
    {
        EXPECT_EQ(engine.getNoteShift(note), 0.0f);
        EXPECT_TRUE(engine.isNoteEnabled(note));
    }
    EXPECT_EQ(engine.setNoteShift(3, -1.25f), melvoraStatus::ok);
    EXPECT_EQ(engine.setNoteShift(11, 24.0f), melvoraStatus::ok);
    EXPECT_EQ(engine.setNoteEnabled(0, false), melvoraStatus::ok);
    EXPECT_EQ(engine.getNoteShift(3), -1.25f);
    EXPECT_EQ(engine.getNoteShift(11), 24.0f);
    EXPECT_FALSE(engine.isNoteEnabled(0));

    // Out-of-range notes, including both int extremes, are refused by both setters and read back
    // as shift 0 and disabled.
    for (const int note : {12, 13, -1, -12, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        SCOPED_TRACE(note);
        EXPECT_EQ(engine.setNoteShift(note, 1.0f), melvoraStatus::rejected);
        EXPECT_EQ(engine.setNoteEnabled(note, true), melvoraStatus::rejected);
        EXPECT_EQ(engine.getNoteShift(note), 0.0f);
        EXPECT_FALSE(engine.isNoteEnabled(note));
    }
    for (const float bad : {nan, inf, -inf})
    {
        // Note 3 must keep the -1.25 it was given earlier.
        EXPECT_EQ(engine.setNoteShift(3, bad), melvoraStatus::rejected);
        EXPECT_EQ(engine.getNoteShift(3), -1.25f);
    }
}

TEST(Setters, SetBlockSizeReportsTheOutputDelayWhichResetKeeps)
{
    EngineHandle h(1024, 44100.0f, 1);
    ASSERT_EQ(h.status, melvoraStatus::ok);
    // Before any input: the block plus the latency, in whole hops (7680 = 15 hops of 512).
    EXPECT_EQ(h.engine->getOutputDelay(), 7680);
    EXPECT_EQ(h.engine->setBlockSize(1000), 7680) << "6656 + 1000 rounded up to whole hops";
    // 6656 + 1024 = 7680 is exactly 15 hops, so no rounding is needed and the delay is unchanged.
    EXPECT_EQ(h.engine->setBlockSize(1024), 7680);
    // Zero is the status reset returns on success, and the reported delay survives the reset.
    EXPECT_EQ(h.engine->reset(), 0);
    EXPECT_EQ(h.engine->getOutputDelay(), 7680);
}
} // namespace
