#pragma once

// Buttons as the library's box: outline by state (on wins over highlighted; pressed looks like
// highlighted), joined to neighbours by the button's connected edges. The button's own background
// colour is ignored. Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"

namespace tavrin
{

class ButtonLookAndFeel : public DrawHelperLookAndFeel
{
public:
    explicit ButtonLookAndFeel(const DrawHelpers::ConfigurationStack& stack) : DrawHelperLookAndFeel(stack) {}

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;

private:
    bool ignoresButtonColour = true;
};

// The joined pair of buttons of the product information: a box with a gear (when free on the left)
// or a question mark (when free on the right), painted as a mask in the outline colour of the state.
class ProductInformationLookAndFeel : public DrawHelperLookAndFeel
{
public:
    explicit ProductInformationLookAndFeel(const DrawHelpers::ConfigurationStack& stack);

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;

private:
    juce::Image leftIcon;
    juce::Image rightIcon;
};

} // namespace tavrin
