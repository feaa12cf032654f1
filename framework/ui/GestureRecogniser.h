#pragma once

// Classifies what the pointers do: a press (nothing moved farther than tapMaxMm), a drag, a swipe
// (long and fast enough) or a pinch (pointers moving towards or away from their centre), and notices
// a long press. Mouse input goes through a click aggregator into a gesture tracker, whose reports
// run the evaluation; a second aggregator counts clicks for the clicked notice. Tuning values are
// given to the constructor. Message thread only.

#include "framework/ui/GestureTracker.h"

#include <array>

namespace tavrin
{

class GestureRecogniser : public juce::MouseListener,
                          public GestureTracker::Listener,
                          private juce::Timer,
                          private ConsecutiveClickAggregator::Listener
{
public:
    enum Kind
    {
        noKind = 0,
        press = 1,
        drag = 2,
        swipe = 3,
        pinch = 4
    };

    struct Tuning
    {
        std::array<int, 3> periodMs{300, 300, 300}; // per input type: click delay and long-press time
        double tapMaxMm = 2.0;
        double swipeDistanceMm = 30.0;
        double swipeSpeedMm = 200.0;
        double pinchMinMm = 3.0;
        int maxClicks = 3;
        double clickDistanceMm = 3.0;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void clicked(GestureRecogniser&) {} // a completed click, its count in getClicks()
        virtual void longPressed(GestureRecogniser&) {}
        virtual void gestureChanged(GestureRecogniser&) {} // the first pointer started, or a new evaluation
        virtual void gestureOver(GestureRecogniser&) {}
    };

    explicit GestureRecogniser(const Tuning& tuning);
    ~GestureRecogniser() override;

    void setEnabled(bool shouldBeEnabled) { enabled = shouldBeEnabled; }
    void addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

    int getKind() const { return kind; }
    bool isLongPress() const { return longPress; }
    int getClicks() const { return clicks; }
    int getDirection() const { return direction; }
    int getOrientation() const { return orientation; }
    double getScale() const { return scale; }
    int getMaxPointers() const { return maxPointers; }
    juce::Point<int> getStartPosition() const { return startPosition; }
    juce::Point<int> getPosition() const { return position; }
    GestureTracker& getTracker() { return tracker; }

    // Whether one gesture is long and fast enough for a swipe.
    bool passesSwipeTest(const GestureTracker::Gesture& gesture) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void gestureStarted(GestureTracker&, const GestureTracker::Gesture& gesture) override;
    void gestureMoved(GestureTracker&, const GestureTracker::Gesture&) override { evaluate(); }
    void gestureEnded(GestureTracker&, const GestureTracker::Gesture&) override { evaluate(); }
    void allGesturesEnded(GestureTracker&) override { resetGesture(); }

private:
    void timerCallback() override;
    void mouseUp(const ConsecutiveClickAggregator::Event& e) override;
    void evaluate();
    void resetGesture();
    int classWithMostTime() const;
    template <typename Call>
    void tellListeners(Call&& call);

    Tuning tuning;
    ConsecutiveClickAggregator aggregator;
    GestureTracker tracker;
    ConsecutiveClickAggregator clickCounter;
    bool enabled = true;
    int kind = noKind;
    bool longPress = false;
    int clicks = 0, inputType = 0, modifiers = 0;
    juce::Component::SafePointer<juce::Component> component;
    juce::Point<int> startPosition, position;
    int direction = 0;
    int orientation = 0;
    double scale = 1.0;
    int maxPointers = 0;
    juce::int64 lastEvaluationMs = 0;
    std::array<juce::int64, 6> timeIn{};
    juce::Array<Listener*> listeners;
};

} // namespace tavrin
