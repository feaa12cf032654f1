#pragma once

// Follows the window that shows a component (an editor, in a window that a host or the user's window
// manager may hide) for the windows opened over it: a panel and its shadow, a drop-down list. When a
// window manager hides it (minimised, another desktop) they are to go with it, and to come back as
// they were when it shows again; when it leaves the screen otherwise (its client withdrew or deleted
// it) after it was seen there, they are to end. Asked a few times a second while the watch exists:
// nothing reaches JUCE when a host hides the window it embeds an editor in. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavrin
{

class ScreenPresenceWatch : private juce::Timer
{
public:
    // onShownOrHidden(false) when the watched window goes off the screen, (true) when it is back;
    // onLeft once it has left for good. Either may delete the watch.
    ScreenPresenceWatch(juce::Component& watched, std::function<void(bool shown)> onShownOrHidden,
                        std::function<void()> onLeft);
    ~ScreenPresenceWatch() override;

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> watched;
    std::function<void(bool)> shownOrHidden;
    std::function<void()> left;
    bool seenOnScreen = false;
    bool shown = true;
    int looksAway = 0;

    JUCE_DECLARE_NON_COPYABLE(ScreenPresenceWatch)
};

} // namespace tavrin
