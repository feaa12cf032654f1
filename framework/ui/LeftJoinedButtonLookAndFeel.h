#pragma once

// A button drawn as the library's box that always joins a neighbour on its left: square corners and
// no shadow there, whatever the button's own connected edges say. It never shows the on outline and
// always uses the enabled style; only the highlight follows the pointer. Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"

namespace tavrin
{

class LeftJoinedButtonLookAndFeel : public DrawHelperLookAndFeel
{
public:
    using DrawHelperLookAndFeel::DrawHelperLookAndFeel;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
};

} // namespace tavrin
