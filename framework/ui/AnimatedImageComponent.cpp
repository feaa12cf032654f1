/*
 * Drives an ImageComponent from a Timer. Visibility and parent changes start or stop the timer,
 * and each tick shows the current frame and then advances the index, wrapping after the last one.
 */
#include "framework/ui/AnimatedImageComponent.h"

namespace tavrin
{

AnimatedImageComponent::AnimatedImageComponent(std::unique_ptr<ImageFrameList> frameList, int cycleMs)
    : frames(std::move(frameList)),
      durationMs(cycleMs)
{
}

AnimatedImageComponent::~AnimatedImageComponent()
{
    // Stops the callbacks before the frame list is destroyed along with the members.
    stopTimer();
}

int AnimatedImageComponent::getFramePeriodMs() const
{
    const int count = frames != nullptr ? frames->getNumFrames() : 0;
    // This is integer division, so 1000 ms over 3 frames gives a 333 ms period.
    return count > 0 ? durationMs / count : 0;
}

void AnimatedImageComponent::visibilityChanged()
{
    runWhile(isVisible());
}

void AnimatedImageComponent::parentHierarchyChanged()
{
    runWhile(getParentComponent() != nullptr);
}

void AnimatedImageComponent::runWhile(bool condition)
{
    // An empty list has no period and no frame to show.
    if (!condition || frames == nullptr || frames->getNumFrames() == 0)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(getFramePeriodMs());
}

void AnimatedImageComponent::timerCallback()
{
    showNextFrame();
}

void AnimatedImageComponent::showNextFrame()
{
    const int count = frames->getNumFrames();
    setImage(frames->getFrame(currentIndex));
    currentIndex = count > 0 ? (currentIndex + 1) % count : 0;
}

} // namespace tavrin
