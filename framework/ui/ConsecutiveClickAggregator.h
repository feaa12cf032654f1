#pragma once

// Delays every press by delayMs and counts the presses that follow it closely: same pointer kind,
// near enough, before the delay is over. Listeners then see a single press carrying the count, and
// its release right after if the pointer is already up. Dragging, or releasing at maxClicks, stops
// the wait early. Distances are measured on screen in pixels; the limit is given in millimetres and
// converted with the density of the display under the pointer. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// Millimetres and pixels at a screen point, by the display there (300 dpi at scale 1 where there is none).
double pixelsToMillimetres(double length, juce::Point<int> screenPoint);
double millimetresToPixels(double length, juce::Point<int> screenPoint);

class ConsecutiveClickAggregator : public juce::MouseListener
{
public:
    struct Event
    {
        juce::MouseEvent event;
        juce::Component::SafePointer<juce::Component> component;
        juce::Point<int> mouseDownScreenPosition;
        juce::Point<int> screenPosition;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void mousePressed(const Event&) {} // every raw press that starts a new pending press
        virtual void mouseDown(const Event&) {}    // the aggregated press
        virtual void mouseDrag(const Event&) {}
        virtual void mouseUp(const Event&) {}
    };

    ConsecutiveClickAggregator(int delayMs, int maxClicks, double maxDistanceMm);
    ~ConsecutiveClickAggregator() override;

    void setDelay(int milliseconds) { delayMs = milliseconds; }
    int getDelay() const { return delayMs; }
    int getNumPending() const { return pending.size(); }

    void addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // A copy of e that differs only in its number of clicks.
    static juce::MouseEvent withClicks(const juce::MouseEvent& e, int clicks);
    // e's mouse-down position and its position, in screen pixels.
    static juce::Point<int> downScreenPosition(const juce::MouseEvent& e);
    static juce::Point<int> screenPosition(const juce::MouseEvent& e);

private:
    class PendingMouseDown;

    PendingMouseDown* findPending(const juce::MouseEvent& e) const;
    void deliverDown(PendingMouseDown& press);
    void deliverRelease(PendingMouseDown& press);
    void pendingTimerFired(PendingMouseDown& press);
    template <typename Call>
    void tellListeners(Call&& call);

    int delayMs;
    int maxClicks;
    juce::Array<Listener*> listeners;
    juce::OwnedArray<PendingMouseDown> pending;
    double maxDistanceMm;

    JUCE_DECLARE_NON_COPYABLE(ConsecutiveClickAggregator)
};

} // namespace tavrin
