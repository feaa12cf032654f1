/*
 * Owns an optional drawable as a visible child and, on every resize with area, rescales it to fit
 * centred in the whole bounds.
 */
#include "framework/ui/TavrinLogo.h"

namespace tavrin
{

TavrinLogo::TavrinLogo(std::unique_ptr<juce::Drawable> logo) : drawable(std::move(logo))
{
    if (drawable != nullptr)
        addAndMakeVisible(*drawable);
}

void TavrinLogo::resized()
{
    if (drawable == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    drawable->setTransformToFit(getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

} // namespace tavrin
