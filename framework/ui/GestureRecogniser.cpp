/*
 * Classifies pointer input into press, long press, swipe, drag and pinch, and counts clicks. Mouse
 * events pass through two aggregators: one feeds a GestureTracker whose gesture callbacks drive
 * the classification, the other reports finished clicks directly. Each evaluation credits the
 * elapsed time to the class the current movement looks like, and the class with the most time
 * wins, so a brief wobble does not flip the result. A timer begun at the first pointer turns a
 * press still standing when it fires into a long press, and resetGesture tells listeners the
 * gesture is over before clearing all state.
 */
#include "framework/ui/GestureRecogniser.h"

#include <algorithm>

namespace tavrin
{

GestureRecogniser::GestureRecogniser(const Tuning& tuningValues)
    : tuning(tuningValues),
      aggregator(tuningValues.periodMs[0], tuningValues.maxClicks, tuningValues.clickDistanceMm),
      clickCounter(tuningValues.periodMs[0], tuningValues.maxClicks, tuningValues.clickDistanceMm)
{
    aggregator.addListener(&tracker);
    tracker.addListener(this);
    clickCounter.addListener(this);
}

GestureRecogniser::~GestureRecogniser()
{
    // The timer is stopped first so that no long-press callback runs during teardown; the
    // listeners are then unhooked in reverse order.
    stopTimer();
    clickCounter.removeListener(this);
    tracker.removeListener(this);
    aggregator.removeListener(&tracker);
}

void GestureRecogniser::mouseDown(const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    // The period comes from the event source's type clamped to 0 to 2, so each input type gets its
    // own click and long-press timing.
    const int delay = tuning.periodMs[static_cast<size_t>(juce::jlimit(0, 2, static_cast<int>(e.source.getType())))];
    aggregator.setDelay(delay);
    clickCounter.setDelay(delay);
    aggregator.mouseDown(e);
    clickCounter.mouseDown(e);
}

void GestureRecogniser::mouseDrag(const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    aggregator.mouseDrag(e);
    clickCounter.mouseDrag(e);
}

void GestureRecogniser::mouseUp(const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    aggregator.mouseUp(e);
    clickCounter.mouseUp(e);
}

void GestureRecogniser::mouseUp(const ConsecutiveClickAggregator::Event& e)
{
    // Reports the click count from the separate click counter, independently of the gesture
    // classification.
    clicks = e.event.getNumberOfClicks();
    tellListeners([this](Listener& l) { l.clicked(*this); });
}

void GestureRecogniser::gestureStarted(GestureTracker& source, const GestureTracker::Gesture& gesture)
{
    const int tracked = static_cast<int>(source.getGestures().size());
    // maxPointers keeps the highest number of pointers tracked at once; only the first pointer
    // starts a new gesture, and later pointers join it.
    maxPointers = std::max(maxPointers, tracked);
    if (tracked != 1)
        return;

    kind = press;
    clicks = gesture.clicks;
    inputType = gesture.inputType;
    component = gesture.component.getComponent();
    modifiers = gesture.modifiers;
    startPosition = position = gesture.samples.front().position;
    // A single millisecond for press makes it the leading class until some other class gets more
    // time.
    timeIn[press] = 1;
    lastEvaluationMs = gesture.samples.front().time;
    tellListeners([this](Listener& l) { l.gestureChanged(*this); });
    startTimer(tuning.periodMs[static_cast<size_t>(juce::jlimit(0, 2, inputType))]);
}

void GestureRecogniser::timerCallback()
{
    stopTimer();
    if (kind == press)
    {
        longPress = true;
        tellListeners([this](Listener& l) { l.longPressed(*this); });
    }
}

bool GestureRecogniser::passesSwipeTest(const GestureTracker::Gesture& gesture) const
{
    const auto at = gesture.samples.back().position;
    const double seconds = static_cast<double>(gesture.durationMs()) * 0.001;
    double speed = gesture.speed;
    if (speed == 0.0)
        speed = seconds > 0.0 ? gesture.distance / seconds : 0.0;
    // Speed and distance are turned into millimetres at the gesture's last position; when the
    // tracker gives no speed, distance over duration is used.
    speed = pixelsToMillimetres(speed, at);
    const double distance = pixelsToMillimetres(gesture.distance, at);

    // Directions from GestureTracker::left onward in its order need the full swipe speed; the
    // others need half.
    const double speedRef =
        gesture.lastDirection >= GestureTracker::left ? tuning.swipeSpeedMm : tuning.swipeSpeedMm * 0.5;
    const double distanceRef = tuning.swipeDistanceMm;
    const double f = juce::jlimit(0.0, 1.0, (distance - 0.5 * distanceRef) / (distanceRef - 0.5 * distanceRef));
    const double s = juce::jlimit(0.0, 1.0, (speed - 0.5 * speedRef) / (speedRef - 0.5 * speedRef));
    // Each of s and f rises from 0 at half its reference to 1 at the reference; s = f = 0.8 gives
    // 0.32 + 0.4 = 0.72 and passes, while s = f = 0.75 gives 0.656 and fails.
    return 0.5 * s * f + 0.25 * (s + f) > 0.66;
}

int GestureRecogniser::classWithMostTime() const
{
    // Only the first five classes are compared, and on a tie the lowest index wins.
    return static_cast<int>(std::max_element(timeIn.begin(), timeIn.begin() + 5) - timeIn.begin());
}

void GestureRecogniser::evaluate()
{
    const auto& gestures = tracker.getGestures();
    const bool allStill = std::all_of(gestures.begin(), gestures.end(),
                                      [this](const auto& g) { return g.distanceMm() < tuning.tapMaxMm; });
    // While press leads and every pointer has moved less than the tap limit, no time is credited
    // and nothing changes.
    if (classWithMostTime() == press && allStill)
        return;

    int candidate = swipe;
    const auto average = tracker.getAverageGesture();
    if (average.dominantDirection() != 0)
    {
        direction = average.dominantDirection();
        for (const auto& g : gestures)
            if (!passesSwipeTest(g))
            {
                candidate = drag;
                break;
            }
    }
    else if (gestures.empty())
    {
        candidate = noKind;
        scale = 1.0;
    }
    else
    {
        const auto centre = average.samples.front().position;
        const auto& reference = gestures.front();
        int commonOrientation = reference.orientation();
        int taking = 0;
        // Both spreads start at 1.0, so the ratio never divides by zero; the first gesture adds
        // nothing, being measured against itself.
        double spreadBefore = 1.0, spreadAfter = 1.0;
        for (const auto& g : gestures)
        {
            const auto first = g.samples.front().position;
            const auto latest = g.samples.back().position;
            const int radial =
                static_cast<int>(centre.getDistanceFrom(latest)) - static_cast<int>(centre.getDistanceFrom(first));
            // Pointers whose distance from the starting centre changed by no more than pinchMinMm
            // do not count towards the pinch.
            if (std::abs(pixelsToMillimetres(radial, latest)) <= tuning.pinchMinMm)
                continue;
            ++taking;
            spreadBefore += static_cast<int>(first.getDistanceFrom(reference.samples.front().position));
            spreadAfter += static_cast<int>(latest.getDistanceFrom(reference.samples.back().position));
            if (g.orientation() != commonOrientation)
                commonOrientation = 0;
        }
        candidate = taking > 0 ? pinch : noKind;
        // Two pointers that start 100 pixels apart and end 200 apart give (1 + 200) / (1 + 100), a
        // scale of about 1.99.
        scale = taking > 0 ? spreadAfter / spreadBefore : 1.0;
        orientation = commonOrientation;
    }

    // Time is measured from the newest sample of any pointer, never going back before the last
    // evaluation.
    juce::int64 now = lastEvaluationMs;
    for (const auto& g : gestures)
        now = std::max(now, g.samples.back().time);
    timeIn[static_cast<size_t>(candidate)] += now - lastEvaluationMs;
    // Once another class overtakes press, the press time is cleared, so the gesture cannot fall
    // back to a press.
    if (classWithMostTime() != press)
        timeIn[press] = 0;
    lastEvaluationMs = now;

    if (candidate == drag)
    {
        // A drag takes over all time spent as a swipe, while a swipe doubles its own time and
        // wipes the drag time, so whichever was seen last counts for more.
        timeIn[drag] += timeIn[swipe];
        timeIn[swipe] = 0;
    }
    else if (candidate == swipe)
    {
        timeIn[swipe] *= 2;
        timeIn[drag] = 0;
    }

    kind = classWithMostTime();
    if (!average.samples.empty())
        position = average.samples.back().position;
    // Press states are not announced here; gestureStarted has already reported the press.
    if (kind != press)
        tellListeners([this](Listener& l) { l.gestureChanged(*this); });
}

void GestureRecogniser::resetGesture()
{
    stopTimer();
    // Listeners are told before the fields are cleared, so they can still read the final gesture.
    tellListeners([this](Listener& l) { l.gestureOver(*this); });
    kind = noKind;
    longPress = false;
    clicks = inputType = modifiers = 0;
    startPosition = position = {};
    direction = orientation = 0;
    component = nullptr;
    scale = 1.0;
    timeIn = {};
}

template <typename Call>
void GestureRecogniser::tellListeners(Call&& call)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            call(*listeners.getUnchecked(i));
}

} // namespace tavrin
