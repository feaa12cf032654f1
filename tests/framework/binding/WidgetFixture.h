#pragma once

// A message-thread fixture for providers coupled to real widgets, which need no display as long as
// they are not put on the desktop.

#include "tests/framework/binding/MessageThreadFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::test
{

class WidgetFixture : public MessageThreadFixture
{
protected:
    // A click as the framework delivers it: posted, then handled on the message thread (nothing
    // happens for a disabled button).
    static void click(juce::Button& button)
    {
        button.triggerClick();
        dispatchPending();
    }
};

} // namespace tavrin::test
