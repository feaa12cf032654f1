/*
 * Two look-and-feels that paint a button's background as the library's box through DrawHelpers,
 * from the button's toggle state, highlight and connected edges; the second also centres an icon
 * picked by which side of the button is free.
 */
#include "framework/ui/ButtonLookAndFeel.h"

#include "framework/ui/EmbeddedPng.h"

#include <UiArtwork.h>

namespace tavrin
{

void ButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour, bool isHighlighted, bool)
{
    DrawHelpers::ScopedConfiguration scope(configurationStack);
    // ignoresButtonColour starts true and nothing here changes it, so the button's colour is never
    // written into the scoped fill.
    if (!ignoresButtonColour)
        scope.get().enabled.fillColour = backgroundColour;

    DrawHelpers::drawBox(configurationStack, g, button.getLocalBounds().toFloat(), button.getToggleState(),
                         isHighlighted, true, button.getConnectedEdgeFlags());
}

ProductInformationLookAndFeel::ProductInformationLookAndFeel(const DrawHelpers::ConfigurationStack& stack)
    : DrawHelperLookAndFeel(stack),
      leftIcon(loadEmbeddedPng(UiArtwork::GearIcon_png, UiArtwork::GearIcon_pngSize)),
      rightIcon(loadEmbeddedPng(UiArtwork::QuestionMarkIcon_png, UiArtwork::QuestionMarkIcon_pngSize))
{
}

void ProductInformationLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                         bool isHighlighted, bool)
{
    const int edges = button.getConnectedEdgeFlags();
    DrawHelpers::drawBox(configurationStack, g, button.getLocalBounds().toFloat(), button.getToggleState(),
                         isHighlighted, true, edges);

    // In a joined pair the left button is connected only on its right and gets the gear, the right
    // one gets the question mark; a lone button gets the gear, and one connected on both sides
    // gets an empty image.
    const auto& icon = (edges & juce::Button::ConnectedOnLeft) == 0    ? leftIcon
                       : (edges & juce::Button::ConnectedOnRight) == 0 ? rightIcon
                                                                       : juce::Image();
    g.setColour(
        DrawHelpers::getOutlineColour(configurationStack, button.getToggleState(), isHighlighted, button.isEnabled()));
    // The icon area skips the top pixel row; jmax keeps the height at 0 rather than -1 for a
    // button of height 0.
    DrawHelpers::drawImageCentred(g, icon, {0, 1, button.getWidth(), juce::jmax(button.getHeight() - 1, 0)});
}

} // namespace tavrin
