/*
 * Fills the palette once, when this unit's statics are initialised, and defines the property keys
 * painters look up on components.
 */
#include "framework/ui/Palette.h"

namespace tavrin
{
namespace
{
std::array<juce::Colour, uiPaletteSize> makePalette()
{
    std::array<juce::Colour, uiPaletteSize> p;
    p[0] = juce::Colour(0xff363636);
    p[1] = juce::Colour(0xff2e2e2e);
    p[2] = juce::Colour(0xff9c9c9c);
    p[3] = juce::Colour(0xfff1f1f1);
    p[4] = juce::Colour(0xffd3d3d3);
    p[5] = juce::Colour(0xff9c9c9c);
    // withAlpha scales the entry's opacity to about a quarter and keeps its RGB.
    p[6] = juce::Colour(0xffa5d2ff).withAlpha(0.25f);
    p[7] = juce::Colour(0xff7e8e9e).withAlpha(0.1f);
    p[8] = juce::Colour(0xffa5d2ff);
    p[9] = juce::Colour(0xff4d4d4d);
    p[10] = juce::Colour(0xff303030);
    p[11] = juce::Colour(0xfff1f1f1);
    p[12] = juce::Colour(0xffd1d1d1);
    p[13] = juce::Colour(0xffa5a5a5);
    p[14] = juce::Colour(0xff7e8e9e);
    p[15] = juce::Colour(0xff666666);
    p[16] = juce::Colour(0xff4d4d4d);
    p[17] = juce::Colour(0xffc3c3c3);
    p[18] = juce::Colour(0xff9c9c9c);
    p[19] = juce::Colour(0xff4d4d4d);
    p[20] = juce::Colour(0xffa5d2ff);
    p[21] = juce::Colour(0xfff1f1f1);
    p[22] = p[0]; // follows the text colour of entry 0, whatever it is
    p[23] = juce::Colour(0xffd8d8d8);
    return p;
}
} // namespace

const std::array<juce::Colour, uiPaletteSize> uiPalette = makePalette();

} // namespace tavrin

namespace tvr
{
// Each key's text is its own name with a "tvr::" prefix.
const juce::Identifier FontNameId{"tvr::FontNameId"};
const juce::Identifier FontTypefaceNameId{"tvr::FontTypefaceNameId"};
const juce::Identifier roundedOutlineCornerRadiusInPx{"tvr::roundedOutlineCornerRadiusInPx"};
const juce::Identifier ShadowWidthInPxId{"tvr::ShadowWidthInPxId"};
const juce::Identifier OnTextId{"tvr::OnTextId"};
const juce::Identifier OffTextId{"tvr::OffTextId"};
} // namespace tvr
