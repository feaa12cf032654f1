/*
 * Tests a host parameter that holds one pitch class's target in a MappingManager map, with the
 * target divided by 11 as its normalised value and the identity target as its default. A host's
 * setValue rounds the value to a target and writes that target into the map at once.
 * setTargetWithGesture moves only the parameter and announces begin, value and end to its
 * listeners. Under the AAX wrapper the first ten value changes of either kind are dropped.
 */
#include "plugin/processor/MapPointParameter.h"

#include "tests/plugin/processor/HostEventLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
using tavrin::melvora::MappingManager;
using tavrin::melvora::MapPointParameter;
using tavrin::test::HostEventLog;

// The wrapper type decides whether early values are dropped: a VST3 parameter takes every value
// from its first call.
constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;
constexpr auto aax = juce::AudioProcessor::wrapperType_AAX;

TEST(MapPointParameter, NewParametersFollowTheIdentityMap)
{
    MappingManager manager;

    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const MapPointParameter parameter(manager, i, vst3);
        EXPECT_EQ(parameter.getTarget(), i);
        // Target over 11, so class 11 reads 1.0 and class 0 reads 0.0.
        EXPECT_FLOAT_EQ(parameter.getValue(), static_cast<float>(i) / 11.0f);
        EXPECT_FLOAT_EQ(parameter.getDefaultValue(), static_cast<float>(i) / 11.0f);
        EXPECT_EQ(parameter.getName(100), "MapPoint" + juce::String(i));
        EXPECT_EQ(parameter.getLabel(), "");
    }
}

TEST(MapPointParameter, StartsFromTheCurrentTargetAndKeepsTheIdentityAsDefault)
{
    MappingManager manager;
    auto m = manager.getMapping();
    m.setTarget(3, 7);
    manager.setMapping(m);

    const MapPointParameter parameter(manager, 3, vst3);
    EXPECT_EQ(parameter.getTarget(), 7);
    EXPECT_FLOAT_EQ(parameter.getValue(), 7.0f / 11.0f);
    // The default stays the identity (3/11) even when the map had already moved class 3 to 7.
    EXPECT_FLOAT_EQ(parameter.getDefaultValue(), 3.0f / 11.0f);
}

TEST(MapPointParameter, NamesAreCutToTheHostsLength)
{
    MappingManager manager;
    const MapPointParameter parameter(manager, 10, vst3);
    EXPECT_EQ(parameter.getName(4), "MapP");
    EXPECT_EQ(parameter.getName(10), "MapPoint10");
    // The name is cut to the given length, and a length of 0 leaves nothing.
    EXPECT_EQ(parameter.getName(0), "");
}

TEST(MapPointParameter, HostValuesRoundToTheNearestTargetHalvesAwayFromZero)
{
    const struct
    {
        float normalised;
        int target;
    } cases[] = {
        {0.0f, 0},
        {1.0f, 11},
        {0.5f, 6}, // 5.5
        {5.0f / 11.0f, 5},
        {0.04f, 0},
        {0.05f, 1}, // 0.44, 0.55
        {1.5f, 17},
        {-0.1f, -1},
        {-0.05f, -1}, // outside 0..1: outside 0..11, left to the reader
        {1.0e30f, std::numeric_limits<int>::max()},
    };

    MappingManager manager;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.normalised);
        // A fresh parameter for each case, so no case depends on the target the one before left.
        MapPointParameter parameter(manager, 3, vst3);
        parameter.setValue(c.normalised);
        EXPECT_EQ(parameter.getTarget(), c.target);
        EXPECT_EQ(parameter.getText(c.normalised, 10), juce::String(c.target));
    }
}

TEST(MapPointParameter, NonFiniteHostValuesChangeNothing)
{
    MappingManager manager;
    MapPointParameter parameter(manager, 4, vst3);

    // NaN and both infinities are all rejected, so class 4 keeps its target.
    for (const float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()})
        parameter.setValue(v);

    EXPECT_EQ(parameter.getTarget(), 4);
}

TEST(MapPointParameter, TextsAreTargets)
{
    MappingManager manager;
    const MapPointParameter parameter(manager, 0, vst3);
    EXPECT_EQ(parameter.getText(5.0f / 11.0f, 10), "5");
    EXPECT_FLOAT_EQ(parameter.getValueForText("5"), 5.0f / 11.0f);
    EXPECT_FLOAT_EQ(parameter.getValueForText("11"), 1.0f);

    for (int t = 0; t < 12; ++t)
        EXPECT_EQ(parameter.getText(parameter.getValueForText(juce::String(t)), 10), juce::String(t));
}

// No audio needs to run: what the host set is the map that is saved and shown.
TEST(MapPointParameter, AHostsTargetGoesIntoTheMapAtOnceAndTheProcessorsOwnMovesLeaveItAlone)
{
    MappingManager manager;
    MapPointParameter parameter(manager, 3, vst3);

    parameter.setValue(7.0f / 11.0f);
    EXPECT_EQ(manager.getMapping().getTarget(3), 7);
    auto others = manager.getMapping();
    others.setTarget(3, 3);
    // Resetting class 3 in a copy and comparing it with a default map proves no other class moved.
    EXPECT_EQ(others, MappingManager::Mapping()) << "only class 3 moves";

    // A target outside 0..11 stays with the parameter; the map keeps the last one it could take.
    parameter.setValue(1.5f);
    EXPECT_EQ(parameter.getTarget(), 17);
    // Only targets 0..11 reach the map; 17 stays in the parameter alone.
    EXPECT_EQ(manager.getMapping().getTarget(3), 7);

    // The processor moves a parameter to show the map; the map must not follow the parameter back.
    auto edited = manager.getMapping();
    edited.setTarget(3, 1);
    manager.setMapping(edited);
    parameter.setTargetWithGesture(5);
    EXPECT_EQ(parameter.getTarget(), 5);
    // Without this, showing the map through the parameter would write it back into the map and
    // undo the edit to 1.
    EXPECT_EQ(manager.getMapping().getTarget(3), 1);
}

TEST(MapPointParameter, UnderAaxTheFirstTenValuesAreIgnored)
{
    MappingManager manager;
    MapPointParameter parameter(manager, 2, aax);

    // Ten calls leave both the parameter and the map at the identity; the eleventh call takes
    // effect.
    for (int call = 0; call < 10; ++call)
    {
        parameter.setValue(9.0f / 11.0f);
        ASSERT_EQ(parameter.getTarget(), 2) << "call " << call;
        ASSERT_EQ(manager.getMapping().getTarget(2), 2) << "call " << call;
    }

    parameter.setValue(9.0f / 11.0f);
    EXPECT_EQ(parameter.getTarget(), 9);
    EXPECT_EQ(manager.getMapping().getTarget(2), 9);

    // The count belongs to each parameter: a new VST3 parameter for the same class applies its
    // first call.
    MapPointParameter elsewhere(manager, 2, vst3);
    elsewhere.setValue(9.0f / 11.0f);
    EXPECT_EQ(elsewhere.getTarget(), 9);
}

TEST(MapPointParameter, UnderAaxTheProcessorsOwnMovesCountToo)
{
    MappingManager manager;
    MapPointParameter parameter(manager, 2, aax);

    // Gesture moves use up the same ten calls.
    for (int call = 0; call < 10; ++call)
        parameter.setTargetWithGesture(5);
    EXPECT_EQ(parameter.getTarget(), 2);

    parameter.setTargetWithGesture(5);
    EXPECT_EQ(parameter.getTarget(), 5);
}

TEST(MapPointParameter, MovingToANewTargetAnnouncesItInsideAGesture)
{
    MappingManager manager;
    MapPointParameter parameter(manager, 1, vst3);
    HostEventLog host;
    parameter.addListener(&host);

    parameter.setTargetWithGesture(4);
    EXPECT_EQ(parameter.getTarget(), 4);
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin", HostEventLog::value(4.0f / 11.0f), "end"}));

    host.events.clear();
    // A move to the current target or outside 0..11 changes nothing and announces nothing.
    parameter.setTargetWithGesture(4);  // the current target
    parameter.setTargetWithGesture(12); // no pitch class
    parameter.setTargetWithGesture(-1);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(parameter.getTarget(), 4);

    // The log is destroyed before the parameter, so it is removed first and the parameter holds no
    // pointer to it.
    parameter.removeListener(&host);
}

} // namespace
