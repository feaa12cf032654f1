/*
 * Pins chosen entries of uiPalette to exact ARGB values, including the entries made with a reduced
 * alpha and one that is a copy of another. Also checks that the tvr:: identifiers match
 * juce::Identifier values built from the same text.
 */
#include "framework/ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using tavrin::uiPalette;

TEST(Palette, DerivedEntriesHaveTheirAlphaAndCopiedEntryFollowsItsSource)
{
    // Entry 22 must equal entry 0 and have its value, 0xff363636.
    EXPECT_EQ(uiPalette[22], uiPalette[0]);
    EXPECT_EQ(uiPalette[22].getARGB(), 0xff363636u);

    // 0.25 and 0.1 of 255, rounded to the nearest integer.
    EXPECT_EQ(uiPalette[6].getARGB(), 0x40a5d2ffu);
    // Worked: 0.25 × 255 = 63.75 → 64 = 0x40, and 0.1 × 255 = 25.5 → 26 = 0x1a; the RGB stays that
    // of the source colour.
    EXPECT_EQ(uiPalette[7].getARGB(), 0x1a7e8e9eu);

    EXPECT_EQ(uiPalette[8].getARGB(), 0xffa5d2ffu);
    EXPECT_EQ(uiPalette[19].getARGB(), 0xff4d4d4du);
    EXPECT_EQ(uiPalette[23].getARGB(), 0xffd8d8d8u);
}

TEST(Palette, KeysMadeFromTheSameTextFindTheSameProperty)
{
    // The values are stored under identifiers made from plain strings. Lookups with the tvr::
    // constants only succeed if those constants were built from the same text.
    juce::NamedValueSet properties;
    properties.set(juce::Identifier("tvr::OnTextId"), "on");
    properties.set(juce::Identifier("tvr::ShadowWidthInPxId"), 5.0);

    EXPECT_EQ(properties[tvr::OnTextId].toString(), "on");
    EXPECT_EQ(static_cast<int>(properties[tvr::ShadowWidthInPxId]), 5);
    // OffTextId was never set, so the lookup gives a void var rather than failing.
    EXPECT_TRUE(properties[tvr::OffTextId].isVoid());
    EXPECT_EQ(tvr::roundedOutlineCornerRadiusInPx.toString(), "tvr::roundedOutlineCornerRadiusInPx");
    EXPECT_EQ(tvr::FontNameId.toString(), "tvr::FontNameId");
    EXPECT_EQ(tvr::FontTypefaceNameId.toString(), "tvr::FontTypefaceNameId");
}

} // namespace
