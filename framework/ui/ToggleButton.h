#pragma once

// A button that toggles on click and is painted by a plain function chosen at construction instead
// of a look-and-feel. The painter reads everything from the button: size, toggle state, enablement,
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

// The sliding switch: the off caption left of a rounded, inner-shadowed track, the on caption right
// of it, a knob at the track's left end when off and its right end when on. Disabled: every colour at
// half brightness.
void paintToggleSwitch(juce::Graphics& g, juce::Button& button, bool shouldDrawButtonAsDown);

// Colour ids of the switch: the 0x2000xx ids are shared by the painters of the family; an off-state
// lookup tries the off-specific id first.
namespace ToggleSwitchColourIds
{
enum
{
    captionOn = 0x200100,
    trackFillOn = 0x200101,
    trackOutlineOn = 0x200102,
    trackShadowOn = 0x200104,
    captionOff = 0x200105,
    trackFillOff = 0x200106,
    trackOutlineOff = 0x200107,
    trackShadowOff = 0x200109,
    knobOn = 0x200301,
    knobOff = 0x200302,
    familyCaption = 0x200000,
    familyTrackFill = 0x200001,
    familyTrackOutline = 0x200002,
    familyTrackShadow = 0x200003
};
} // namespace ToggleSwitchColourIds

} // namespace tavrin
