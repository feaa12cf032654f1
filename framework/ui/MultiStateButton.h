#pragma once

// A button that shows one of several states, each painting itself and optionally animating. A click
// may advance to the next state; a state that animates can delay a change until its outgoing
// transition has finished. Listeners are told last-registered first. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin
{

class MultiStateButton : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    struct State
    {
        virtual ~State() = default;
        virtual void paint(juce::Graphics& g, juce::Rectangle<float> area, bool isMouseDown, bool isMouseOver) = 0;
        virtual int getFrameRate() const { return 0; }               // frames per second, 0: not animated
        virtual float getTransitionProgress() const { return 1.0f; } // 1: the outgoing transition is over
        virtual void startTransition() {}
        virtual void activate() {}
        virtual void deactivate() {}
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void clicked(MultiStateButton&) {}
        virtual void stateChanged(MultiStateButton&) {}
    };

    MultiStateButton();
    ~MultiStateButton() override;

    void addState(std::unique_ptr<State> state);
    void setAdvancesOnClick(bool shouldAdvance) { advancesOnClick = shouldAdvance; }

    void addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

    // Ignored outside the states or for the current one. Animated, while the current state animates:
    // only starts its transition; the change follows when the transition is over.
    void setState(int index, bool animate);
    int getCurrentState() const { return currentState; }
    int getNumStates() const { return states.size(); }
    juce::ModifierKeys getLastMouseUpModifiers() const { return lastMouseUpModifiers; }

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    void timerCallback() override;

    int currentState = 0;
    bool advancesOnClick = false;
    juce::OwnedArray<State> states;
    juce::Array<Listener*> listeners;
    juce::ModifierKeys lastMouseUpModifiers;
    bool pendingSwitch = false;
    int pendingState = 0;
};

} // namespace tavrin
