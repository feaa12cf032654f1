/*
 * Loads the embedded Roboto faces once per process into a shared Faces, and maps a font's name and
 * style to one of them. A null answer from find leaves the choice to the caller's fallback.
 */
#include "framework/ui/RobotoFaces.h"

#include <RobotoFonts.h>

namespace tavrin
{
namespace
{
// A face FreeType cannot read comes back without a name.
juce::Typeface::Ptr createEmbeddedFace(const char* data, int size)
{
    auto face = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    return face != nullptr && face->getName().isNotEmpty() ? face : nullptr;
}
} // namespace

// Built by the SharedResourcePointer when the first holder appears; every later holder shares
// these five pointers.
RobotoFaces::Faces::Faces()
    : thin(createEmbeddedFace(RobotoFonts::RobotoThin_ttf, RobotoFonts::RobotoThin_ttfSize)),
      light(createEmbeddedFace(RobotoFonts::RobotoLight_ttf, RobotoFonts::RobotoLight_ttfSize)),
      regular(createEmbeddedFace(RobotoFonts::RobotoRegular_ttf, RobotoFonts::RobotoRegular_ttfSize)),
      medium(createEmbeddedFace(RobotoFonts::RobotoMedium_ttf, RobotoFonts::RobotoMedium_ttfSize)),
      bold(createEmbeddedFace(RobotoFonts::RobotoBold_ttf, RobotoFonts::RobotoBold_ttfSize))
{
}

RobotoFaces::RobotoFaces() = default;

juce::Typeface::Ptr RobotoFaces::find(const juce::Font& font) const
{
    const auto name = font.getTypefaceName();

    // Case-sensitive: a font named "roboto" gets null here.
    if (name != "Roboto" && name != juce::Font::getDefaultSansSerifFontName())
        return nullptr;

    const auto style = font.getTypefaceStyle();

    // Whole-style, case-insensitive matches only: "BOLD" gets the bold face, but "Bold Italic"
    // matches none and gets regular.
    if (style.equalsIgnoreCase("thin"))
        return faces->thin;
    if (style.equalsIgnoreCase("light"))
        return faces->light;
    if (style.equalsIgnoreCase("bold"))
        return faces->bold;
    if (style.equalsIgnoreCase("medium"))
        return faces->medium;
    // Also reached for an empty style; it is null if the regular face could not be read.
    return faces->regular;
}

} // namespace tavrin
