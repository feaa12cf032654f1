#include "plugin/processor/MelvoraPlugin.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/HostEventLog.h"
#include "tests/plugin/processor/MapPointIndex.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Mapping = MelvoraPlugin::Mapping;
using Source = tavrin::DataBinding::ValueChangeSourceType;

constexpr int midiBlockSize = 512;
using tavrin::test::firstMapPointIndex;

juce::MidiBuffer midiOf(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    for (const auto& message : messages)
        midi.addEvent(message, 0);
    return midi;
}

// With C (0) and E (4) held, range 6, root C: each class goes to the nearer of the two, to the
// upper one when both are equally far (2 → 4, 8 → 0 going up by 4, 10 → 0).
constexpr std::array<int, 12> chordCE{0, 0, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0};

class MelvoraPluginMidiInputTest : public tavrin::test::MessageThreadFixture
{
protected:
    MelvoraPluginMidiInputTest()
    {
        plugin->prepareToPlay(44100.0, midiBlockSize);
        runBlock({});
        dispatchPending();
    }

    // One host block of silence with the given MIDI, on this thread.
    void runBlock(const juce::MidiBuffer& events)
    {
        midi = events;
        buffer.clear();
        plugin->processBlock(buffer, midi);
    }

    Mapping currentMap() const { return plugin->getMappingManager().getMapping(); }

    tavrin::melvora::MapPointParameter& mapPoint(int pitchClass) const
    {
        return *static_cast<tavrin::melvora::MapPointParameter*>(
            plugin->getParameters()[firstMapPointIndex + pitchClass]);
    }

    std::unique_ptr<MelvoraPlugin> plugin = std::make_unique<MelvoraPlugin>();
    tavrin::melvora::StateModel& model = plugin->getStateModel();
    juce::AudioBuffer<float> buffer{2, midiBlockSize};
    juce::MidiBuffer midi;
};

TEST_F(MelvoraPluginMidiInputTest, MapFollowsHeldNotesFromTheNextBlockAndComesBackWhenAllAreReleased)
{
    const auto scaleMap = currentMap();
    ASSERT_EQ(model.outputScale.getValue(), 0);

    runBlock(midiOf({juce::MidiMessage::noteOn(1, 60, 0.8f), juce::MidiMessage::noteOn(1, 64, 0.8f)}));
    dispatchPending();
    EXPECT_EQ(currentMap(), scaleMap);

    runBlock({});
    dispatchPending();
    const auto held = currentMap();
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(held.getTarget(i), chordCE[static_cast<size_t>(i)]) << "class " << i;
        EXPECT_EQ(mapPoint(i).getTarget(), chordCE[static_cast<size_t>(i)]) << "class " << i;
    }
    EXPECT_EQ(held.getActiveMask(), scaleMap.getActiveMask());
    EXPECT_EQ(model.outputScale.getValue(), -1); // major's classes onto {C, E} name no scale

    runBlock(midiOf({juce::MidiMessage::noteOff(1, 60), juce::MidiMessage::noteOff(1, 64)}));
    dispatchPending();
    EXPECT_EQ(currentMap(), held);

    runBlock({});
    dispatchPending();
    EXPECT_EQ(currentMap(), scaleMap);
    EXPECT_EQ(model.outputScale.getValue(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(mapPoint(i).getTarget(), scaleMap.getTarget(i)) << "class " << i;
}

TEST_F(MelvoraPluginMidiInputTest, InactiveMidiInputLeavesTheMapAlone)
{
    model.midiInputIsActive.setValue(false, Source::Internal);
    const auto scaleMap = currentMap();

    runBlock(midiOf({juce::MidiMessage::noteOn(1, 60, 0.8f)}));
    runBlock({});
    dispatchPending();
    EXPECT_EQ(currentMap(), scaleMap);
}

TEST_F(MelvoraPluginMidiInputTest, WriteBackReachesTheHostInsideGesturesDuringTheBlock)
{
    for (const bool writeBack : {true, false})
    {
        SCOPED_TRACE(writeBack ? "write-back on" : "write-back off");
        model.setMapPointParametersOnMidiInput.setValue(writeBack, Source::Internal);

        std::array<tavrin::test::HostEventLog, 12> hosts;
        for (int i = 0; i < 12; ++i)
            mapPoint(i).addListener(&hosts[static_cast<size_t>(i)]);

        runBlock(midiOf({juce::MidiMessage::noteOn(1, 60, 0.8f), juce::MidiMessage::noteOn(1, 64, 0.8f)}));
        for (const auto& host : hosts)
            EXPECT_TRUE(host.events.empty()) << "the block that changes the held notes moves nothing";

        // Announced while the block runs, before anything posted reaches the message thread.
        runBlock({});
        for (int i = 0; i < 12; ++i)
        {
            const auto target = chordCE[static_cast<size_t>(i)];
            const auto expected =
                writeBack && target != i
                    ? std::vector<std::string>{"begin", tavrin::test::HostEventLog::value(target / 11.0f), "end"}
                    : std::vector<std::string>{};
            EXPECT_EQ(hosts[static_cast<size_t>(i)].events, expected) << "class " << i;
        }

        // The map change reaches the processor as an audio-thread change, which moves nothing more.
        const auto before = hosts;
        dispatchPending();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(hosts[static_cast<size_t>(i)].events, before[static_cast<size_t>(i)].events);

        runBlock(midiOf({juce::MidiMessage::allNotesOff(1)}));
        runBlock({});
        dispatchPending();
        for (int i = 0; i < 12; ++i)
            mapPoint(i).removeListener(&hosts[static_cast<size_t>(i)]);
    }
}

TEST_F(MelvoraPluginMidiInputTest, BlocksWithNotesHeldAllocateNothing)
{
    const auto scaleMap = currentMap();
    runBlock(midiOf({juce::MidiMessage::noteOn(1, 60, 0.8f), juce::MidiMessage::noteOn(1, 67, 0.8f)}));
    runBlock({});
    dispatchPending();
    runBlock({});
    dispatchPending();
    const auto held = currentMap();
    ASSERT_NE(held, scaleMap);

    // Blocks that leave the held set as it is, with and without MIDI.
    auto octaveAndBend = midiOf({juce::MidiMessage::pitchWheel(1, 9000), juce::MidiMessage::noteOn(1, 72, 0.5f),
                                 juce::MidiMessage::noteOff(1, 72)});
    juce::MidiBuffer none;
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        for (int i = 0; i < 50; ++i)
            plugin->processBlock(buffer, i % 2 == 0 ? none : octaveAndBend);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(currentMap(), held);
}

// The map as one line, class 0 first: each target, with "-" after a class that is not corrected.
std::string midiInputMapText(const Mapping& map)
{
    std::ostringstream text;
    for (int i = 0; i < 12; ++i)
        text << (i > 0 ? " " : "") << map.getTarget(i) << (map.isActive(i) ? "" : "-");
    return text.str();
}

// Notes held across a restore: their release brings back what the restored state keeps for it. A state saved with
// no note held keeps its own map and output scale; one saved while notes were held keeps the map and output scale
// in force before they were pressed.
TEST_F(MelvoraPluginMidiInputTest, ReleasingNotesAfterARestoreBringsBackWhatTheRestoredStateKeeps)
{
    // Major mapped onto minor, as a preset saved with no note ever held.
    MelvoraPlugin minorPreset;
    minorPreset.getStateModel().outputScale.setValue(5, Source::Component);
    dispatchPending();
    juce::MemoryBlock minorDocument;
    minorPreset.getStateInformation(minorDocument);

    // Major mapped onto lydian, saved while E was held: its map is E everywhere.
    MelvoraPlugin lydianHeld;
    lydianHeld.getStateModel().outputScale.setValue(3, Source::Component);
    dispatchPending();
    lydianHeld.prepareToPlay(44100.0, midiBlockSize);
    for (const auto& events : {midiOf({juce::MidiMessage::noteOn(1, 64, 0.8f)}), juce::MidiBuffer()})
    {
        auto blockMidi = events;
        buffer.clear();
        lydianHeld.processBlock(buffer, blockMidi);
    }
    dispatchPending();
    juce::MemoryBlock lydianHeldDocument;
    lydianHeld.getStateInformation(lydianHeldDocument);

    const auto pressD = midiOf({juce::MidiMessage::noteOn(1, 62, 0.8f)});
    const auto releaseD = midiOf({juce::MidiMessage::noteOff(1, 62)});

    const struct
    {
        const char* name;
        const juce::MemoryBlock& document;
        bool heldAcrossRestore; // D held before the restore; otherwise only after it
        const char* mapAfterRelease;
        int outputScaleAfterRelease;
    } cases[] = {
        {"saved with no note held, D held across", minorDocument, true, "0 1- 2 3- 3 5 6- 7 8- 8 10- 10", 5},
        {"saved while E was held, D held across", lydianHeldDocument, true, "0 1- 2 3- 4 6 6- 7 8- 9 10- 11", 3},
        {"saved with no note held, D held after", minorDocument, false, "0 1- 2 3- 3 5 6- 7 8- 8 10- 10", 5},
        // Restored with no note held, the map in force is the one saved under E: D returns to it.
        {"saved while E was held, D held after", lydianHeldDocument, false, "4 4- 4 4- 4 4 4- 4 4- 4 4- 4", -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin = std::make_unique<MelvoraPlugin>();
        plugin->prepareToPlay(44100.0, midiBlockSize);
        auto& state = plugin->getStateModel();
        const auto restore = [&]
        {
            plugin->setStateInformation(c.document.getData(), static_cast<int>(c.document.getSize()));
            dispatchPending();
        };

        if (!c.heldAcrossRestore)
            restore();
        runBlock(pressD);
        runBlock({});
        dispatchPending();
        ASSERT_EQ(midiInputMapText(currentMap()), "2 2- 2 2- 2 2 2- 2 2- 2 2- 2");
        if (c.heldAcrossRestore)
            restore();

        runBlock(releaseD);
        dispatchPending();
        runBlock({});
        dispatchPending();

        EXPECT_EQ(midiInputMapText(currentMap()), c.mapAfterRelease);
        EXPECT_EQ(state.outputScale.getValue(), c.outputScaleAfterRelease);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(mapPoint(i).getTarget(), currentMap().getTarget(i)) << "class " << i;
    }
}

} // namespace
