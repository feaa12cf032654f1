#pragma once

// The root of a tree of state modules: it gathers the state of every module below it and stores it
// in the user settings of the application's properties, as base-64 text of the tree's binary form
// under its own name. It saves at once on every change reported from below, and on each tick of its
// timer (started by its owner), unless a standalone application is still initialising; a plug-in has
// no application object and always saves. It does not save when destroyed. Message thread.

#include "framework/binding/InternalStateModul.h"

#include <juce_events/juce_events.h>

namespace tavrin
{

class InternalStateMasterModul final : public InternalStateModul, public juce::Timer
{
public:
    // properties: not owned, may be null (nothing is stored then).
    InternalStateMasterModul(const juce::ValueTree& moduleState, bool isPersistent,
                             juce::ApplicationProperties* applicationProperties);
    ~InternalStateMasterModul() override;

    void stateChanged(const juce::String& name) override;
    void timerCallback() override;

    void save();

private:
    juce::ApplicationProperties* properties;
};

} // namespace tavrin
