/*
 * Stores the constructor's colour under colourId; paint fills the whole component with it.
 */
#include "framework/layout/ColoredBox.h"

namespace tavrin
{

ColoredBox::ColoredBox(juce::Colour colour)
{
    setColour(colourId, colour);
}

void ColoredBox::paint(juce::Graphics& g)
{
    g.fillAll(findColour(colourId));
}

} // namespace tavrin
