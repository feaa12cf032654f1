/*
 * Makes Roboto the default sans-serif name, and answers typeface lookups from the shared embedded
 * faces, falling back to JUCE's own lookup when find returns null.
 */
#include "framework/ui/RobotoTypefaceLookAndFeel.h"

namespace tavrin
{

RobotoTypefaceLookAndFeel::RobotoTypefaceLookAndFeel()
{
    setDefaultSansSerifTypefaceName("Roboto");
}

RobotoTypefaceLookAndFeel::~RobotoTypefaceLookAndFeel() = default;

juce::Typeface::Ptr RobotoTypefaceLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (auto face = faces.find(font))
        return face;

    return juce::LookAndFeel::getTypefaceForFont(font);
}

} // namespace tavrin
