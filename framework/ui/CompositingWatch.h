#pragma once

// Tells when the display starts or stops blending semi-transparent desktop windows, as a desktop
// suspends or restarts its compositor: while following, it asks the display a few times a second and
// calls back when the answer changes. Asked, not told: being told (XFixes' events on the owner of the
// compositor's selection) would take an X connection and an event source of its own. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavrin
{

class CompositingWatch : private juce::Timer
{
public:
    explicit CompositingWatch(std::function<void()> onChange);
    ~CompositingWatch() override;

    // Starting takes the display's present answer as the one to compare with.
    void follow(bool shouldFollow);
    // While following, the answer last seen: what the callback was last called for, so that every
    // change reaches it even when something else asks the display in between. Else the display's now.
    bool blends() const;

private:
    void timerCallback() override;

    std::function<void()> changed;
    bool blending = false;

    JUCE_DECLARE_NON_COPYABLE(CompositingWatch)
};

} // namespace tavrin
