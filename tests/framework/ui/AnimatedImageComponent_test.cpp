#include "framework/ui/AnimatedImageComponent.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using tavrin::AnimatedImageComponent;
using tavrin::ImageFrameList;

std::unique_ptr<ImageFrameList> distinctFrames(int count)
{
    auto list = std::make_unique<ImageFrameList>();
    for (int i = 0; i < count; ++i)
        list->addFrame(juce::Image(juce::Image::ARGB, i + 1, 1, true));
    return list;
}

using AnimatedImageComponentTest = tavrin::test::MessageThreadFixture;

TEST_F(AnimatedImageComponentTest, PeriodIsTheCycleSharedOutOverTheFrames)
{
    // The learn-key animation: frames 1 to 59 of the sheet over two seconds.
    EXPECT_EQ(AnimatedImageComponent(ImageFrameList::fromSpriteSheet()->subList(60), 2000).getFramePeriodMs(), 33);
    EXPECT_EQ(AnimatedImageComponent(distinctFrames(4), 1000).getFramePeriodMs(), 250);
    EXPECT_EQ(AnimatedImageComponent(distinctFrames(0), 2000).getFramePeriodMs(), 0);
}

// Frames show in order, from frame 0, and the last is followed by frame 0 again.
TEST_F(AnimatedImageComponentTest, ShowsTheFramesInOrderAndWraps)
{
    constexpr int count = 4;
    auto frames = distinctFrames(count);
    std::vector<juce::Image> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back(frames->getFrame(i));

    AnimatedImageComponent animation(std::move(frames), 2000);
    for (int step = 0; step < count + 2; ++step)
    {
        animation.showNextFrame();
        EXPECT_EQ(animation.getImage(), expected[static_cast<size_t>(step % count)]) << "step " << step;
    }

    AnimatedImageComponent empty(distinctFrames(0), 2000);
    empty.showNextFrame();
    EXPECT_TRUE(empty.getImage().isNull());
}

// The timer takes the same steps on its own.
TEST_F(AnimatedImageComponentTest, TimerStepsThroughTheFrames)
{
    auto frames = distinctFrames(3);
    const auto last = frames->getFrame(2);
    AnimatedImageComponent animation(std::move(frames), 30);
    animation.setVisible(true);
    EXPECT_TRUE(runUntil([&] { return animation.getImage() == last; }));
    animation.setVisible(false);
}

TEST_F(AnimatedImageComponentTest, RunsWhileVisibleOrParentedByTheLatestNotification)
{
    AnimatedImageComponent animation(distinctFrames(3), 30);
    juce::Component parent;

    // Visible without a parent: runs.
    animation.setVisible(true);
    ASSERT_TRUE(runUntil([&] { return animation.getImage().isValid(); }));

    // Taken from its parent while still visible: stops.
    parent.addChildComponent(animation);
    parent.removeChildComponent(&animation);
    dispatchPending();
    EXPECT_FALSE(animation.isAnimating());
    const auto stoppedAt = animation.getImage();

    // Given a parent again: resumes from the frame after the last one shown.
    parent.addChildComponent(animation);
    ASSERT_TRUE(runUntil([&] { return !(animation.getImage() == stoppedAt); }));
    parent.removeChildComponent(&animation);
}

TEST_F(AnimatedImageComponentTest, AnEmptyListNeverAnimates)
{
    AnimatedImageComponent animation(distinctFrames(0), 2000);
    juce::Component parent;
    animation.setVisible(true);
    parent.addAndMakeVisible(animation);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(animation.isAnimating());
    EXPECT_TRUE(animation.getImage().isNull());
    parent.removeChildComponent(&animation);
}

} // namespace
