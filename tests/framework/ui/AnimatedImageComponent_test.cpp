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
    EXPECT_EQ(AnimatedImageComponent(distinctFrames(59), 2000).getFramePeriodMs(), 33);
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

    // 100 ms a frame: far longer than one pass of the test loop, so no frame goes unseen.
    AnimatedImageComponent animation(std::move(frames), count * 100);
    std::vector<juce::Image> shown;
    animation.setVisible(true);

    ASSERT_TRUE(runUntil([&] {
        const auto image = animation.getImage();
        if (image.isValid() && (shown.empty() || !(shown.back() == image)))
            shown.push_back(image);
        return shown.size() >= count + 2;
    }));

    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], expected[i % count]) << "step " << i;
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
    const auto stoppedAt = animation.getImage();
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(animation.getImage(), stoppedAt);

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
    runFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(animation.getImage().isNull());
    parent.removeChildComponent(&animation);
}

} // namespace
