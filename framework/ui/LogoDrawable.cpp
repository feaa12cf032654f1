#include "framework/ui/LogoDrawable.h"

#include <UiArtwork.h>

namespace tavrin
{
namespace
{
// Gives the part its fill where its fill or stroke shows. Only the part itself is recoloured: shapes
// nested inside a group need a search by component type, which the layout engine's
// setDrawableShapeColour will provide.
void recolourPart(juce::Drawable& logo, const juce::String& id, const juce::FillType& fill)
{
    auto* shape = dynamic_cast<juce::DrawableShape*>(logo.findChildWithID(id));

    if (shape == nullptr)
        return;

    if (!shape->getFill().isInvisible())
        shape->setFill(fill);
    if (!shape->getStrokeFill().isInvisible())
        shape->setStrokeFill(fill);
}
} // namespace

std::unique_ptr<juce::Drawable> createLogoDrawable(const juce::FillType& bubblesFill, const juce::FillType& wordMarkFill)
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
        recolourPart(*logo, "tavrin", wordMarkFill);
        recolourPart(*logo, "bubbles", bubblesFill);
    }

    return logo;
}

} // namespace tavrin
