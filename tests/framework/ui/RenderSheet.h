#pragma once

// Headless rendering for widget tests: paints a component into an image (no display needed) and
// collects captioned renders into one PNG sheet per name, written into the build folder
// (MELVORA_UI_SHEET_DIR) when a sheet object is destroyed, so that a person can look at them. Sheets
// of the same name made by several tests of one run add up to one file.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tavrin::test
{

// The component and its children painted into a transparent ARGB image of its size.
juce::Image renderComponent(juce::Component& component);

// A transparent ARGB image of the size, painted by the function.
juce::Image renderWith(int width, int height, const std::function<void(juce::Graphics&)>& paint);

// The bounds of the pixels that are not fully transparent inside the area, or empty.
juce::Rectangle<int> visibleBounds(const juce::Image& image, juce::Rectangle<int> area);

class RenderSheet
{
public:
    explicit RenderSheet(juce::String sheetName);
    ~RenderSheet();

    // Returns the image, so that a test can render, record and probe in one line.
    juce::Image add(const juce::String& caption, const juce::Image& image);

private:
    juce::String name;
    std::vector<std::pair<juce::String, juce::Image>>& renders;

    JUCE_DECLARE_NON_COPYABLE(RenderSheet)
};

} // namespace tavrin::test
