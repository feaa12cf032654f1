#pragma once

// Size limits of a layout section, in pixels and as fractions of the area its parent arranges.
//
// Pixel limits lie in 0..999999, 999999 meaning "no limit"; a negative maximum is kept as given and
// reads as 0..0 once the record is grown by a border. Fractions are at most 1; -1 (any negative
// value) means "none". The working limits are what an arrangement reads; the declared ones are the
// limits as last set, copied back after an arrangement has resolved fractions into the working ones.
// Sums saturate at 999999, so no combination of limits and borders overflows.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace tavrin::Layout
{

inline constexpr int noSizeLimit = 999999;
inline constexpr float noFraction = -1.0f;

// A (minimum, maximum) pair along one dimension.
struct SizeRange
{
    int min = 0;
    int max = noSizeLimit;

    bool operator==(const SizeRange&) const = default;
};

// Each side kept within -999999..999999 pixels, so that borders never overflow a sum.
juce::BorderSize<int> clampBorder(juce::BorderSize<int> border);

// (a.min + b.min, a.max + b.max), both at most 999999, the maximum raised to the minimum.
SizeRange sumRange(SizeRange a, SizeRange b);
// The larger minimum and the larger maximum, the maximum raised to the minimum.
SizeRange maxRange(SizeRange a, SizeRange b);

struct FractionRange
{
    float min = noFraction;
    float max = noFraction;

    bool operator==(const FractionRange&) const = default;
};

struct SizeConstraints
{
    int minWidth = 0;
    int maxWidth = noSizeLimit;
    int minHeight = 0;
    int maxHeight = noSizeLimit;
    int declaredMinWidth = 0;
    int declaredMaxWidth = noSizeLimit;
    int declaredMinHeight = 0;
    int declaredMaxHeight = noSizeLimit;
    float minRelativeWidth = noFraction;
    float maxRelativeWidth = noFraction;
    float minRelativeHeight = noFraction;
    float maxRelativeHeight = noFraction;

    bool operator==(const SizeConstraints&) const = default;

    // All pixel limits 0, no fractions: the neutral start of a sum, and what a collapsed section takes.
    static SizeConstraints zero();

    // A maximum is capped at 999999 and pulls the minimum down to it; a minimum is kept within
    // 0..999999 and pushes the maximum up to it. Working and declared copies alike.
    void setLimit(bool isHeight, bool isMaximum, int value, bool clearFraction = true);
    int getLimit(bool isHeight, bool isMaximum) const;
    // (0, 0, width limit, height limit) of the minimums or of the maximums.
    juce::Rectangle<int> getSize(bool isMaximum) const;

    void setFraction(bool isHeight, bool isMaximum, float fraction);
    bool hasFraction(bool isHeight) const;

    // Intersects the working range of one dimension with (min, max).
    void constrainDimension(bool isHeight, int min, int max);
    // Adds an item stacked along the height (vertical) or the width: sums along that axis, the
    // largest across it.
    void accumulate(bool vertical, const SizeConstraints& item);
    void growBy(juce::BorderSize<int> border);

    // Turns fractions of the area into working pixel limits; restoreDeclared undoes it.
    void resolveRelative(juce::Rectangle<int> area);
    void restoreDeclared();

    SizeRange working(bool isHeight) const;
    SizeRange declared(bool isHeight) const;
    FractionRange fractions(bool isHeight) const;
    void setWorking(bool isHeight, SizeRange range);
    void setDeclared(bool isHeight, SizeRange range);
    void setFractions(bool isHeight, FractionRange range);
};

} // namespace tavrin::Layout
