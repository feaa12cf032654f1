/*
 * Checks, per key-detection state, which learn-key controls are shown and where they sit in the
 * peer, and how the result label words the detected root and scale. Each test writes the result
 * into the model with an internal source, then drives the area through setLearnKeyState and reads
 * controls back by name through the fixture. Bounds are given in peer coordinates, so they cover
 * the area's layout and its place in the editor together.
 */
#include "plugin/editor/LearnKeyArea.h"

#include "framework/ui/AnimatedImageComponent.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "tests/plugin/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using LearnKeyAreaTest = tavrin::test::EditorFixture;
using tavrin::melvora::LearnKeyArea;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;

struct ShownControl
{
    const char* name;
    juce::Rectangle<int> bounds;
};

// Learn key: the start button when idle, the animation with a cancel button while detecting, the
// result with apply and discard when ready, nothing while the result is applied. The buttons draw
// 33 x 33 round 23 x 23 areas.
TEST_F(LearnKeyAreaTest, EachStateShowsItsControlsInPlace)
{
    // Root 9 and the minor scale give the ready state a real result to show, "A minor" as the
    // second test confirms.
    model().keyDetectionResultRoot.setValue(9, tavrin::DataBinding::ValueChangeSourceType::Internal);
    model().keyDetectionResultScale.setValue(processor->getScaleList().indexOfName("minor"),
                                             tavrin::DataBinding::ValueChangeSourceType::Internal);

    struct Case
    {
        int state;
        std::vector<ShownControl> shownControls;
    };
    // The closing idle row checks that leaving apply brings the start button back at its old
    // place.
    const Case cases[]{
        {KeyDetectionStates::idle, {{LearnKeyArea::startButton, {293, 10, 90, 23}}}},
        {KeyDetectionStates::detecting,
         {{LearnKeyArea::animation, {293, 10, 92, 23}}, {LearnKeyArea::cancelButton, {355, 7, 33, 33}}}},
        {KeyDetectionStates::ready,
         {{LearnKeyArea::applyButton, {268, 7, 33, 33}},
          {LearnKeyArea::result, {293, 10, 92, 23}},
          {LearnKeyArea::resultLabel, {306, 10, 44, 23}},
          {LearnKeyArea::discardButton, {355, 7, 33, 33}}}},
        {KeyDetectionStates::apply, {}},
        {KeyDetectionStates::idle, {{LearnKeyArea::startButton, {293, 10, 90, 23}}}},
    };
    const juce::StringArray learnKeyControls{
        LearnKeyArea::startButton, LearnKeyArea::animation,   LearnKeyArea::cancelButton, LearnKeyArea::applyButton,
        LearnKeyArea::result,      LearnKeyArea::resultLabel, LearnKeyArea::discardButton};

    for (const auto& c : cases)
    {
        SCOPED_TRACE("state " + std::to_string(c.state));
        // Set directly: the processor takes apply back to idle by a posted change, which is not run here.
        setLearnKeyState(c.state);
        juce::StringArray expected;
        for (const auto& placement : c.shownControls)
        {
            expected.add(placement.name);
            EXPECT_EQ(boundsInPeer(*control(placement.name)), placement.bounds) << placement.name;
        }
        // All seven controls are checked in every state, so one left visible from the previous
        // state fails here.
        for (const auto& name : learnKeyControls)
            EXPECT_EQ(shown(*control(name)), expected.contains(name)) << name;
    }

    // The cases end in idle, so the animation must have stopped when detection ended.
    EXPECT_FALSE(dynamic_cast<tavrin::AnimatedImageComponent*>(control(LearnKeyArea::animation))->isAnimating());
}

TEST_F(LearnKeyAreaTest, TheResultTextNamesRootAndScaleOrIsADash)
{
    auto& m = model();
    const auto& scales = processor->getScaleList();
    struct Case
    {
        int root, scale;
        const char* text;
    };
    // Root must lie in 0 to 11 and scale in 0 to size minus 1; each value just outside either
    // range, such as 12 or scales.size(), gives a dash.
    const Case cases[]{
        {9, scales.indexOfName("minor"), "A minor"},
        {0, scales.indexOfName("major"), "C major"},
        {11, scales.size() - 1, "B chromatic"},
        {-1, 0, "-"},
        {12, 0, "-"},
        {3, -1, "-"},
        {3, scales.size(), "-"},
    };
    for (const auto& c : cases)
    {
        m.keyDetectionResultRoot.setValue(c.root, tavrin::DataBinding::ValueChangeSourceType::Internal);
        m.keyDetectionResultScale.setValue(c.scale, tavrin::DataBinding::ValueChangeSourceType::Internal);
        setLearnKeyState(KeyDetectionStates::ready);
        EXPECT_EQ(controlAs<juce::Label>(LearnKeyArea::resultLabel).getText(), c.text) << c.root << " " << c.scale;
        // Going back to idle makes the next case enter ready anew rather than stay in it.
        setLearnKeyState(KeyDetectionStates::idle);
    }
}

} // namespace
