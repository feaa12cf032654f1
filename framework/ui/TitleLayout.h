#pragma once

// The two-font title above the information background: the prefix in Roboto Medium 17 (fff1f1f1),
// then the product name in ff9c9c9c, Light up to its first capital letter and Medium from there.

#include <juce_graphics/juce_graphics.h>

namespace tavrin
{

juce::TextLayout createTitleLayout(const juce::String& prefix, const juce::String& productName);

} // namespace tavrin
