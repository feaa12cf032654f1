/*
 * The button owns its states in the order they were added, and currentState indexes them. setState
 * switches at once, or with animation it starts the current state's transition and records the
 * target. The timer runs at the active state's frame rate, repaints, and finishes a pending switch
 * once the progress reaches 1.
 */
#include "framework/ui/MultiStateButton.h"

namespace tavrin
{

MultiStateButton::MultiStateButton() = default;

MultiStateButton::~MultiStateButton()
{
    stopTimer();
}

void MultiStateButton::addState(std::unique_ptr<State> state)
{
    if (state != nullptr)
        states.add(state.release());
}

void MultiStateButton::setState(int index, bool animate)
{
    // This also rejects every index while no state has been added.
    if (!juce::isPositiveAndBelow(index, states.size()) || index == currentState)
        return;

    auto* current = states[currentState];

    if (animate && current != nullptr && current->getFrameRate() != 0)
    {
        current->startTransition();
        pendingSwitch = true;
        pendingState = index;
        return;
    }

    currentState = index;
    if (current != nullptr)
        current->deactivate();

    auto* next = states[currentState];
    next->activate();

    // For example, 30 frames per second gives a 33 ms interval; a state that does not animate
    // stops the timer.
    if (const int rate = next->getFrameRate(); rate > 0)
        startTimer(1000 / rate);
    else
        stopTimer();

    repaint();

    for (int i = listeners.size(); --i >= 0;)
        listeners[i]->stateChanged(*this);
}

void MultiStateButton::timerCallback()
{
    repaint();

    auto* current = states[currentState];
    if (pendingSwitch && current != nullptr && current->getTransitionProgress() == 1.0f)
    {
        pendingSwitch = false;
        // This is not animated, so the switch happens now and listeners hear stateChanged.
        setState(pendingState, false);
    }
}

void MultiStateButton::mouseUp(const juce::MouseEvent& event)
{
    lastMouseUpModifiers = event.mods;

    // While a switch is pending, clicks neither advance the state nor reach the listeners.
    if (pendingSwitch)
        return;

    // Without states there is no next one to advance to.
    if (advancesOnClick && !states.isEmpty())
        setState((currentState + 1) % states.size(), true);

    for (int i = listeners.size(); --i >= 0;)
        listeners[i]->clicked(*this);
}

void MultiStateButton::paint(juce::Graphics& g)
{
    if (auto* current = states[currentState])
        current->paint(g, getLocalBounds().toFloat(), isMouseButtonDown(), isMouseOver());
}

} // namespace tavrin
