#pragma once

// A debugging overlay for a section tree: a transparent component over a target that, while its
// toggle is on, outlines every visible section in a colour of its own (3 pixels thick under the
// mouse, else 1) and shows the path, position, preferred size and size limits of the innermost
// section under the mouse.
//
// The overlay adds itself to the target, follows the target's size ten times a second and stops when
// the target is gone. The mouse position and the clock that seeds the colours are read through
// replaceable functions, so that tests can fix them. Message thread only.

#include "framework/layout/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavrin::Layout
{

// "x, y, width, height"; a width or height of 999999 (no limit) is written "~".
juce::String formatSectionRect(int x, int y, int width, int height);

// The lines the overlay shows for a section: its path, then its position and preferred size with its
// minimum and maximum size.
juce::StringArray describeSection(const Section& section);

class LayoutInspector : public juce::Component, private juce::Timer
{
public:
    LayoutInspector(Section& root, juce::Component& target);
    ~LayoutInspector() override;

    juce::ToggleButton& getEnableToggle() { return enableToggle; }
    // False once the target has gone.
    bool isFollowingTarget() const { return isTimerRunning(); }

    void setMousePositionSource(std::function<juce::Point<int>()> source) { mousePosition = std::move(source); }
    void setClock(std::function<juce::int64()> millisecondsNow) { clock = std::move(millisecondsNow); }

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;
    void drawReport(juce::Graphics& g, const Section& section, juce::Point<int> origin, juce::Point<int> mouse);

    Section* inspectedRoot;
    juce::WeakReference<juce::Component> target;
    juce::ToggleButton enableToggle{"Inspect layout"};
    juce::HashMap<Section*, juce::Colour> sectionColours;
    std::function<juce::Point<int>()> mousePosition;
    std::function<juce::int64()> clock;

    JUCE_DECLARE_NON_COPYABLE(LayoutInspector)
};

} // namespace tavrin::Layout
