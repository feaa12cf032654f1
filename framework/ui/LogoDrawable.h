#pragma once

// The maker's logo, embedded as SVG (an 800 x 800 canvas whose word mark has the ID "tavrin" and
// whose bubbles have the ID "bubbles"), as a drawable with each of the two parts in its own fill.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin
{

std::unique_ptr<juce::Drawable> createLogoDrawable(const juce::FillType& bubblesFill,
                                                   const juce::FillType& wordMarkFill);

// The same for any SVG text with those IDs; a part that is missing keeps its own colours.
std::unique_ptr<juce::Drawable> createLogoDrawable(const juce::String& svgText, const juce::FillType& bubblesFill,
                                                   const juce::FillType& wordMarkFill);

} // namespace tavrin
