/*
 * Parses the SVG text into XML and builds a drawable from it. It then recolours the parts with IDs
 * "tavrin" and "bubbles". Null comes back when either the parse or the build fails.
 */
#include "framework/ui/LogoDrawable.h"

#include "framework/layout/DrawableShapeColour.h"

#include <UiArtwork.h>

namespace tavrin
{
namespace
{
// Every visible fill and stroke of the part, shapes nested in it included, takes the part's colour.
void recolourPart(juce::Drawable& logo, const juce::String& id, const juce::FillType& fill)
{
    // findChildWithID returns a component, hence the cast; an ID that is not found leaves the logo
    // unchanged. Only the fill's colour is used, never a gradient or image it holds.
    if (auto* part = dynamic_cast<juce::Drawable*>(logo.findChildWithID(id)))
        setDrawableShapeColour(part, fill.colour);
}
} // namespace

std::unique_ptr<juce::Drawable> createLogoDrawable(const juce::FillType& bubblesFill,
                                                   const juce::FillType& wordMarkFill)
{
    return createLogoDrawable(juce::String::fromUTF8(UiArtwork::TavrinLogo_svg, UiArtwork::TavrinLogo_svgSize),
                              bubblesFill, wordMarkFill);
}

std::unique_ptr<juce::Drawable> createLogoDrawable(const juce::String& svgText, const juce::FillType& bubblesFill,
                                                   const juce::FillType& wordMarkFill)
{
    const auto svg = juce::XmlDocument::parse(svgText);

    if (svg == nullptr)
        return nullptr;

    auto logo = juce::Drawable::createFromSVG(*svg);

    if (logo != nullptr)
    {
        // The word mark comes first, then the bubbles; each touches only its own subtree.
        recolourPart(*logo, "tavrin", wordMarkFill);
        recolourPart(*logo, "bubbles", bubblesFill);
    }

    return logo;
}

} // namespace tavrin
