#pragma once

// What the X server shows, for tests of windows on the desktop: the top-level windows in their
// stacking order and the screen's pixels, both read on JUCE's own connection, so that every request
// JUCE made before is answered first. And a compositing manager's claim on the screen (made on a
// connection of its own, without compositing anything): JUCE takes it as a display that blends
// semi-transparent windows. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tavrin::test
{

struct TopLevelWindow
{
    unsigned long id = 0;
    juce::String name;
    juce::Rectangle<int> bounds;
};

// The mapped children of the root window, bottom first.
std::vector<TopLevelWindow> mappedTopLevelWindows();

// The X window of a component on the desktop (0 when it has no window of its own).
unsigned long nativeWindowOf(juce::Component& component);

// The screen's pixels inside the area, as an opaque image.
juce::Image grabScreen(juce::Rectangle<int> area);

class CompositorClaim
{
public:
    CompositorClaim();
    ~CompositorClaim();

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE(CompositorClaim)
};

} // namespace tavrin::test
