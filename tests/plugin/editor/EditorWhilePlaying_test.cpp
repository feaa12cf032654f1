#include "tests/plugin/editor/EditorFixture.h"

#include "framework/ui/AnimatedImageComponent.h"
#include "plugin/editor/LearnKeyArea.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "tests/dsp/keydetect/KeyMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace
{
using tavrin::melvora::LearnKeyArea;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;

// Half the usual rate: the engine and the key detector cost half as much, and the detector works on
// 8192 Hz audio either way.
constexpr double playRate = 22050.0;
constexpr int playBlock = 441; // 20 ms

class EditorWhilePlayingTest : public tavrin::test::EditorFixture
{
protected:
    EditorWhilePlayingTest()
    {
        processor->prepareToPlay(playRate, playBlock);
        dispatchPending();
    }

    // Plays the signal's blocks from `from` on, handling what each block posts, until done() holds or
    // the signal (or the part before `end`) is played. Returns where it stopped.
    size_t playUntil(const keyMaterial::Signal& signal, size_t from, const std::function<bool()>& done,
                     size_t end = std::numeric_limits<size_t>::max())
    {
        for (; from + playBlock <= std::min(end, signal[0].size()); from += playBlock)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, signal[static_cast<size_t>(c)].data() + from, playBlock);
            processor->processBlock(buffer, midi);
            dispatchPending();
            if (done())
                return from + playBlock;
        }
        return from;
    }

    void click(const char* name)
    {
        controlAs<juce::Button>(name).triggerClick();
        EXPECT_TRUE(runUntilIdle());
    }

    juce::AudioBuffer<float> buffer{2, playBlock};
    juce::MidiBuffer midi;
};

// Start, the animation while the processor listens, the result it posts shown as text, and applying
// it: the input root and scale take the key, and the start button returns.
TEST_F(EditorWhilePlayingTest, LearnKeyRunsFromStartToTheAppliedResult)
{
    const auto signal =
        keyMaterial::render(keyMaterial::cadence({9, false}, 12.0), keyMaterial::Instrument::piano, playRate, 2, 12.0);
    auto& animation = controlAs<tavrin::AnimatedImageComponent>(LearnKeyArea::animation);

    click(LearnKeyArea::startButton);
    ASSERT_EQ(model().keyDetectionState.getValue(), KeyDetectionStates::detecting);
    EXPECT_TRUE(shown(animation));
    EXPECT_TRUE(animation.isAnimating());
    EXPECT_TRUE(shown(*control(LearnKeyArea::cancelButton)));
    EXPECT_FALSE(shown(*control(LearnKeyArea::startButton)));

    playUntil(signal, 0, [this] { return model().keyDetectionState.getValue() == KeyDetectionStates::ready; });
    ASSERT_EQ(model().keyDetectionState.getValue(), KeyDetectionStates::ready);
    EXPECT_EQ(controlAs<juce::Label>(LearnKeyArea::resultLabel).getText(), "A minor");
    EXPECT_FALSE(animation.isAnimating());
    for (const auto* name :
         {LearnKeyArea::applyButton, LearnKeyArea::result, LearnKeyArea::resultLabel, LearnKeyArea::discardButton})
        EXPECT_TRUE(shown(*control(name))) << name;

    click(LearnKeyArea::applyButton);
    ASSERT_TRUE(runUntil([this] { return model().keyDetectionState.getValue() == KeyDetectionStates::idle; }));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(controlAs<juce::ComboBox>("InputScaleRootComboBox").getText(), "A");
    EXPECT_EQ(controlAs<juce::ComboBox>("InputScaleComboBox").getText(), "minor");
    EXPECT_EQ(peer().getPitchMatrix().getInputRoot(), 9);
    EXPECT_TRUE(shown(*control(LearnKeyArea::startButton)));
}

// Cancel while listening, and discard a result: the input key stays as it was.
TEST_F(EditorWhilePlayingTest, CancelAndDiscardLeaveTheInputKey)
{
    const auto rootBefore = model().inputScaleRoot.getValue();
    const auto scaleBefore = model().inputScale.getValue();

    click(LearnKeyArea::startButton);
    click(LearnKeyArea::cancelButton);
    EXPECT_EQ(model().keyDetectionState.getValue(), KeyDetectionStates::idle);
    EXPECT_TRUE(shown(*control(LearnKeyArea::startButton)));

    model().keyDetectionResultRoot.setValue(4, tavrin::DataBinding::ValueChangeSourceType::Internal);
    model().keyDetectionState.setValue(KeyDetectionStates::ready, tavrin::DataBinding::ValueChangeSourceType::Internal);
    click(LearnKeyArea::discardButton);
    EXPECT_EQ(model().keyDetectionState.getValue(), KeyDetectionStates::idle);
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(model().inputScaleRoot.getValue(), rootBefore);
    EXPECT_EQ(model().inputScale.getValue(), scaleBefore);
}

// One second of live intensities (ten updates, each after 100 ms of a steady A): only the cell where A
// is mapped repaints, never a key, another cell or the whole matrix.
TEST_F(EditorWhilePlayingTest, LiveIntensitiesRepaintOnlyTheCellsThatChange)
{
    auto& matrix = peer().getPitchMatrix();
    std::multiset<std::pair<int, int>> repaintedCells;
    int otherRepaints = 0;
    matrix.onRepaint = [&](juce::Component& c)
    {
        if (auto* cell = dynamic_cast<tavrin::melvora::PitchMatrix::CellComponent*>(&c))
            repaintedCells.insert({cell->getInput(), cell->getOutput()});
        else
            ++otherRepaints;
    };

    keyMaterial::Signal tone(2, std::vector<float>(static_cast<size_t>(playRate * 1.2)));
    for (size_t i = 0; i < tone[0].size(); ++i)
        tone[0][i] = tone[1][i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / playRate));

    // A (9) at input root C is column 9; the default map sends it to row 9.
    const auto mapping = processor->getMappingManager().getMapping();
    ASSERT_TRUE(mapping.isActive(9));
    const auto target = mapping.getTarget(9);
    auto& repainter = matrix.getChromaRepainter();
    size_t played = 0;
    for (int update = 0; update < 10; ++update)
    {
        const auto until = played + static_cast<size_t>(playRate / 10);
        played = playUntil(
            tone, played, [&] { return false; }, until);
        repainter.timerCallback();
        EXPECT_TRUE(runUntilIdle());
    }

    EXPECT_EQ(otherRepaints, 0);
    ASSERT_FALSE(repaintedCells.empty());
    for (const auto& cell : repaintedCells)
        EXPECT_EQ(cell, std::make_pair(9, target));
    // At most once per update, and the level settles on a steady tone.
    EXPECT_LE(repaintedCells.size(), 10u);
    EXPECT_GT(repainter.getLevel(9), 0.0f);
}

} // namespace
