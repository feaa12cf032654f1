#pragma once

// The five embedded Roboto faces and the rule that picks one for a font: fonts named "Roboto" or the
// default sans-serif name (both case-sensitive) get the face of their style (thin, light, bold or
// medium, any case; anything else regular). A face FreeType could not read is not kept, so its
// fonts fall back to the system's choice rather than to a null typeface.
// The faces are read once per process and shared by every holder (an editor builds a dozen
// look-and-feels, each with its own holder); they are freed with the last holder.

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
    struct Faces
    {
        Faces();

        juce::Typeface::Ptr thin;
        juce::Typeface::Ptr light;
        juce::Typeface::Ptr regular;
        juce::Typeface::Ptr medium;
        juce::Typeface::Ptr bold;
    };

    juce::SharedResourcePointer<Faces> faces;
};

} // namespace tavrin
