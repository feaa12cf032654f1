#pragma once

// The widget library's shared colours and the property keys through which a component tells its
// painter how to draw it. Set while the module loads, read-only afterwards: any thread may read them.
// Colours are ARGB; several entries repeat a value on purpose, and each reader keeps its own index.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tavrin
{

inline constexpr int uiPaletteSize = 24;

extern const std::array<juce::Colour, uiPaletteSize> uiPalette;

} // namespace tavrin

namespace tvr
{

// Keys into a component's own property set (juce::Component::getProperties); painters use their own
// defaults where a key is missing.
extern const juce::Identifier FontNameId;
extern const juce::Identifier FontTypefaceNameId;
extern const juce::Identifier roundedOutlineCornerRadiusInPx; // number, read as an integer
extern const juce::Identifier ShadowWidthInPxId;              // number, read as an integer
extern const juce::Identifier OnTextId;
extern const juce::Identifier OffTextId;

} // namespace tvr
