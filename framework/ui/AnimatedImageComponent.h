#pragma once

// Shows the frames of a list one after another, one whole cycle every durationMs. The timer runs
// while the component is visible or has a parent, whichever notification came last; a restart goes
// on from the frame after the last one shown. Owns its frame list. Message thread.

#include "framework/ui/ImageFrameList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class AnimatedImageComponent : public juce::ImageComponent, private juce::Timer
{
public:
    AnimatedImageComponent(std::unique_ptr<ImageFrameList> frames, int durationMs);
    ~AnimatedImageComponent() override;

    // The timer period: one cycle shared out over the frames, 0 (no timer) without frames.
    int getFramePeriodMs() const;

    // One step of the animation, as the timer takes it: shows the next frame.
    void showNextFrame();

    // Whether the timer is stepping through the frames now.
    bool isAnimating() const { return isTimerRunning(); }

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void runWhile(bool condition);
    void timerCallback() override;

    std::unique_ptr<ImageFrameList> frames;
    int durationMs;
    int currentIndex = 0;
};

} // namespace tavrin
