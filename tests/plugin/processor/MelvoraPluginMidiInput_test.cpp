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

// The map as one line, class 0 first: each target, with "-" after a class that is not corrected.
std::string midiInputMapText(const Mapping& map)
{
    std::ostringstream text;
    for (int i = 0; i < 12; ++i)
        text << (i > 0 ? " " : "") << map.getTarget(i) << (map.isActive(i) ? "" : "-");
    return text.str();
}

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
    void runBlock(const juce::MidiBuffer& events) { runBlockOn(*plugin, events); }

    void runBlockOn(MelvoraPlugin& target, const juce::MidiBuffer& events)
    {
        midi = events;
        buffer.clear();
        target.processBlock(buffer, midi);
    }

    // The state of a processor of its own, saved after `play` has run on it and the message thread after that.
    template <typename Play>
    juce::MemoryBlock savedAfter(Play&& play)
    {
        MelvoraPlugin saving;
        saving.prepareToPlay(44100.0, midiBlockSize);
        play(saving);
        dispatchPending();
        juce::MemoryBlock document;
        saving.getStateInformation(document);
        return document;
    }

    // Major mapped onto lydian, saved while E is held: its map is E everywhere.
    juce::MemoryBlock lydianSavedWhileEIsHeld()
    {
        return savedAfter(
            [this](MelvoraPlugin& p)
            {
                p.getStateModel().outputScale.setValue(3, Source::Component);
                dispatchPending();
                runBlockOn(p, pressE);
                runBlockOn(p, {});
            });
    }

    struct Released
    {
        std::string map; // as midiInputMapText writes it
        int outputScale;
    };

    // On a new processor under major: D held across a restore of `document` (or pressed only after it), then
    // released. The map points must show the map that the release leaves.
    Released releaseDAfterRestoring(const juce::MemoryBlock& document, bool heldAcrossRestore)
    {
        plugin = std::make_unique<MelvoraPlugin>();
        plugin->prepareToPlay(44100.0, midiBlockSize);
        const auto restore = [&]
        {
            plugin->setStateInformation(document.getData(), static_cast<int>(document.getSize()));
            dispatchPending();
        };

        if (!heldAcrossRestore)
            restore();
        runBlock(midiOf({juce::MidiMessage::noteOn(1, 62, 0.8f)}));
        runBlock({});
        dispatchPending();
        EXPECT_EQ(midiInputMapText(currentMap()), "2 2- 2 2- 2 2 2- 2 2- 2 2- 2") << "D held";
        if (heldAcrossRestore)
            restore();

        runBlock(midiOf({juce::MidiMessage::noteOff(1, 62)}));
        dispatchPending();
        runBlock({});
        dispatchPending();

        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(mapPoint(i).getTarget(), currentMap().getTarget(i)) << "class " << i;
        return {midiInputMapText(currentMap()), plugin->getStateModel().outputScale.getValue()};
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

    const juce::MidiBuffer pressE = midiOf({juce::MidiMessage::noteOn(1, 64, 0.8f)});
    const juce::MidiBuffer releaseE = midiOf({juce::MidiMessage::noteOff(1, 64)});
    const juce::MidiBuffer none;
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

// Notes held across a restore: their release brings back what the restored state keeps for it. A state saved with
// no note held keeps its own map and output scale; one saved while notes were held keeps the map and output scale
// in force before they were pressed.
TEST_F(MelvoraPluginMidiInputTest, ReleasingNotesAfterARestoreBringsBackWhatTheRestoredStateKeeps)
{
    // Major mapped onto minor, as a preset saved with no note ever held.
    const auto minorDocument =
        savedAfter([](MelvoraPlugin& p) { p.getStateModel().outputScale.setValue(5, Source::Component); });

    const auto lydianHeldDocument = lydianSavedWhileEIsHeld();

    // E played and released under major, then minor chosen: the mapper still keeps major from that hold.
    const auto minorAfterEDocument = savedAfter(
        [this](MelvoraPlugin& p)
        {
            for (const auto* events : {&pressE, &none, &releaseE, &none})
                runBlockOn(p, *events);
            dispatchPending();
            p.getStateModel().outputScale.setValue(5, Source::Component);
        });

    // A host moves every map point to C and sends E in the next block, before the message thread has run: the hold
    // saves every class onto C with the output scale of major, which has not followed the map yet.
    const auto everyClassOnCHeldDocument = savedAfter(
        [this](MelvoraPlugin& p)
        {
            for (int i = 0; i < 12; ++i)
                p.getParameters()[firstMapPointIndex + i]->setValue(0.0f);
            runBlockOn(p, pressE);
            runBlockOn(p, {});
        });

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
        {"minor chosen after a hold, saved with no note held, D held across", minorAfterEDocument, true,
         "0 1- 2 3- 3 5 6- 7 8- 8 10- 10", 5},
        // The output scale follows that map, which spells C alone: no scale.
        {"every class onto C, saved while E was held, D held across", everyClassOnCHeldDocument, true,
         "0 0- 0 0- 0 0 0- 0 0- 0 0- 0", -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto released = releaseDAfterRestoring(c.document, c.heldAcrossRestore);
        EXPECT_EQ(released.map, c.mapAfterRelease);
        EXPECT_EQ(released.outputScale, c.outputScaleAfterRelease);
    }
}

// A state saved while notes were held carries the mark, and only the mark as written tells the restore so. Any other
// text, and a document of an earlier build without it, is read as a state saved with no note held: the notes held
// across the restore return to the document's own map, here E everywhere.
TEST_F(MelvoraPluginMidiInputTest, OnlyTheMarkAsWrittenTellsAStateSavedWhileNotesWereHeld)
{
    const auto lydianHeldDocument = lydianSavedWhileEIsHeld();
    const auto written = juce::AudioProcessor::getXmlFromBinary(lydianHeldDocument.getData(),
                                                                static_cast<int>(lydianHeldDocument.getSize()));
    ASSERT_NE(written, nullptr);
    ASSERT_NE(written->getChildByName("MidiInput"), nullptr);
    ASSERT_EQ(written->getChildByName("MidiInput")->getStringAttribute("notesHeld"), "1");

    const char* const lydianBeforeE = "0 1- 2 3- 4 6 6- 7 8- 9 10- 11";
    const char* const everyClassOnE = "4 4- 4 4- 4 4 4- 4 4- 4 4- 4";

    const struct
    {
        const char* attribute; // on "MidiInput"; null: none, as an earlier build writes it
        const char* text;
        const char* mapAfterRelease;
        int outputScaleAfterRelease;
    } cases[] = {
        {"notesHeld", "1", lydianBeforeE, 3},     {nullptr, "", everyClassOnE, -1},
        {"notesHeld", "0", everyClassOnE, -1},    {"notesHeld", "", everyClassOnE, -1},
        {"notesHeld", "2", everyClassOnE, -1},    {"notesHeld", "-1", everyClassOnE, -1},
        {"notesHeld", " 1", everyClassOnE, -1},   {"notesHeld", "1.0", everyClassOnE, -1},
        {"notesHeld", "true", everyClassOnE, -1}, {"NotesHeld", "1", everyClassOnE, -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.attribute != nullptr ? c.attribute : "(none)") + " = \"" + c.text + "\"");
        juce::XmlElement document(*written);
        auto* midiInput = document.getChildByName("MidiInput");
        midiInput->removeAttribute("notesHeld");
        if (c.attribute != nullptr)
            midiInput->setAttribute(c.attribute, c.text);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(document, block);

        const auto released = releaseDAfterRestoring(block, true);
        EXPECT_EQ(released.map, c.mapAfterRelease);
        EXPECT_EQ(released.outputScale, c.outputScaleAfterRelease);
    }
}

} // namespace
