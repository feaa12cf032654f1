#pragma once

// Follows every pointer from press to release as a Gesture: path length in total and per direction,
// speed of the latest step and the samples, in screen pixels. Its input is a click aggregator's
// events, or raw mouse events when it is attached as a mouse listener. Listeners are told newest
// first; when the last gesture ends, they hear allGesturesEnded and the gestures are dropped.
// Message thread only.

#include "framework/ui/ConsecutiveClickAggregator.h"

#include <array>
#include <vector>

namespace tavrin
{

class GestureTracker : public juce::MouseListener, public ConsecutiveClickAggregator::Listener
{
public:
    // Direction classes of a step: 1 up, 2 down, 3 left, 4 right.
    enum Direction
    {
        none = 0,
        up = 1,
        down = 2,
        left = 3,
        right = 4
    };

    struct Sample
    {
        juce::int64 time = 0; // ms
        juce::Point<int> position;
    };

    struct Gesture
    {
        int inputType = 0;
        int clicks = 0;
        int modifiers = 0;
        juce::Component::SafePointer<juce::Component> component;
        double distance = 0.0;
        std::array<double, 5> directionDistance{};
        double speed = 0.0; // px/s of the latest step
        juce::int64 lastDirection = none;
        std::vector<Sample> samples;
        bool finished = false;
        bool keepHistory = false;

        // Adds a sample (a still pointer is not recorded; after 0.2 s still, the speed drops to 0).
        void addSample(juce::int64 time, juce::Point<int> position);
        // Index of the largest direction distance, the first on ties.
        int dominantDirection() const;
        // 1 horizontal, 2 vertical, 0 none.
        int orientation() const;
        juce::int64 durationMs() const;
        double distanceMm() const;
        double speedMmPerSecond() const;
        double averageSpeedMmPerSecond() const;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void gestureStarted(GestureTracker&, const Gesture&) {}
        virtual void gestureMoved(GestureTracker&, const Gesture&) {}
        virtual void gestureEnded(GestureTracker&, const Gesture&) {}
        virtual void allGesturesEnded(GestureTracker&) {}
    };

    explicit GestureTracker(bool keepHistory = false) : keepHistory(keepHistory) {}

    static int directionOf(juce::Point<int> step);
    // Running mean: merges gesture into average, which already holds the mean of index gestures.
    static void mergeInto(Gesture& average, const Gesture& gesture, int index);

    void addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

    const std::vector<Gesture>& getGestures() const { return gestures; }
    int getNumUnfinished() const;
    Gesture getAverageGesture() const;

    // Aggregated events.
    void mouseDown(const ConsecutiveClickAggregator::Event& e) override;
    void mouseDrag(const ConsecutiveClickAggregator::Event& e) override;
    void mouseUp(const ConsecutiveClickAggregator::Event& e) override;

    // Raw events.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    Gesture* findGesture(const ConsecutiveClickAggregator::Event& e);
    static ConsecutiveClickAggregator::Event eventOf(const juce::MouseEvent& e);
    template <typename Call>
    void tellListeners(Call&& call);

    bool keepHistory;
    juce::Array<Listener*> listeners;
    std::vector<Gesture> gestures;
};

// Collects gestures that start (or end) within mergeIntervalMs of the first into one averaged start
// (and one averaged end). Message thread only.
class GestureMerger : public GestureTracker::Listener, private juce::Timer
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void startMerged(GestureMerger&, int /*count*/, const GestureTracker::Gesture&) {}
        virtual void endMerged(GestureMerger&, int /*count*/, const GestureTracker::Gesture&) {}
    };

    explicit GestureMerger(int mergeIntervalMs);
    ~GestureMerger() override;

    GestureTracker& getTracker() { return tracker; }
    void addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

    void gestureStarted(GestureTracker&, const GestureTracker::Gesture& gesture) override;
    void gestureEnded(GestureTracker&, const GestureTracker::Gesture& gesture) override;
    void allGesturesEnded(GestureTracker&) override { finish(); }

private:
    void timerCallback() override;
    void finish();

    GestureTracker tracker;
    GestureTracker::Gesture mergedStart;
    GestureTracker::Gesture mergedEnd;
    int startCount = 0;
    int endCount = 0;
    int mergeIntervalMs;
    juce::Array<Listener*> listeners;
};

} // namespace tavrin
