#pragma once

// The five embedded Roboto faces and the rule that picks one for a font: fonts named "Roboto" or the
// default sans-serif name (both case-sensitive) get the face of their style (thin, light, bold or
// medium, any case; anything else regular). A face FreeType could not read is not kept, so its
// fonts fall back to the system's choice rather than to a null typeface.

#include <juce_graphics/juce_graphics.h>

namespace tavrin
{

class RobotoFaces
{
public:
    RobotoFaces();

    // The embedded face for the font, or null when the font is not Roboto or its face is missing.
    juce::Typeface::Ptr find(const juce::Font& font) const;

private:
    juce::Typeface::Ptr thin;
    juce::Typeface::Ptr light;
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr medium;
    juce::Typeface::Ptr bold;
};

} // namespace tavrin
