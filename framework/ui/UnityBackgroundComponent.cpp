/*
 * Builds the information panel's two-line footer once, in the constructor, from the fonts of a
 * tvrLookAndFeel when the component has one. Later font or look-and-feel changes do not rebuild
 * it.
 */
#include "framework/ui/UnityBackgroundComponent.h"

#include "framework/ui/RunVariables.h"
#include "framework/ui/TvrLookAndFeel.h"

namespace tavrin
{

UnityBackgroundComponent::UnityBackgroundComponent(const juce::TextLayout& title) : titleLayout(title)
{
    juce::Font light;
    juce::Font medium;

    // With no parent yet, getLookAndFeel gives the component's own look-and-feel or JUCE's
    // default. Any look-and-feel other than a tvrLookAndFeel leaves both fonts at JUCE's default.
    if (auto* lookAndFeel = dynamic_cast<tvrLookAndFeel*>(&getLookAndFeel()))
    {
        light = lookAndFeel->getLightFont();
        medium = lookAndFeel->getMediumFont();
    }

    const juce::Colour grey(0xff9c9c9c);
    const auto firstLine =
        juce::String::fromUTF8(copyrightWord) + " " + juce::String(currentTimeSource().getYear()) + "\n";
    const juce::String secondLine(makerName);

    juce::AttributedString footer;
    footer.setJustification(juce::Justification::topLeft);
    footer.setWordWrap(juce::AttributedString::byWord);
    footer.setLineSpacing(0.0f);
    footer.append(firstLine, light, grey);
    // The maker line uses the light face at the medium font's height.
    footer.append(secondLine, light.withHeight(medium.getHeight()), grey);

    // The width is both lines' text measured in the medium font; the huge height leaves the layout
    // unbounded downwards.
    footerLayout.createLayout(footer, medium.getStringWidthFloat(firstLine + secondLine), 10000000.0f);
}

} // namespace tavrin
