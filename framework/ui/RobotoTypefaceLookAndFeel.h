#pragma once

// JUCE's V4 look-and-feel with the embedded Roboto family as its typography: fonts named "Roboto" or
// the default sans-serif name get the Roboto face of their style (Thin, Light, Medium, Bold, anything
// else Regular); every other font is left to JUCE. Nothing else differs from LookAndFeel_V4.
//
// Sharing: one instance per process, held through juce::SharedResourcePointer (created by the first
// holder, deleted with the last) and installed as JUCE's default look-and-feel by the editor.
// Threads: message thread. The first holder of embedded faces in the process copies the five of them
// (about 1.5 MB) into FreeType faces (framework/ui/RobotoFaces.h).

#include "framework/ui/RobotoFaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class RobotoTypefaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RobotoTypefaceLookAndFeel();
    ~RobotoTypefaceLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

private:
    RobotoFaces faces;

    JUCE_DECLARE_NON_COPYABLE(RobotoTypefaceLookAndFeel)
};

} // namespace tavrin
