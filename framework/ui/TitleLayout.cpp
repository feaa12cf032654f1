/*
 * Builds the title as one attributed string laid out 1000 px wide: the prefix, then a space and
 * the product name split at its first capital between the light and medium faces.
 */
#include "framework/ui/TitleLayout.h"

namespace tavrin
{

juce::TextLayout createTitleLayout(const juce::String& prefix, const juce::String& productName)
{
    const juce::Font light("Roboto", "Light", 17.0f);
    const juce::Font medium("Roboto", "Medium", 17.0f);
    const juce::Colour nameColour(0xff9c9c9c);

    // JUCE's character test, so that letters beyond ASCII are judged as letters, not as bytes.
    int split = 0;
    // E.g. "ultraSynth" gives split 5, so " ultra" is light and "Synth" medium; a name with no
    // capital is all light.
    for (auto p = productName.getCharPointer(); !p.isEmpty() && !juce::CharacterFunctions::isUpperCase(*p); ++p)
        ++split;

    juce::AttributedString title;
    title.setJustification(juce::Justification::topLeft);
    title.setWordWrap(juce::AttributedString::byWord);
    title.setLineSpacing(0.0f);
    title.append(prefix, medium, juce::Colour(0xfff1f1f1));
    title.append(" " + productName.substring(0, split), light, nameColour);
    title.append(productName.substring(split), medium, nameColour);

    juce::TextLayout layout;
    layout.createLayout(title, 1000.0f, 10000000.0f);
    return layout;
}

} // namespace tavrin
