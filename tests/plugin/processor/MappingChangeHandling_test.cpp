#include "plugin/processor/MappingChangeHandling.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/HostEventLog.h"

#include <memory>

namespace
{
using tavrin::melvora::followMappingChange;
using tavrin::melvora::inputPatternOf;
using tavrin::melvora::MappingManager;
using tavrin::melvora::MapPointParameter;
using tavrin::melvora::outputPatternOf;
using tavrin::melvora::ScaleList;
using tavrin::melvora::StateModel;
using Mapping = MappingManager::Mapping;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// Input "major" (0) to output "minor" (5).
Mapping majorToMinor()
{
    Mapping m;
    const int degrees[] = {0, 2, 4, 5, 7, 9, 11};
    const int targets[] = {0, 2, 3, 5, 7, 8, 10};
    for (int i = 0; i < 12; ++i)
        m.setActive(i, false);
    for (int k = 0; k < 7; ++k)
        m.setTargetAndActivate(degrees[k], targets[k]);
    return m;
}

TEST(MappingPatterns, SpellTheActiveClassesAndTheirTargets)
{
    const ScaleList scales;
    EXPECT_EQ(inputPatternOf(majorToMinor()), scales.patternAt(0));
    EXPECT_EQ(outputPatternOf(majorToMinor()), scales.patternAt(5));

    Mapping noneActive;
    for (int i = 0; i < 12; ++i)
        noneActive.setActive(i, false);
    EXPECT_EQ(inputPatternOf(noneActive), 0);
    EXPECT_EQ(outputPatternOf(noneActive), 0);

    Mapping converging; // two classes onto one target: one output bit
    converging.setTarget(1, 0);
    EXPECT_EQ(inputPatternOf(converging), 0xfff);
    EXPECT_EQ(outputPatternOf(converging), 0xffd);
}

class FollowMappingChangeTest : public tavrin::test::MessageThreadFixture
{
protected:
    FollowMappingChangeTest()
    {
        model.inputScale.setValue(3, Source::Internal);
        model.outputScale.setValue(3, Source::Internal);

        for (int i = 0; i < 12; ++i)
        {
            parameters.add(
                owned.add(std::make_unique<MapPointParameter>(manager, i, juce::AudioProcessor::wrapperType_VST3)));
            parameters.getLast()->addListener(&hosts[i]);
        }
    }

    // Heard while `now` is still the map in force.
    void follow(const Mapping& now, bool fromAudioThread)
    {
        followMappingChange(manager.getMapping(), now, now, fromAudioThread, parameters, scales, model);
    }

    StateModel model;
    const ScaleList scales;
    MappingManager manager;
    tavrin::test::HostEventLog hosts[12]; // outlive the parameters that call them
    juce::OwnedArray<MapPointParameter> owned;
    juce::Array<MapPointParameter*> parameters;
};

TEST_F(FollowMappingChangeTest, PostsTheScalesTheNewMapSpells)
{
    follow(majorToMinor(), false);
    EXPECT_EQ(model.inputScale.getValue(), 3); // posted, not set

    ASSERT_TRUE(runUntil([&] { return model.inputScale.getValue() == 0 && model.outputScale.getValue() == 5; }));
}

TEST_F(FollowMappingChangeTest, PostsMinusOneForAMapThatMatchesNoScale)
{
    Mapping odd;
    for (int i = 2; i < 12; ++i)
        odd.setActive(i, false); // classes 0 and 1: no scale of the list

    follow(odd, true);
    ASSERT_TRUE(runUntil([&] { return model.inputScale.getValue() == -1 && model.outputScale.getValue() == -1; }));
}

// An audio-thread change heard after the message thread set a newer map: the scales name the newer
// map, not the one the late change carries.
TEST_F(FollowMappingChangeTest, ALateChangePostsTheScalesOfTheMapInForce)
{
    Mapping odd;
    for (int i = 2; i < 12; ++i)
        odd.setActive(i, false);

    followMappingChange(Mapping(), odd, majorToMinor(), true, parameters, scales, model);
    ASSERT_TRUE(runUntil([&] { return model.inputScale.getValue() != 3 && model.outputScale.getValue() != 3; }));
    EXPECT_EQ(model.inputScale.getValue(), 0);
    EXPECT_EQ(model.outputScale.getValue(), 5);
}

TEST_F(FollowMappingChangeTest, AMessageThreadChangeMovesTheParametersOfTheChangedClasses)
{
    parameters[9]->setValue(8.0f / 11.0f); // already where the new map puts it (setValue tells no one)

    follow(majorToMinor(), false);

    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(parameters[i]->getTarget(), majorToMinor().getTarget(i));
        const bool moved = (i == 4 || i == 11); // 9 already had its target; the rest kept theirs
        EXPECT_EQ(hosts[i].events.size(), moved ? 3u : 0u);
    }

    const auto value = tavrin::test::HostEventLog::value(3.0f / 11.0f);
    EXPECT_EQ(hosts[4].events, (std::vector<std::string>{"begin", value, "end"}));
}

TEST_F(FollowMappingChangeTest, AnAudioThreadChangeLeavesTheParametersAlone)
{
    follow(majorToMinor(), true);

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(parameters[i]->getTarget(), i);
        EXPECT_TRUE(hosts[i].events.empty());
    }
}

TEST_F(FollowMappingChangeTest, MissingParametersAreSkipped)
{
    parameters.removeRange(5, 7); // classes 9 and 11 change but have no parameter
    parameters.set(4, nullptr);   // class 4 changes but its entry is empty

    follow(majorToMinor(), false);
    EXPECT_EQ(owned[4]->getTarget(), 4);
    EXPECT_EQ(owned[9]->getTarget(), 9);
    EXPECT_EQ(owned[11]->getTarget(), 11);
    ASSERT_TRUE(runUntil([&] { return model.outputScale.getValue() == 5; }));
}

} // namespace
