#pragma once

// A button that toggles on click. Its painting is a free function handed to the constructor; no
// look-and-feel is involved. The painter reads everything from the button: size, toggle state, enablement,
// captions, font, corner radius and shadow depth from its properties (keys in Palette.h) and colours
// through lists of colour ids. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// The first of the ids that is set on the component itself or specified by its look-and-feel, else
// the fallback; the fallback too when the component is gone.
juce::Colour findFirstSpecifiedColour(const juce::WeakReference<juce::Component>& component,
                                      const juce::Array<int>& colourIds, juce::Colour fallback);

namespace Components
{

class ToggleButton : public juce::Button
{
public:
    using PaintRoutine = void (*)(juce::Graphics&, juce::Button&, bool shouldDrawButtonAsDown);

    // The on-text is also the button's name and text.
    ToggleButton(PaintRoutine routine, const juce::String& onText, const juce::String& offText);

    // Stores the two captions on any component.
    static void setTexts(juce::Component& component, const juce::String& onText, const juce::String& offText);

protected:
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    PaintRoutine paintRoutine;
};

} // namespace Components

} // namespace tavrin
