/*
 * Turns raw mouse presses into counted multi-clicks. Each new press becomes a PendingMouseDown
 * with its own timer, and later presses that findPending matches raise its count instead. When the
 * timer fires, a drag starts or the count reaches maxClicks, deliverDown sends one mouseDown with
 * the count, and deliverRelease sends the stored release and drops the press. Distances compare
 * screen pixels with a millimetre limit converted by the display's density.
 */
#include "framework/ui/ConsecutiveClickAggregator.h"

#include <cmath>
#include <optional>

namespace tavrin
{

namespace
{
struct DisplayDensity
{
    // Used when no display contains the point.
    double dpi = 300.0;
    double scale = 1.0;
};

DisplayDensity densityAt(juce::Point<int> screenPoint)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screenPoint))
        return {display->dpi, display->scale};
    return {};
}

juce::Point<int> toScreen(const juce::MouseEvent& e, juce::Point<float> position)
{
    // Without an event component the position is taken as already in screen coordinates.
    if (e.eventComponent == nullptr)
        return position.roundToInt();
    return e.eventComponent->localPointToGlobal(position).roundToInt();
}
} // namespace

double pixelsToMillimetres(double length, juce::Point<int> screenPoint)
{
    const auto density = densityAt(screenPoint);
    // Example: 96 pixels at 96 dpi and scale 1 gives 96 × 25.4 / 96 = 25.4 mm.
    return length * 25.4 * density.scale / density.dpi;
}

double millimetresToPixels(double length, juce::Point<int> screenPoint)
{
    const auto density = densityAt(screenPoint);
    // Example: 2 mm at 300 dpi and scale 1 gives 300 × 2 / 25.4 ≈ 23.6 pixels.
    return density.dpi * length / (density.scale * 25.4);
}

class ConsecutiveClickAggregator::PendingMouseDown : public juce::Timer
{
public:
    // The down position is the first press's and is never updated, so every later press is
    // measured against it.
    PendingMouseDown(ConsecutiveClickAggregator& aggregator, const juce::MouseEvent& e)
        : owner(aggregator),
          downEvent(withClicks(e, 1)),
          component(e.eventComponent),
          downScreenPosition(ConsecutiveClickAggregator::downScreenPosition(e))
    {
    }

    void timerCallback() override { owner.pendingTimerFired(*this); }

    ConsecutiveClickAggregator& owner;
    int clickCount = 1;
    // The latest press with the running count; this is what deliverDown sends.
    std::optional<juce::MouseEvent> downEvent;
    juce::Component::SafePointer<juce::Component> component;
    juce::Point<int> downScreenPosition;
    // Set once mouseDown has been delivered, so it is never sent twice.
    bool downSent = false;
    // Held from a release until deliverRelease sends it; a further press clears it, absorbing that
    // release into the multi-click.
    std::optional<juce::MouseEvent> upEvent;
    juce::Point<int> upScreenPosition;
};

ConsecutiveClickAggregator::ConsecutiveClickAggregator(int delay, int clicks, double distanceMm)
    : delayMs(delay),
      maxClicks(clicks),
      maxDistanceMm(distanceMm)
{
}

ConsecutiveClickAggregator::~ConsecutiveClickAggregator()
{
    pending.clear(true); // each pending press stops its timer as it goes
}

juce::MouseEvent ConsecutiveClickAggregator::withClicks(const juce::MouseEvent& e, int clicks)
{
    return {e.source,
            e.position,
            e.mods,
            e.pressure,
            e.orientation,
            e.rotation,
            e.tiltX,
            e.tiltY,
            e.eventComponent,
            e.originalComponent,
            e.eventTime,
            e.mouseDownPosition,
            e.mouseDownTime,
            clicks,
            e.mouseWasDraggedSinceMouseDown()};
}

juce::Point<int> ConsecutiveClickAggregator::downScreenPosition(const juce::MouseEvent& e)
{
    return toScreen(e, e.mouseDownPosition);
}

juce::Point<int> ConsecutiveClickAggregator::screenPosition(const juce::MouseEvent& e)
{
    return toScreen(e, e.getPosition().toFloat());
}

ConsecutiveClickAggregator::PendingMouseDown* ConsecutiveClickAggregator::findPending(const juce::MouseEvent& e) const
{
    const auto point = downScreenPosition(e);
    // Example: 2 mm at 300 dpi rounds to 24 pixels; since nearestDistance starts there, a press 24
    // pixels away does not match and one 23 away does.
    const int maximum = juce::roundToInt(millimetresToPixels(maxDistanceMm, point));

    PendingMouseDown* nearest = nullptr;
    int nearestDistance = maximum;
    for (auto* press : pending)
    {
        // Skipped: presses whose component is gone, presses newer than e, and presses from another
        // kind of input source.
        if (press->component == nullptr || !press->downEvent.has_value() || e.eventTime < press->downEvent->eventTime ||
            e.source.getType() != press->downEvent->source.getType())
            continue;

        // Strictly nearer only: on equal distances the earlier press wins.
        const int distance = static_cast<int>(press->downScreenPosition.getDistanceFrom(point));
        if (distance < nearestDistance)
        {
            nearest = press;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void ConsecutiveClickAggregator::mouseDown(const juce::MouseEvent& e)
{
    if (auto* press = findPending(e))
    {
        // The timer is not restarted, so the delay counts from the first press.
        ++press->clickCount;
        press->downEvent.emplace(withClicks(e, press->clickCount));
        press->component = e.eventComponent;
        press->upEvent.reset();
        return;
    }

    auto* press = pending.add(new PendingMouseDown(*this, e));
    // A delay of 0 or less still waits 1 ms, so delivery always goes through the timer.
    press->startTimer(juce::jmax(1, delayMs));
    const Event pressed{e, e.eventComponent, press->downScreenPosition, screenPosition(e)};
    tellListeners([&](Listener& l) { l.mousePressed(pressed); });
}

void ConsecutiveClickAggregator::mouseDrag(const juce::MouseEvent& e)
{
    auto* press = findPending(e);
    // Only a real drag of a matched press counts; other drags are dropped.
    if (press == nullptr || !e.mouseWasDraggedSinceMouseDown())
        return;

    // Dragging ends the wait: the press goes out now with the count so far and stays pending until
    // its release.
    press->stopTimer();
    if (!press->downSent && press->downEvent.has_value())
        deliverDown(*press);

    const Event drag{withClicks(e, press->clickCount), press->component, press->downScreenPosition, screenPosition(e)};
    tellListeners([&](Listener& l) { l.mouseDrag(drag); });
}

void ConsecutiveClickAggregator::mouseUp(const juce::MouseEvent& e)
{
    if (auto* press = findPending(e))
    {
        press->upEvent.emplace(withClicks(e, press->clickCount));
        press->upScreenPosition = screenPosition(e);

        // At maxClicks everything goes out at once; if the timer has already stopped, by firing or
        // by a drag, only the release is left to send; otherwise the timer sends it.
        if (press->clickCount >= maxClicks)
            pendingTimerFired(*press);
        else if (!press->isTimerRunning())
            deliverRelease(*press);
        return;
    }

    // A release that matches no pending press is passed on unchanged.
    const Event up{e, e.eventComponent, downScreenPosition(e), screenPosition(e)};
    tellListeners([&](Listener& l) { l.mouseUp(up); });
}

void ConsecutiveClickAggregator::pendingTimerFired(PendingMouseDown& press)
{
    press.stopTimer();
    if (!press.downSent && press.downEvent.has_value())
        deliverDown(press);
    // With the pointer still down, the press stays listed with its timer stopped until mouseUp
    // delivers the release.
    if (press.upEvent.has_value())
        deliverRelease(press);
}

void ConsecutiveClickAggregator::deliverDown(PendingMouseDown& press)
{
    const Event down{*press.downEvent, press.component, press.downScreenPosition, press.downScreenPosition};
    // Marked before the listeners run, so a call made from a listener cannot send it again.
    press.downSent = true;
    tellListeners([&](Listener& l) { l.mouseDown(down); });
}

void ConsecutiveClickAggregator::deliverRelease(PendingMouseDown& press)
{
    if (!press.upEvent.has_value())
        return;

    const Event up{*press.upEvent, press.component, press.downScreenPosition, press.upScreenPosition};
    // Out of the list before the listeners run, so a listener's own events never match it again.
    std::unique_ptr<PendingMouseDown> finished(pending.removeAndReturn(pending.indexOf(&press)));
    // finished deletes the press after the listeners return; up holds its own copy of the event.
    tellListeners([&](Listener& l) { l.mouseUp(up); });
}

template <typename Call>
void ConsecutiveClickAggregator::tellListeners(Call&& call)
{
    // Runs backwards and checks the size again, so a listener that removes itself or others during
    // the call never causes an index out of range; listeners added meanwhile are not called this
    // time.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            call(*listeners.getUnchecked(i));
}

} // namespace tavrin
