/*
 * Paints a button as its picture, fitted into its bounds by the stored placement and tinted
 * according to its state.
 */
#include "plugin/editor/SimpleImageButton.h"

namespace tavrin::melvora
{

SimpleImageButton::SimpleImageButton(const juce::Image& picture, juce::RectanglePlacement imagePlacement,
                                     const juce::String& name)
    : juce::Button(name),
      image(picture),
      placement(imagePlacement)
{
}

void SimpleImageButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // 20 % black pressed, 20 % white under the pointer.
    const juce::Colour tint = shouldDrawButtonAsDown          ? juce::Colour(0x33000000)
                              : shouldDrawButtonAsHighlighted ? juce::Colour(0x33ffffff)
                                                              : juce::Colour(0x00000000);
    const int w = getWidth();
    const int h = getHeight();

    // A tint below full opacity leaves the picture visible, so the picture is drawn plain first;
    // at rest the tint is transparent and painting ends there.
    if (tint.getAlpha() < 255)
    {
        g.setOpacity(1.0f);
        g.drawImageWithin(image, 0, 0, w, h, placement, false);
        if (tint.getAlpha() == 0)
            return;
    }

    g.setColour(tint);
    // The picture is drawn again with its alpha filled in the tint colour, which lays a tinted
    // silhouette over the plain picture.
    g.drawImageWithin(image, 0, 0, w, h, placement, true);
}

} // namespace tavrin::melvora
