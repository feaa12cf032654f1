/*
 * Draws the library box over the whole button, ignoring the given colour, the down state and the
 * button's own connected edges.
 */
#include "framework/ui/LeftJoinedButtonLookAndFeel.h"

namespace tavrin
{

void LeftJoinedButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                       bool isHighlighted, bool)
{
    DrawHelpers::drawBox(configurationStack, g, button.getLocalBounds().toFloat(), false, isHighlighted, true,
                         juce::Button::ConnectedOnLeft);
}

} // namespace tavrin
