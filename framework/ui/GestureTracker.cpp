/*
 * Tracks each pointer from press to release as a Gesture built from aggregated events, or from raw
 * mouse events wrapped into that form, and offers static helpers that classify steps and average
 * gestures. mouseDown appends a gesture. mouseDrag and mouseUp find that gesture again by its down
 * time, start position and input type, and feed it samples. Listeners get a copy of the gesture at
 * each stage. GestureMerger owns its own tracker, folds starts and ends into running means, and
 * reports them when its timer fires or when the last pointer lifts.
 */
#include "framework/ui/GestureTracker.h"

#include <algorithm>
#include <cmath>

namespace tavrin
{

// Picks the axis with the larger magnitude, so (3, -5) is up and (4, 4) is right; a component of
// zero or less goes to up or left.
int GestureTracker::directionOf(juce::Point<int> step)
{
    // Equal magnitudes count as horizontal.
    if (std::abs(step.x) < std::abs(step.y))
        return step.y <= 0 ? up : down;
    return step.x <= 0 ? left : right;
}

void GestureTracker::Gesture::addSample(juce::int64 time, juce::Point<int> position)
{
    // Requires at least one sample, and every gesture made by mouseDown has one. Without history,
    // samples holds the first and the latest sample, and the latest is overwritten in place.
    const auto& latest = samples.back();
    const double step = latest.position.getDistanceFrom(position);
    const double seconds = static_cast<double>(time - latest.time) * 0.001;
    distance += step;

    // The negated test also catches NaN. Still samples are never stored, so latest.time is the
    // last movement and seconds measures how long the pointer has stayed still.
    if (!(step > 0.0))
    {
        if (seconds > 0.2 && step == 0.0)
            speed = 0.0;
        return;
    }

    lastDirection = directionOf(position - latest.position);
    directionDistance[static_cast<size_t>(lastDirection)] += step;
    // A 10 px step after 50 ms gives 200 px/s; a sample with the same time keeps the previous
    // speed.
    if (seconds > 0.0)
        speed = step / seconds;

    if (keepHistory)
        samples.push_back({time, position});
    else
        samples.back() = {time, position};
}

int GestureTracker::Gesture::dominantDirection() const
{
    return static_cast<int>(std::max_element(directionDistance.begin(), directionDistance.end()) -
                            directionDistance.begin());
}

int GestureTracker::Gesture::orientation() const
{
    const int direction = dominantDirection();
    // Indices 3 and 4 (left, right) give 1 and indices 1 and 2 (up, down) give 2. None gives 0,
    // and none wins when all distances are zero.
    return direction >= left ? 1 : direction >= up ? 2 : 0;
}

juce::int64 GestureTracker::Gesture::durationMs() const
{
    return samples.empty() ? 0 : samples.back().time - samples.front().time;
}

double GestureTracker::Gesture::distanceMm() const
{
    return samples.empty() ? 0.0 : pixelsToMillimetres(distance, samples.back().position);
}

double GestureTracker::Gesture::speedMmPerSecond() const
{
    return samples.empty() ? 0.0 : pixelsToMillimetres(speed, samples.back().position);
}

double GestureTracker::Gesture::averageSpeedMmPerSecond() const
{
    const auto duration = durationMs();
    // For example, 30 mm over 150 ms gives 200 mm/s; a zero duration gives 0 instead of dividing
    // by zero.
    return duration > 0 ? distanceMm() / (static_cast<double>(duration) * 0.001) : 0.0;
}

void GestureTracker::mergeInto(Gesture& average, const Gesture& gesture, int index)
{
    // The first gesture is copied whole, including its history and flags.
    if (index < 1)
    {
        average = gesture;
        return;
    }

    // With k gestures already merged, (avg + g/k) * k/(k+1) equals (k*avg + g)/(k+1), so for k = 1
    // both get one half. Times are not averaged: the result spans from the earliest start to the
    // latest end.
    const double e = 1.0 / index;
    const double h = static_cast<double>(index) / (index + 1);

    average.clicks = std::max(average.clicks, gesture.clicks);
    average.modifiers |= gesture.modifiers;
    average.finished = average.finished && gesture.finished;

    if (average.samples.empty())
        average.samples = {{gesture.samples.front().time, {}}, {gesture.samples.front().time, {}}};
    // Only the first and latest samples take part, so the merged gesture keeps exactly two
    // samples.
    average.samples = {average.samples.front(), average.samples.back()};

    auto& first = average.samples.front();
    auto& latest = average.samples.back();
    const auto& otherFirst = gesture.samples.front();
    const auto& otherLatest = gesture.samples.back();
    first.position = (first.position.toDouble() + otherFirst.position.toDouble() * e).toInt();
    first.time = std::min(first.time, otherFirst.time);
    latest.position = (latest.position.toDouble() + otherLatest.position.toDouble() * e).toInt();
    latest.time = std::max(latest.time, otherLatest.time);

    const int directionBefore = average.dominantDirection();
    average.distance += e * gesture.distance;
    average.speed += e * gesture.speed;
    for (size_t i = 0; i < average.directionDistance.size(); ++i)
        average.directionDistance[i] = (average.directionDistance[i] + e * gesture.directionDistance[i]) * h;
    // lastDirection is taken before the disagreement check below can reset the distances.
    average.lastDirection = average.dominantDirection();
    // Gestures that disagree on their direction have none together.
    if (directionBefore != gesture.dominantDirection())
        average.directionDistance = {1.0, 0.0, 0.0, 0.0, 0.0};

    average.distance *= h;
    average.speed *= h;
    first.position = (first.position.toDouble() * h).toInt();
    latest.position = (latest.position.toDouble() * h).toInt();
}

int GestureTracker::getNumUnfinished() const
{
    return static_cast<int>(std::count_if(gestures.begin(), gestures.end(), [](const auto& g) { return !g.finished; }));
}

GestureTracker::Gesture GestureTracker::getAverageGesture() const
{
    Gesture average;
    // These only survive when there are no gestures, giving a finished gesture without samples;
    // otherwise the first copy replaces them.
    average.keepHistory = keepHistory;
    average.finished = true;
    for (size_t i = 0; i < gestures.size(); ++i)
        mergeInto(average, gestures[i], static_cast<int>(i));
    return average;
}

// Returns a pointer into gestures, which is valid only until the vector next grows or is cleared.
// Start positions may differ by up to 2 px.
GestureTracker::Gesture* GestureTracker::findGesture(const ConsecutiveClickAggregator::Event& e)
{
    for (auto& gesture : gestures)
        if (!gesture.finished && gesture.samples.front().time == e.event.mouseDownTime.toMilliseconds() &&
            static_cast<int>(gesture.samples.front().position.getDistanceFrom(e.mouseDownScreenPosition)) <= 2 &&
            gesture.inputType == static_cast<int>(e.event.source.getType()))
            return &gesture;
    return nullptr;
}

void GestureTracker::mouseDown(const ConsecutiveClickAggregator::Event& e)
{
    Gesture gesture;
    gesture.inputType = static_cast<int>(e.event.source.getType());
    gesture.clicks = e.event.getNumberOfClicks();
    gesture.modifiers = e.event.mods.getRawFlags();
    gesture.component = e.component.getComponent();
    gesture.keepHistory = keepHistory;
    const Sample first{e.event.mouseDownTime.toMilliseconds(), e.mouseDownScreenPosition};
    gesture.samples = keepHistory ? std::vector<Sample>{first} : std::vector<Sample>{first, first};
    gestures.push_back(std::move(gesture));

    // Listeners get a copy, so a callback that adds or clears gestures cannot leave them holding a
    // dangling reference.
    const auto started = gestures.back();
    tellListeners([&](Listener& l) { l.gestureStarted(*this, started); });
}

void GestureTracker::mouseDrag(const ConsecutiveClickAggregator::Event& e)
{
    if (auto* gesture = findGesture(e))
    {
        gesture->addSample(e.event.eventTime.toMilliseconds(), e.screenPosition);
        const auto moved = *gesture;
        tellListeners([&](Listener& l) { l.gestureMoved(*this, moved); });
    }
}

void GestureTracker::mouseUp(const ConsecutiveClickAggregator::Event& e)
{
    auto* gesture = findGesture(e);
    // A release with no matching open gesture is ignored.
    if (gesture == nullptr)
        return;

    gesture->addSample(e.event.eventTime.toMilliseconds(), e.screenPosition);
    gesture->finished = true;
    const auto ended = *gesture;
    tellListeners([&](Listener& l) { l.gestureEnded(*this, ended); });

    // allGesturesEnded runs before clear, so listeners can still read getGestures or
    // getAverageGesture.
    if (getNumUnfinished() == 0)
    {
        tellListeners([&](Listener& l) { l.allGesturesEnded(*this); });
        gestures.clear();
    }
}

ConsecutiveClickAggregator::Event GestureTracker::eventOf(const juce::MouseEvent& e)
{
    return {e, e.eventComponent, ConsecutiveClickAggregator::downScreenPosition(e),
            ConsecutiveClickAggregator::screenPosition(e)};
}

void GestureTracker::mouseDown(const juce::MouseEvent& e)
{
    mouseDown(eventOf(e));
}

void GestureTracker::mouseDrag(const juce::MouseEvent& e)
{
    mouseDrag(eventOf(e));
}

void GestureTracker::mouseUp(const juce::MouseEvent& e)
{
    mouseUp(eventOf(e));
}

template <typename Call>
void GestureTracker::tellListeners(Call&& call)
{
    // Walks from the newest listener down. The bound check skips entries that an earlier callback
    // removed.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            call(*listeners.getUnchecked(i));
}

GestureMerger::GestureMerger(int intervalMs) : mergeIntervalMs(intervalMs)
{
    tracker.addListener(this);
}

GestureMerger::~GestureMerger()
{
    stopTimer();
    tracker.removeListener(this);
}

void GestureMerger::gestureStarted(GestureTracker&, const GestureTracker::Gesture& gesture)
{
    // startCount is the number already merged, so the n-th start gets weight 1/n. The timer starts
    // only with the first start, so the window is measured from that start.
    GestureTracker::mergeInto(mergedStart, gesture, startCount++);
    if (!isTimerRunning())
        startTimer(mergeIntervalMs);
}

void GestureMerger::gestureEnded(GestureTracker&, const GestureTracker::Gesture& gesture)
{
    GestureTracker::mergeInto(mergedEnd, gesture, endCount++);
}

void GestureMerger::timerCallback()
{
    stopTimer();
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked(i)->startMerged(*this, startCount, mergedStart);
    // While pointers are still down, endMerged waits for allGesturesEnded.
    if (tracker.getNumUnfinished() == 0)
        finish();
}

void GestureMerger::finish()
{
    // Because finish stops the timer, a window in which every pointer lifts before the timer fires
    // reports only endMerged. The resets below make the next start copy instead of merge.
    stopTimer();
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked(i)->endMerged(*this, startCount, mergedEnd);
    startCount = endCount = 0;
    mergedStart = {};
    mergedEnd = {};
}

} // namespace tavrin
