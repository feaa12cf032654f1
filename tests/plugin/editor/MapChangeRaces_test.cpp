#include "tests/plugin/editor/EditorFixture.h"

#include "plugin/processor/MapPointParameter.h"
#include "tests/plugin/processor/MapPointIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

// A map stored off the message thread is announced by a posted message; when the message thread sets
// a newer map before that message runs, the older change is announced last. What the processor and
// the editor show must still describe the map in force once everything queued has run.
namespace
{
using Mapping = MelvoraPlugin::Mapping;

constexpr int raceBlock = 256;
constexpr int majorScale = 0;
constexpr int dorianScale = 1;
constexpr int minorScale = 5;

// The classes in use when input and output are both major, and when major goes to minor.
const std::set<int> majorDegrees{0, 2, 4, 5, 7, 9, 11};
const std::set<int> minorDegrees{0, 2, 3, 5, 7, 8, 10};

const std::string lit = "ffa5d2ff";
const std::string unlit = "ff4d4d4d";

class MapChangeRacesTest : public tavrin::test::EditorFixture
{
protected:
    MapChangeRacesTest()
    {
        processor->prepareToPlay(44100.0, raceBlock);
        EXPECT_TRUE(runUntilIdle());
        processor->getStateInformation(saved);
        before = mappings().getMapping();
    }

    tavrin::melvora::MappingManager& mappings() { return processor->getMappingManager(); }

    tavrin::melvora::MapPointParameter& mapPoint(int pitchClass)
    {
        return *static_cast<tavrin::melvora::MapPointParameter*>(
            processor->getParameters()[tavrin::test::firstMapPointIndex + pitchClass]);
    }

    // A host moves map points and then runs the block, on a thread of its own; what the host thread
    // posts stays queued.
    void hostBlock(std::initializer_list<std::pair<int, int>> moves)
    {
        onAudioThread(
            [this, moves]
            {
                for (const auto& [pitchClass, target] : moves)
                    mapPoint(pitchClass).setValue(static_cast<float>(target) / 11.0f);
                runBlock({});
            });
    }

    // D is pressed and held: the block after the one that presses it maps every class to D.
    void holdD()
    {
        onAudioThread(
            [this]
            {
                runBlock({juce::MidiMessage::noteOn(1, 62, 0.8f)});
                runBlock({});
            });
    }

    void onAudioThread(std::function<void()> work)
    {
        auto done = startWorker(std::move(work));
        done.get();
    }

    void runBlock(std::initializer_list<juce::MidiMessage> events)
    {
        midi.clear();
        for (const auto& event : events)
            midi.addEvent(event, 0);
        buffer.clear();
        processor->processBlock(buffer, midi);
    }

    std::string track(int pitchClass)
    {
        const auto* slider = peer().getMicrotuningEditor().getSlider(pitchClass);
        return slider->findColour(juce::Slider::trackColourId).toString().toStdString();
    }

    // Everything queued has run: the scales, the tracks and the map points describe `expected`.
    void expectShown(const Mapping& expected, int outputScale, const std::set<int>& inUse)
    {
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(mappings().getMapping(), expected);
        EXPECT_EQ(model().inputScale.getValue(), majorScale);
        EXPECT_EQ(model().outputScale.getValue(), outputScale);
        for (int k = 0; k < 12; ++k)
        {
            EXPECT_EQ(track(k), inUse.count(k) != 0 ? lit : unlit) << "slider " << k;
            EXPECT_EQ(mapPoint(k).getTarget(), expected.getTarget(k)) << "map point " << k;
        }
    }

    juce::MemoryBlock saved;
    Mapping before;
    juce::AudioBuffer<float> buffer{2, raceBlock};
    juce::MidiBuffer midi;
};

enum class Store
{
    host, // map point 2 moved to 3
    midi  // D held
};

enum class Edit
{
    setBack,
    restore,
    pickMinor
};

struct Race
{
    const char* name;
    Store store;
    Edit edit;
};

std::ostream& operator<<(std::ostream& out, const Race& race)
{
    return out << race.name;
}

class MapChangeRaceRowTest : public MapChangeRacesTest, public ::testing::WithParamInterface<Race>
{
};

TEST_P(MapChangeRaceRowTest, WhatIsShownFollowsTheMapInForce)
{
    const auto& race = GetParam();

    if (race.store == Store::host)
        hostBlock({{2, 3}});
    else
        holdD();

    // Stored, and its announcement still queued: the sliders still show the scales' map.
    ASSERT_NE(mappings().getMapping(), before);
    ASSERT_EQ(track(race.store == Store::host ? 2 : 0), lit);

    switch (race.edit)
    {
    case Edit::setBack:
        mappings().setMapping(before);
        expectShown(before, majorScale, majorDegrees);
        break;
    case Edit::restore:
        processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        expectShown(before, majorScale, majorDegrees);
        break;
    case Edit::pickMinor:
    {
        model().outputScale.setValue(minorScale, tavrin::DataBinding::ValueChangeSourceType::Component);
        Mapping toMinor = before;
        for (const auto& [from, to] : {std::pair{4, 3}, {9, 8}, {11, 10}})
            toMinor.setTarget(from, to);
        expectShown(toMinor, minorScale, minorDegrees);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(LateAnnouncements, MapChangeRaceRowTest,
                         ::testing::Values(Race{"hostStoreThenSetBack", Store::host, Edit::setBack},
                                           Race{"hostStoreThenRestore", Store::host, Edit::restore},
                                           Race{"hostStoreThenPickMinor", Store::host, Edit::pickMinor},
                                           Race{"midiStoreThenSetBack", Store::midi, Edit::setBack},
                                           Race{"midiStoreThenRestore", Store::midi, Edit::restore}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two map points moved in one host block are two announcements: both classes repaint and light.
TEST_F(MapChangeRacesTest, TwoMapPointsMovedInOneBlockAreBothShown)
{
    std::set<std::pair<int, int>> repaintedCells;
    peer().getPitchMatrix().onRepaint = [&](juce::Component& c)
    {
        if (auto* cell = dynamic_cast<tavrin::melvora::PitchMatrix::CellComponent*>(&c))
            repaintedCells.insert({cell->getInput(), cell->getOutput()});
    };

    hostBlock({{4, 3}, {11, 10}});

    Mapping moved = before;
    moved.setTarget(4, 3);
    moved.setTarget(11, 10);
    expectShown(moved, dorianScale, {0, 2, 3, 5, 7, 9, 10});
    for (const auto& cell : {std::pair{4, 4}, {4, 3}, {11, 11}, {11, 10}})
        EXPECT_EQ(repaintedCells.count(cell), 1u) << cell.first << "|" << cell.second;
}

} // namespace
