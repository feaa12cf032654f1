/*
 * Tests updateEnginePitchShifts, which gives each of the twelve engine notes a shift and then an
 * enable flag. A class moves to its mapped target the near way, within six semitones either side.
 * The transposition and the target's microtuning in cents / 100 are added to that move. Class i is
 * engine note (i + root) % 12, using the truncated root. The cases cover direction, call order,
 * inactive classes, the sum, out-of-range roots and allocation.
 */
#include "plugin/processor/EnginePitchShifts.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/RecordingEngine.h"
#include "tests/support/AllocationCounter.h"

#include <limits>

namespace
{
using tavrin::melvora::MappingManager;
using tavrin::melvora::StateModel;
using tavrin::melvora::updateEnginePitchShifts;
using tavrin::test::RecordingEngine;
using Mapping = MappingManager::Mapping;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// A whole number of semitones plus a transposition and cents / 100, summed in float: a few ulps of 30.
constexpr float shiftTolerance = 1e-5f;

// The identity mapping with only one class retargeted.
Mapping identityWith(int pitchClass, int target)
{
    Mapping m;
    m.setTarget(pitchClass, target);
    return m;
}

class EnginePitchShiftsTest : public tavrin::test::MessageThreadFixture
{
protected:
    void setCents(int pitchClass, float cents) { model.getMicrotuning(pitchClass)->setValue(cents, Source::Internal); }

    StateModel model;
    RecordingEngine engine;
};

// One direction case; test names come from name.
struct ShiftCase
{
    const char* name;
    int root;
    int pitchClass, target; // of the map, relative to the root
    int note;               // the engine note of that class
    float shift;
};

// For example, RootASharpDown puts class 3 on note (3 + 10) % 12 = 1, and target 11 is 8 up, so it
// goes 4 down to -4. A move of exactly six keeps its sign, while seven flips to five the other
// way.
const ShiftCase shiftCases[] = {
    {"RootCUpTheNearWay", 0, 11, 1, 11, 2.0f},  {"RootASharpDown", 10, 3, 11, 1, -4.0f},
    {"RootBDown", 11, 1, 11, 0, -2.0f},         {"SixUpStays", 0, 0, 6, 0, 6.0f},
    {"SevenUpGoesFiveDown", 0, 0, 7, 0, -5.0f}, {"SixDownStays", 0, 6, 0, 6, -6.0f},
    {"SevenDownGoesFiveUp", 0, 7, 0, 7, 5.0f},  {"RootMovesEveryNote", 5, 0, 1, 5, 1.0f},
};

class EnginePitchShiftCase : public EnginePitchShiftsTest, public ::testing::WithParamInterface<ShiftCase>
{
};

TEST_P(EnginePitchShiftCase, MovesTheClassToItsTargetWithinSixSemitones)
{
    const auto& c = GetParam();
    updateEnginePitchShifts(&engine, identityWith(c.pitchClass, c.target), static_cast<float>(c.root), 0.0f, model);

    EXPECT_NEAR(engine.shiftOf(c.note), c.shift, shiftTolerance);
    EXPECT_TRUE(engine.enabledOf(c.note));

    // Every other class maps to itself.
    for (int note = 0; note < 12; ++note)
        if (note != c.note)
        {
            EXPECT_EQ(engine.shiftOf(note), 0.0f) << "note " << note;
        }
}

INSTANTIATE_TEST_SUITE_P(Roots, EnginePitchShiftCase, ::testing::ValuesIn(shiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnginePitchShiftsTest, EachNoteGetsItsShiftThenItsEnableInClassOrder)
{
    Mapping m;
    m.setActive(2, false);
    // With root 10 the calls start at note 10 and wrap, so class 2, the disabled one, is note 0.
    updateEnginePitchShifts(&engine, m, 10.0f, 0.0f, model);

    // Twelve notes, each getting one shift call and one enable call.
    ASSERT_EQ(engine.calls.size(), 24u);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const auto note = (i + 10) % 12;
        const auto& shift = engine.calls[static_cast<std::size_t>(2 * i)];
        const auto& enable = engine.calls[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_EQ(shift.kind, RecordingEngine::Call::shift);
        EXPECT_EQ(shift.note, note);
        EXPECT_EQ(enable.kind, RecordingEngine::Call::enable);
        EXPECT_EQ(enable.note, note);
        EXPECT_EQ(enable.enabled, i != 2);
    }
}

TEST_F(EnginePitchShiftsTest, InactiveClassesCarryOnlyTheTransposition)
{
    Mapping silent;
    for (int i = 0; i < 12; ++i)
    {
        silent.setTarget(i, (i + 3) % 12);
        silent.setActive(i, false);
    }
    setCents(4, 30.0f);

    // Every class is inactive and retargeted, and class 4 has 30 cents, yet each shift is exactly
    // the transposition of 12.
    updateEnginePitchShifts(&engine, silent, 0.0f, 12.0f, model);

    for (int note = 0; note < 12; ++note)
    {
        EXPECT_EQ(engine.shiftOf(note), 12.0f) << note;
        EXPECT_FALSE(engine.enabledOf(note)) << note;
    }
}

TEST_F(EnginePitchShiftsTest, TheTargetsMicrotuningAndTheTranspositionAddToTheCorrection)
{
    setCents(3, -30.0f); // the target's
    setCents(4, 40.0f);  // the source's: not used
    setCents(7, 25.0f);

    Mapping m;
    m.setTarget(4, 3);
    updateEnginePitchShifts(&engine, m, 0.0f, -2.5f, model);

    // Class 4 moves down one to class 3, takes class 3's -30 cents and adds -2.5; class 7 maps to
    // itself and so keeps its own 25 cents.
    EXPECT_NEAR(engine.shiftOf(4), -1.0f - 2.5f - 0.30f, shiftTolerance);
    EXPECT_NEAR(engine.shiftOf(7), -2.5f + 0.25f, shiftTolerance);
    EXPECT_NEAR(engine.shiftOf(3), -2.5f - 0.30f, shiftTolerance);
    EXPECT_NEAR(engine.shiftOf(0), -2.5f, shiftTolerance);
}

TEST_F(EnginePitchShiftsTest, RootIsTruncatedAndOutlandishValuesStayDefined)
{
    const auto m = identityWith(0, 1);

    // 10.9 is truncated to root 10, so class 0 is note 10 and moves up one.
    updateEnginePitchShifts(&engine, m, 10.9f, 0.0f, model);
    EXPECT_EQ(engine.shiftOf(10), 1.0f); // root 10: class 0 is note 10

    // NaN, infinite and huge roots, together with a NaN transposition, must still yield all 24
    // calls, notes in 0 to 11 and finite shifts.
    for (const float root :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e9f, -1.0e9f, 0.0f})
    {
        SCOPED_TRACE(root);
        engine.calls.clear();
        updateEnginePitchShifts(&engine, m, root, std::numeric_limits<float>::quiet_NaN(), model);
        ASSERT_EQ(engine.calls.size(), 24u);
        for (const auto& call : engine.calls)
        {
            EXPECT_TRUE(call.note >= 0 && call.note < 12);
            EXPECT_TRUE(std::isfinite(call.semitones));
        }
    }

    engine.calls.clear();
    // A root of -1 wraps to 11, so class 0 is note 11.
    updateEnginePitchShifts(&engine, m, -1.0f, 0.0f, model);
    EXPECT_EQ(engine.shiftOf(11), 1.0f); // −1 is root 11
}

TEST_F(EnginePitchShiftsTest, WithoutAnEngineNothingHappensAndNothingIsAllocated)
{
    // A null engine must be accepted and the call must return without effect.
    updateEnginePitchShifts(nullptr, Mapping(), 3.0f, 1.0f, model);

    // Starts at -1, so a count that is never read fails the check.
    int allocations = -1;
    {
        // The count also covers building the argument mapping, not only the update.
        ScopedAllocationCount counter;
        updateEnginePitchShifts(&engine, identityWith(1, 0), 3.0f, 1.0f, model);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(engine.calls.size(), 24u);
}

} // namespace
