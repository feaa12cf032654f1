/*
 * Tests the MIDI input mapper, which counts held notes per pitch class from MIDI buffers and
 * retargets a mapping to the nearest held class within a quantization range. They also cover how
 * it saves and brings back the map and output scale around a hold, and how it writes that saved
 * state into an XML element. Helpers turn raw MIDI bytes into buffers, and an independent search,
 * nearestHeld, checks the mapper's map entry by entry. Block tests follow the processor's order:
 * take BlockValues copies, process the MIDI against the map, end the copies' scope, then dispatch
 * pending message-thread work so the bound values show the result. A block reports unchanged when
 * its held set is the same at its end, and in these tests the map follows held notes only on such
 * a block.
 */
#include "plugin/processor/MidiInputMapper.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

namespace
{
using tavrin::melvora::BlockValues;
using tavrin::melvora::MidiInputMapper;
using Mapping = tavrin::melvora::MappingManager::Mapping;
using Source = tavrin::DataBinding::ValueChangeSourceType;
using Bytes = std::vector<juce::uint8>;

// The channel goes in the low nibble of the status byte, so channel 9 gives 0x99. A velocity of 0
// gives a note-on that the cases below expect to act as a release.
Bytes noteOn(int note, int velocity = 100, int channel = 0)
{
    return {static_cast<juce::uint8>(0x90 | channel), static_cast<juce::uint8>(note),
            static_cast<juce::uint8>(velocity)};
}

// Always channel 0, with release velocity 64.
Bytes noteOff(int note)
{
    return {0x80, static_cast<juce::uint8>(note), 64};
}

// Always channel 3 (0xB3) with value 0. The cases use 123 (all notes off) and 120 (all sound off)
// as resets, and other numbers to show they are ignored.
Bytes controller(int number)
{
    return {0xB3, static_cast<juce::uint8>(number), 0};
}

// 0xFC is the single-byte MIDI real-time Stop message.
const Bytes stopMessage{0xFC};

juce::MidiBuffer bufferOf(const std::vector<Bytes>& messages)
{
    juce::MidiBuffer buffer;
    // Each message gets its own sample position 0, 1, 2 and so on, so the buffer keeps the given
    // order. This matters for cases such as a press and a release of the same note in one block.
    int samplePosition = 0;
    for (const auto& message : messages)
        buffer.addEvent(message.data(), static_cast<int>(message.size()), samplePosition++);
    return buffer;
}

// Reads the 12-bit held mask bit by bit, so the classes come out in ascending order. Expected
// vectors must be written ascending to compare equal.
std::vector<int> heldClasses(const MidiInputMapper& mapper)
{
    std::vector<int> classes;
    for (int p = 0; p < 12; ++p)
        if ((mapper.getNoteCounter().getHeldMask() >> p) & 1u)
            classes.push_back(p);
    return classes;
}

std::vector<int> mappedTargetsOf(const Mapping& map)
{
    std::vector<int> targets;
    for (int i = 0; i < 12; ++i)
        targets.push_back(map.getTarget(i));
    return targets;
}

// Class p is pressed as note 60 + p, all in one buffer and with no releases, so each given class
// has a count of 1 afterwards.
void hold(MidiInputMapper& mapper, const std::vector<int>& pitchClasses)
{
    std::vector<Bytes> presses;
    for (const int p : pitchClasses)
        presses.push_back(noteOn(60 + p));
    mapper.processMidi(bufferOf(presses));
}

// Independent of the mapper's search: among the held classes within range, the one at the smallest
// distance round the circle, the one above p when two are equally far; p itself when none is.
int nearestHeld(int p, const std::vector<int>& held, int range)
{
    int best = p;
    int bestDistance = INT_MAX;
    bool bestIsAbove = false;
    for (const int q : held)
    {
        // Both ways round the circle: for p = 1 and q = 0, up is 11 and down is 1, so the distance
        // is 1 and q counts as below.
        const int up = (q - p + 12) % 12;
        const int down = (p - q + 12) % 12;
        const int distance = std::min(up, down);
        // At distance 6, up and down are equal, so such a class counts as above. At distance 0, q
        // is p itself and also counts as above.
        const bool above = up <= down;
        // A negative range skips every class, and range 0 admits only q == p, so p is then
        // returned unchanged.
        if (distance > range)
            continue;
        // A strictly closer class always wins. At equal distance, an above class replaces a below
        // one but never the reverse, so the result does not depend on the order of held.
        if (distance < bestDistance || (distance == bestDistance && above && !bestIsAbove))
        {
            best = q;
            bestDistance = distance;
            bestIsAbove = above;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------
// Note counting

struct CountingCase
{
    const char* name;
    std::vector<Bytes> before; // an earlier buffer
    std::vector<Bytes> block;  // the buffer whose result is checked
    std::vector<int> held;     // held classes after the block
    bool unchanged;            // what the block reports
};

class NoteCounting : public ::testing::TestWithParam<CountingCase>
{
};

// Only the second buffer's report is checked; the first buffer just sets up earlier held notes.
TEST_P(NoteCounting, HeldSetAndReportAfterTheBlock)
{
    const auto& c = GetParam();
    MidiInputMapper mapper;
    mapper.processMidi(bufferOf(c.before));

    // processMidi returns true when the held set at the end of the block equals the set before it.
    EXPECT_EQ(mapper.processMidi(bufferOf(c.block)), c.unchanged);
    EXPECT_EQ(heldClasses(mapper), c.held);
    EXPECT_EQ(mapper.hasHeldNotes(), !c.held.empty());
}

// Unchanged is judged on the set, not the counts. For example, 60 and 72 both make class 0 count
// 2, and releasing 60 leaves count 1, so the set {0} stays and the block reports true.
const CountingCase countingCases[] = {
    {"PressHoldsItsClass", {}, {noteOn(61)}, {1}, false},
    {"ChordInOneBlock", {}, {noteOn(60), noteOn(64), noteOn(67)}, {0, 4, 7}, false},
    {"EveryChannelCounts", {}, {noteOn(62, 100, 9)}, {2}, false},
    {"NoMidiLeavesTheSetAsItIs", {noteOn(60)}, {}, {0}, true},
    {"PressAndReleaseInOneBlockAreNoChange", {}, {noteOn(62), noteOff(62)}, {}, true},
    {"VelocityZeroNoteOnReleases", {noteOn(64)}, {noteOn(64, 0)}, {}, false},
    {"OctavesShareAClassAndNeedAsManyReleases", {noteOn(60), noteOn(72)}, {noteOff(60)}, {0}, true},
    {"RepeatedNoteNeedsAsManyReleases", {noteOn(60), noteOn(60), noteOff(60)}, {noteOff(60)}, {}, false},
    {"UnmatchedNoteOffChangesNothing", {noteOn(60)}, {noteOff(61)}, {0}, true},
    // A count that went below zero would swallow the press that follows.
    {"UnmatchedNoteOffLeavesTheCountAtZero", {}, {noteOff(61), noteOn(61)}, {1}, false},
    // The press and release after the reset free class 0 only when its count of 2 was cleared.
    {"AllNotesOffReleasesEverything",
     {noteOn(60), noteOn(60), noteOn(64)},
     {controller(123), noteOn(60), noteOff(60)},
     {},
     false},
    {"AllSoundOffReleasesEverything",
     {noteOn(60), noteOn(60), noteOn(64)},
     {controller(120), noteOn(60), noteOff(60)},
     {},
     false},
    {"StopReleasesEverything", {noteOn(60), noteOn(60), noteOn(64)}, {stopMessage, noteOn(60), noteOff(60)}, {}, false},
    {"ResetThenPressInOneBlock", {noteOn(60)}, {controller(123), noteOn(60)}, {0}, true},
    {"OtherControllersAreIgnored", {noteOn(60)}, {controller(64), controller(121), controller(122)}, {0}, true},
    {"OtherMessagesAreIgnored",
     {noteOn(60)},
     {{0xE0, 0x00, 0x40}, {0xA0, 60, 0}, {0xD0, 0}, {0xC0, 5}, {0xF0, 0x7E, 0xF7}, {0xFA}, {0xFB}, {0xF8}},
     {0},
     true},
    {"TruncatedNoteMessagesAreIgnored", {noteOn(60)}, {{0x90, 64}, {0x80, 60}}, {0}, true},
};

// The lambda makes each case's name the test name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(MidiInputMapper, NoteCounting, ::testing::ValuesIn(countingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidiInputMapperNoteCounter, CountsNotesPerClass)
{
    MidiInputMapper mapper;
    // Notes 60, 72 and 48 are all class 0, giving 3. The unmatched release of 61 leaves class 1 at
    // 0, and 65 is pressed then released, back to 0.
    mapper.processMidi(bufferOf({noteOn(60), noteOn(72), noteOn(48), noteOff(61), noteOn(65), noteOff(65)}));

    EXPECT_EQ(mapper.getNoteCounter().getCount(0), 3);
    EXPECT_EQ(mapper.getNoteCounter().getCount(1), 0);
    EXPECT_EQ(mapper.getNoteCounter().getCount(5), 0);

    // resetNoteCounts clears every count, including the count of 3, not just the held mask.
    mapper.resetNoteCounts();
    EXPECT_EQ(mapper.getNoteCounter().getCount(0), 0);
    EXPECT_FALSE(mapper.hasHeldNotes());
}

TEST(MidiInputMapperPitchClass, IsTheNoteModulo12MadeNonNegative)
{
    EXPECT_EQ(tavrin::melvora::pitchClassOf(0), 0);
    // 61 = 5 * 12 + 1 and 127 = 10 * 12 + 7; negative notes wrap upward, so -1 gives 11.
    EXPECT_EQ(tavrin::melvora::pitchClassOf(61), 1);
    EXPECT_EQ(tavrin::melvora::pitchClassOf(127), 7);
    EXPECT_EQ(tavrin::melvora::pitchClassOf(-1), 11);
    EXPECT_EQ(tavrin::melvora::pitchClassOf(-12), 0);
    EXPECT_EQ(tavrin::melvora::pitchClassOf(INT_MIN), 4); // -2147483648 = -178956971 * 12 + 4
}

// ---------------------------------------------------------------------------------------------------
// Nearest held class

TEST(MidiInputMapperNearest, RangeOneWithOnlyCHeldPullsItsNeighboursOnly)
{
    MidiInputMapper mapper;
    // With range 1 and only C held, classes 1 and 11 are one step from C and move to it. Every
    // other class has no held class in reach and keeps its own target.
    mapper.setQuantizationRange(1);
    hold(mapper, {0});
    Mapping map;
    // The second argument is the root; with root 0, entries and absolute classes coincide.
    mapper.mapToHeldNotes(map, 0);

    EXPECT_EQ(mappedTargetsOf(map), (std::vector<int>{0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
}

TEST(MidiInputMapperNearest, UpperClassWinsATie)
{
    MidiInputMapper mapper;
    // Range 6 covers the whole circle, so every class reaches a held one.
    mapper.setQuantizationRange(6);
    hold(mapper, {0, 2});
    Mapping map;
    mapper.mapToHeldNotes(map, 0);

    // Class 1 is a semitone from both, class 7 five from both: each goes up.
    EXPECT_EQ(mappedTargetsOf(map), (std::vector<int>{0, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0}));
}

struct NearestCase
{
    std::vector<int> held;
    int range;
    int root;
};

class NearestHeld : public ::testing::TestWithParam<NearestCase>
{
};

TEST_P(NearestHeld, EveryEntryGoesToTheNearestHeldClassRelativeToTheRoot)
{
    const auto& c = GetParam();
    MidiInputMapper mapper;
    mapper.setQuantizationRange(c.range);
    hold(mapper, c.held);

    Mapping map;
    // An inactive entry and a non-identity target are set up first. The test then shows that every
    // target is overwritten and that the active flags come through untouched.
    map.setActive(3, false);
    map.setTarget(5, 9);
    const auto mask = map.getActiveMask();
    mapper.mapToHeldNotes(map, c.root);

    for (int p = 0; p < 12; ++p)
    {
        const int q = nearestHeld(p, c.held, c.range);
        // Entries are counted from the root: with root 5, absolute class 4 is entry (4 - 5 + 12) %
        // 12 = 11, and its target is counted from the root the same way.
        EXPECT_EQ(map.getTarget((p - c.root + 12) % 12), (q - c.root + 12) % 12) << "absolute class " << p;
        // With range 6 or more every class is in reach, so when anything is held, each entry must
        // land on a held class.
        if (c.range >= 6 && !c.held.empty())
        {
            EXPECT_NE(std::find(c.held.begin(), c.held.end(), q), c.held.end()) << "absolute class " << p;
        }
    }
    EXPECT_EQ(map.getActiveMask(), mask);
}

// The cases cover a range larger than the circle, INT_MAX, a negative range (every entry keeps its
// own class), nothing held (same), range 0, and all twelve classes held.
INSTANTIATE_TEST_SUITE_P(MidiInputMapper, NearestHeld,
                         ::testing::Values(NearestCase{{0, 4, 7}, 6, 0}, NearestCase{{0, 4, 7}, 1, 0},
                                           NearestCase{{0, 4, 7}, 2, 5}, NearestCase{{0}, 1, 2},
                                           NearestCase{{0, 2}, 6, 7}, NearestCase{{3, 9}, 6, 0},
                                           NearestCase{{11}, 0, 4}, NearestCase{{1, 5, 8}, 100, 7},
                                           NearestCase{{5}, INT_MAX, 3}, NearestCase{{2, 6}, -1, 0},
                                           NearestCase{{}, INT_MAX, 0},
                                           NearestCase{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 6, 9}));

// ---------------------------------------------------------------------------------------------------
// Blocks: the transitions on the block's copies

class MidiInputMapperBlocks : public tavrin::test::MessageThreadFixture
{
protected:
    MidiInputMapperBlocks()
    {
        // The output scale starts at 5 and the range at 6, which expectedFor assumes.
        outputScale.setValue(5, Source::Internal);
        mapper.setQuantizationRange(6);
    }

    // One block as the processor runs it: copies taken, the MIDI step on the current map, the copies
    // handed back and applied on the message thread.
    bool runBlock(const std::vector<Bytes>& midi)
    {
        bool unchanged = false;
        {
            // The inner scope ends the BlockValues copies before dispatchPending, matching the
            // processor's order, so the dispatch sees what the block handed back.
            BlockValues values(inputScale, inputScaleRoot, outputScale, transpose);
            unchanged = mapper.process(bufferOf(midi), values, map);
        }
        dispatchPending();
        return unchanged;
    }

    // The map the held classes give at this root, each entry set from the reference.
    Mapping expectedFor(const std::vector<int>& held, int root) const
    {
        // Starting from a copy of the current map keeps its active flags; only the targets are
        // replaced.
        Mapping expected = map;
        for (int p = 0; p < 12; ++p)
            expected.setTarget((p - root + 12) % 12, (nearestHeld(p, held, 6) - root + 12) % 12);
        return expected;
    }

    tavrin::DataBinding::Binding<int> inputScale{"InputScale"};
    tavrin::DataBinding::Binding<int> inputScaleRoot{"InputScaleRoot"};
    tavrin::DataBinding::Binding<int> outputScale{"OutputScale"};
    tavrin::DataBinding::Binding<float> transpose{"Transpose"};
    MidiInputMapper mapper;
    Mapping map;
};

struct RootCase
{
    float transpose;
    int inputScaleRoot;
    int root;
};

class MappingRoot : public MidiInputMapperBlocks, public ::testing::WithParamInterface<RootCase>
{
};

TEST_P(MappingRoot, IsTheTranspositionRoundedAwayFromZeroPlusTheInputRoot)
{
    const auto& c = GetParam();
    transpose.setValue(c.transpose, Source::Internal);
    inputScaleRoot.setValue(c.inputScaleRoot, Source::Internal);
    // With range 1 and only C held, just absolute classes 11 and 1 move, which makes the root easy
    // to read off the two changed entries.
    mapper.setQuantizationRange(1);
    hold(mapper, {0});

    BlockValues values(inputScale, inputScaleRoot, outputScale, transpose);
    // Calls updateMapping directly, without a MIDI step, so only the root arithmetic is under
    // test.
    mapper.updateMapping(values, map);

    // Absolute classes 11 and 1 go to C; counted from the root r that is entry 11 - r and 1 - r.
    Mapping expected;
    // The target C counted from the root: with root 1, C is entry 11.
    const int c0 = (12 - c.root) % 12;
    expected.setTarget((11 - c.root + 12) % 12, c0);
    expected.setTarget((1 - c.root + 12) % 12, c0);
    EXPECT_EQ(mappedTargetsOf(map), mappedTargetsOf(expected));
}

// The root is the transposition rounded away from zero plus the input root, reduced into 0..11.
// For example, 24.0 with input root 5 gives 29, which is 5; input root -1 gives 11; and 25 gives
// 1.
INSTANTIATE_TEST_SUITE_P(MidiInputMapper, MappingRoot,
                         ::testing::Values(RootCase{0.5f, 0, 1},   // the output root shows 0 here
                                           RootCase{-0.5f, 0, 11}, // away from zero: -1
                                           RootCase{2.5f, 11, 2},  // 3 + 11
                                           RootCase{0.49f, 0, 0}, RootCase{-1.0f, 0, 11}, RootCase{24.0f, 5, 5},
                                           RootCase{-22.5f, 3, 4}, // -23 + 3
                                           RootCase{0.0f, -1, 11}, RootCase{0.0f, 25, 1}));

TEST_F(MidiInputMapperBlocks, MapFollowsHeldNotesFromTheNextUnchangedBlockAndComesBackWhenAllAreReleased)
{
    // A major-to-minor map with one class switched off.
    map.setTarget(4, 3);
    map.setTarget(9, 8);
    map.setTarget(11, 10);
    map.setActive(1, false);
    const Mapping before = map;

    // The block that presses reports a change, so the map is untouched and no hold starts yet.
    EXPECT_FALSE(runBlock({noteOn(60), noteOn(64)}));
    EXPECT_EQ(map, before);
    EXPECT_FALSE(mapper.isHolding());

    // The first unchanged block with notes held starts the hold. It saves the map then in force,
    // including the entries moved to 3, 8 and 10, and saves output scale 5.
    EXPECT_TRUE(runBlock({}));
    EXPECT_TRUE(mapper.isHolding());
    EXPECT_EQ(map, expectedFor({0, 4}, 0));
    EXPECT_EQ(map.getActiveMask(), before.getActiveMask());
    EXPECT_EQ(mapper.getSavedMap(), (std::array<int, 12>{0, 1, 2, 3, 3, 5, 6, 7, 8, 8, 10, 10}));
    EXPECT_EQ(mapper.getSavedOutputScale(), 5);
    EXPECT_EQ(outputScale.getValue(), 5);

    // The processor's listener renames the output scale after the map change; a new chord note
    // waits for the next unchanged block.
    outputScale.setValue(-1, Source::Internal);
    const Mapping chord = map;
    // Adding a note is a change, so the map keeps the previous chord until the next unchanged
    // block.
    EXPECT_FALSE(runBlock({noteOn(67)}));
    EXPECT_EQ(map, chord);
    EXPECT_TRUE(runBlock({}));
    EXPECT_EQ(map, expectedFor({0, 4, 7}, 0));

    // While notes stay held every unchanged block derives the map again, from the current root.
    transpose.setValue(1.0f, Source::Internal);
    // The new root takes effect on the next unchanged block. The saved output scale stays 5,
    // because it is saved only when the hold starts.
    EXPECT_TRUE(runBlock({}));
    EXPECT_EQ(map, expectedFor({0, 4, 7}, 1));
    EXPECT_EQ(mapper.getSavedOutputScale(), 5);

    const Mapping held = map;
    // Releasing every note is itself a change, so the map and the renamed output scale (-1) stay
    // for this block.
    EXPECT_FALSE(runBlock({noteOff(60), noteOff(64), noteOff(67)}));
    EXPECT_EQ(map, held);
    EXPECT_EQ(outputScale.getValue(), -1);

    // The following unchanged block ends the hold and brings back the saved map and output scale
    // 5.
    EXPECT_TRUE(runBlock({}));
    EXPECT_FALSE(mapper.isHolding());
    EXPECT_EQ(map, before);
    EXPECT_EQ(outputScale.getValue(), 5);

    // Not holding, an unchanged block leaves everything alone.
    outputScale.setValue(2, Source::Internal);
    EXPECT_TRUE(runBlock({}));
    EXPECT_EQ(map, before);
    EXPECT_EQ(outputScale.getValue(), 2);
}

TEST_F(MidiInputMapperBlocks, ResetMessagesWhileHoldingRestoreOnTheNextUnchangedBlock)
{
    map.setTarget(6, 7);
    const Mapping before = map;

    // Each reset must end the hold; after each pass the mapper is not holding, so the next pass
    // starts a fresh hold.
    for (const auto& reset : {controller(123), controller(120), stopMessage})
    {
        runBlock({noteOn(62), noteOn(69)});
        EXPECT_TRUE(runBlock({}));
        ASSERT_TRUE(mapper.isHolding());
        outputScale.setValue(-1, Source::Internal);

        // The reset is a change in the held set, so restoring waits for the following unchanged
        // block, as with ordinary releases.
        EXPECT_FALSE(runBlock({reset}));
        EXPECT_TRUE(runBlock({}));
        EXPECT_FALSE(mapper.isHolding());
        EXPECT_EQ(map, before);
        EXPECT_EQ(outputScale.getValue(), 5);
    }
}

TEST_F(MidiInputMapperBlocks, MappingAllocatesNothing)
{
    const std::vector<std::vector<Bytes>> blocks = {{noteOn(60), noteOn(64)},
                                                    {},
                                                    {},
                                                    {noteOn(67), {0xE0, 0, 64}},
                                                    {},
                                                    {noteOff(64)},
                                                    {},
                                                    {controller(123)},
                                                    {},
                                                    {noteOn(61)},
                                                    {},
                                                    {noteOff(61)},
                                                    {}};
    // The buffers are built before counting starts, because building them allocates.
    std::vector<juce::MidiBuffer> buffers;
    for (const auto& block : blocks)
        buffers.push_back(bufferOf(block));

    BlockValues values(inputScale, inputScaleRoot, outputScale, transpose);
    // Starts at -1 so that a count that was never read cannot pass as 0.
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        // Three passes run the sequence again and again, re-entering and leaving holds. The last
        // block in each pass follows the final release, so the mapper ends each pass not holding.
        for (int pass = 0; pass < 3; ++pass)
            for (const auto& buffer : buffers)
                mapper.process(buffer, values, map);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(mapper.isHolding());
}

// ---------------------------------------------------------------------------------------------------
// The state document's part

std::string textOf(const juce::XmlElement& element)
{
    // Single-line output without the XML header lets the tests compare exact strings.
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

TEST(MidiInputMapperState, FreshMapperWritesTwelveZeroTargetsAndOutputScaleZero)
{
    MidiInputMapper mapper;
    juce::XmlElement midiInput("MidiInput");
    // A fresh mapper writes twelve zero saved targets and output scale 0, with no notesHeld
    // attribute.
    mapper.writeState(midiInput);

    EXPECT_EQ(textOf(midiInput),
              "<MidiInput><MappingBeforeMidiInput>"
              "<MapPoint0 currentValue=\"0\"/><MapPoint1 currentValue=\"0\"/><MapPoint2 currentValue=\"0\"/>"
              "<MapPoint3 currentValue=\"0\"/><MapPoint4 currentValue=\"0\"/><MapPoint5 currentValue=\"0\"/>"
              "<MapPoint6 currentValue=\"0\"/><MapPoint7 currentValue=\"0\"/><MapPoint8 currentValue=\"0\"/>"
              "<MapPoint9 currentValue=\"0\"/><MapPoint10 currentValue=\"0\"/><MapPoint11 currentValue=\"0\"/>"
              "</MappingBeforeMidiInput><OutputScaleIndexBeforeMidiInput currentValue=\"0\"/></MidiInput>");
}

// The mark goes with the hold whose saved values the element carries: not in the block that presses the first note
// (nothing is saved yet), still in the block that releases the last (the map comes back only in the next). 123: all
// notes off.
TEST_F(MidiInputMapperBlocks, TheElementIsMarkedOnlyWhileTheSavedValuesAreTheHoldInForce)
{
    const struct
    {
        std::vector<Bytes> midi;
        bool marked;
    } blocks[] = {
        {{}, false}, {{noteOn(62)}, false},
        {{}, true},  {{noteOn(64)}, true},
        {{}, true},  {{noteOff(62), noteOff(64)}, true},
        {{}, false}, {{noteOn(60)}, false},
        {{}, true},  {{controller(123)}, true},
        {{}, false},
    };

    // The counter labels each block in failure messages through SCOPED_TRACE.
    int n = 0;
    for (const auto& block : blocks)
    {
        SCOPED_TRACE(n++);
        runBlock(block.midi);
        juce::XmlElement midiInput("MidiInput");
        mapper.writeState(midiInput);
        EXPECT_EQ(midiInput.getStringAttribute("notesHeld"), block.marked ? "1" : "");
        // The count shows that notesHeld is the element's only attribute, and that it is absent
        // when unmarked.
        EXPECT_EQ(midiInput.getNumAttributes(), block.marked ? 1 : 0);
    }
}

TEST_F(MidiInputMapperBlocks, RestoredSavedStateIsWrittenAndComesBackAtTheEnd)
{
    // Only in-range pairs are taken. Target 12, class 12 and both -1 arguments leave those entries
    // at 0, as the restored array checks.
    mapper.restoreSavedTarget(0, 11);
    mapper.restoreSavedTarget(7, 2);
    mapper.restoreSavedTarget(3, 12); // no such target
    mapper.restoreSavedTarget(12, 4); // no such class
    mapper.restoreSavedTarget(-1, 4);
    mapper.restoreSavedTarget(4, -1);
    // -1 is accepted as a saved output scale and is written and restored as is.
    mapper.restoreSavedOutputScale(-1);

    const std::array<int, 12> restored{11, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(mapper.getSavedMap(), restored);

    juce::XmlElement midiInput("MidiInput");
    mapper.writeState(midiInput);
    const auto* saved = midiInput.getChildByName("MappingBeforeMidiInput");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->getNumChildElements(), 12);
    EXPECT_EQ(saved->getChildElement(0)->getStringAttribute("currentValue"), "11");
    EXPECT_EQ(saved->getChildElement(7)->getStringAttribute("currentValue"), "2");
    // The output scale element follows the saved mapping, as the second child.
    EXPECT_EQ(midiInput.getChildElement(1)->getStringAttribute("currentValue"), "-1");

    {
        BlockValues values(inputScale, inputScaleRoot, outputScale, transpose);
        // endMidiMapping applies the saved map and output scale even though no hold was started in
        // this test.
        mapper.endMidiMapping(values, map);
    }
    dispatchPending();
    EXPECT_EQ(mappedTargetsOf(map), std::vector<int>(restored.begin(), restored.end()));
    EXPECT_EQ(outputScale.getValue(), -1);
}

// What a restore hands over reaches the saved map and output scale only while notes are held, and comes back whole
// at the release: every target, and output scales at both ends of the list and beyond it.
TEST_F(MidiInputMapperBlocks, ReturnHandedOverByARestoreIsTakenOnlyWhileNotesAreHeld)
{
    // Reversed, so that every entry differs from the map the hold saved.
    const std::array<int, 12> handed{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const std::array<int, 12> fromMap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

    const struct
    {
        int outputScale;
        int taken; // the output scale the release brings back
    } scales[] = {{-1, -1}, {0, 0}, {10, 10}, {254, 254}, {255, -1}, {-2, -1}, {INT_MIN, -1}};

    for (const auto& scale : scales)
    {
        SCOPED_TRACE(scale.outputScale);
        runBlock({noteOn(62)});
        runBlock({});
        ASSERT_TRUE(mapper.isHolding());
        // Set and then taken while holding, so the handed values replace what the hold saved.
        mapper.setReturnAfterRestore(handed, scale.outputScale);
        mapper.takeReturnAfterRestore();
        EXPECT_EQ(mapper.getSavedMap(), handed);
        EXPECT_EQ(mapper.getSavedOutputScale(), scale.taken);

        runBlock({noteOff(62)});
        runBlock({});
        EXPECT_EQ(mappedTargetsOf(map), std::vector<int>(handed.begin(), handed.end()));
        EXPECT_EQ(outputScale.getValue(), scale.taken);

        // Not holding: dropped, also for the blocks after the next press, which saves the map then in force.
        for (int i = 0; i < 12; ++i)
            map.setTarget(i, i);
        outputScale.setValue(5, Source::Internal);
        // Set while not holding, so the take drops it. The later take shows that nothing stayed
        // pending for the next hold, which saves the identity map and scale 5 instead.
        mapper.setReturnAfterRestore(handed, scale.outputScale);
        mapper.takeReturnAfterRestore();
        runBlock({noteOn(62)});
        runBlock({});
        mapper.takeReturnAfterRestore();
        EXPECT_EQ(mapper.getSavedMap(), fromMap);
        EXPECT_EQ(mapper.getSavedOutputScale(), 5);
        runBlock({noteOff(62)});
        runBlock({});
        EXPECT_EQ(mappedTargetsOf(map), std::vector<int>(fromMap.begin(), fromMap.end()));
    }
}

} // namespace
