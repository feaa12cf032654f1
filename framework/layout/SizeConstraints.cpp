/*
 * Keeps and combines the pixel and fractional size limits of a layout section. Each limit exists
 * as a working value, read by arrangements, and a declared value. setLimit and growBy write both,
 * while resolveRelative rewrites only the working ones from fractions of an area, and
 * restoreDeclared copies declared values back for the bounds that have fractions. sumRange,
 * maxRange and accumulate combine ranges, saturating at noSizeLimit, and the Ref helpers pick a
 * field by the height and maximum flags so each method serves both dimensions.
 */
#include "framework/layout/SizeConstraints.h"

#include <cstdint>

namespace tavrin::Layout
{
namespace
{
// The value arrives in 64 bits and is clamped back into lowest..999999, so 600000 + 500000 gives
// 999999.
int clampPixels(std::int64_t value, std::int64_t lowest)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, lowest, noSizeLimit));
}

int& workingRef(SizeConstraints& c, bool isHeight, bool isMaximum)
{
    if (isHeight)
        return isMaximum ? c.maxHeight : c.minHeight;
    return isMaximum ? c.maxWidth : c.minWidth;
}

int& declaredRef(SizeConstraints& c, bool isHeight, bool isMaximum)
{
    if (isHeight)
        return isMaximum ? c.declaredMaxHeight : c.declaredMinHeight;
    return isMaximum ? c.declaredMaxWidth : c.declaredMinWidth;
}

float& fractionRef(SizeConstraints& c, bool isHeight, bool isMaximum)
{
    if (isHeight)
        return isMaximum ? c.maxRelativeHeight : c.minRelativeHeight;
    return isMaximum ? c.maxRelativeWidth : c.minRelativeWidth;
}

// Restores max >= min after ranges whose maxima may lie below their minima have been combined.
SizeRange raiseMaximum(SizeRange r)
{
    r.max = std::max(r.max, r.min);
    return r;
}

// The border's two sides along one dimension, summed without overflow.
std::int64_t sides(const juce::BorderSize<int>& border, bool isHeight)
{
    return isHeight ? std::int64_t{border.getTop()} + border.getBottom()
                    : std::int64_t{border.getLeft()} + border.getRight();
}
} // namespace

juce::BorderSize<int> clampBorder(juce::BorderSize<int> border)
{
    const auto clampSide = [](int side) { return std::clamp(side, -noSizeLimit, noSizeLimit); };
    return {clampSide(border.getTop()), clampSide(border.getLeft()), clampSide(border.getBottom()),
            clampSide(border.getRight())};
}

SizeRange sumRange(SizeRange a, SizeRange b)
{
    // The lower bound is the int minimum, so negative values survive a sum and are not floored
    // here.
    return raiseMaximum({clampPixels(std::int64_t{a.min} + b.min, std::numeric_limits<int>::min()),
                         clampPixels(std::int64_t{a.max} + b.max, std::numeric_limits<int>::min())});
}

SizeRange maxRange(SizeRange a, SizeRange b)
{
    return raiseMaximum({std::max(a.min, b.min), std::max(a.max, b.max)});
}

SizeConstraints SizeConstraints::zero()
{
    SizeConstraints c;
    // Minimums already default to 0, and the fractions stay at none.
    c.maxWidth = c.maxHeight = c.declaredMaxWidth = c.declaredMaxHeight = 0;
    return c;
}

void SizeConstraints::setLimit(bool isHeight, bool isMaximum, int value, bool clearFraction)
{
    const auto apply = [isMaximum, value](SizeRange range)
    {
        if (isMaximum)
        {
            range.max = std::min(value, noSizeLimit);
            range.min = std::min(range.min, range.max);
        }
        else
        {
            range.min = std::clamp(value, 0, noSizeLimit);
            range.max = std::max(range.max, range.min);
        }
        return range;
    };
    setWorking(isHeight, apply(working(isHeight)));
    setDeclared(isHeight, apply(declared(isHeight)));

    // Clearing the fraction of that bound stops a later resolveRelative from overwriting the pixel
    // value just set.
    if (clearFraction)
        fractionRef(*this, isHeight, isMaximum) = noFraction;
}

int SizeConstraints::getLimit(bool isHeight, bool isMaximum) const
{
    const auto range = working(isHeight);
    return isMaximum ? range.max : range.min;
}

juce::Rectangle<int> SizeConstraints::getSize(bool isMaximum) const
{
    return {0, 0, getLimit(false, isMaximum), getLimit(true, isMaximum)};
}

void SizeConstraints::setFraction(bool isHeight, bool isMaximum, float fraction)
{
    // Only the upper end is capped; a negative value means no fraction.
    fractionRef(*this, isHeight, isMaximum) = std::min(fraction, 1.0f);
}

bool SizeConstraints::hasFraction(bool isHeight) const
{
    const auto f = fractions(isHeight);
    return f.min != noFraction || f.max != noFraction;
}

void SizeConstraints::constrainDimension(bool isHeight, int min, int max)
{
    auto range = working(isHeight);
    range.min = std::max(range.min, min);
    range.max = std::min(range.max, max);
    // When the ranges do not overlap, the minimum is pulled down to the maximum, so 100..300
    // constrained by 400..500 gives 300..300.
    range.min = std::min(range.min, range.max);
    setWorking(isHeight, range);
}

void SizeConstraints::accumulate(bool vertical, const SizeConstraints& item)
{
    // Stacking items of heights 20..50 and 30..999999 vertically gives 50..999999 along the stack;
    // across it, widths take the larger minimum and the larger maximum.
    setWorking(vertical, sumRange(working(vertical), item.working(vertical)));
    setWorking(!vertical, maxRange(working(!vertical), item.working(!vertical)));
}

void SizeConstraints::growBy(juce::BorderSize<int> border)
{
    for (const bool isHeight : {false, true})
    {
        auto range = working(isHeight);
        const auto extra = sides(border, isHeight);
        // The addition is done in 64 bits, so a border near 999999 cannot overflow; a negative
        // border side shrinks the maximum, which is not floored at this step.
        range.max = static_cast<int>(std::min<std::int64_t>(range.max + extra, noSizeLimit));
        range.min = std::min(range.min, range.max);
        // The order matters: the minimum is first capped at the grown maximum, then grown and
        // floored at 0, and then the maximum is raised to it, so a maximum of -10 with no border
        // ends as 0..0.
        range.min = clampPixels(range.min + extra, 0);
        range.max = std::max(range.max, range.min);
        setWorking(isHeight, range);
        // Declared takes the grown working range, so restoreDeclared later returns these values.
        setDeclared(isHeight, range);
    }
}

void SizeConstraints::resolveRelative(juce::Rectangle<int> area)
{
    // An empty area resolves nothing and leaves the working limits as they were.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    for (const bool isHeight : {false, true})
    {
        const auto size = static_cast<float>(isHeight ? area.getHeight() : area.getWidth());
        auto range = working(isHeight);
        const auto f = fractions(isHeight);
        // A width of 400 with fractions 0.25..0.5 gives 100..200. The minimum is capped at the
        // current maximum before the maximum is resolved, and the new maximum is kept at or above
        // that minimum.
        if (f.min >= 0.0f)
            range.min = std::min(juce::roundToInt(size * f.min), range.max);
        if (f.max >= 0.0f)
            range.max = std::max(juce::roundToInt(size * f.max), range.min);
        setWorking(isHeight, range);
    }
}

void SizeConstraints::restoreDeclared()
{
    for (const bool isHeight : {false, true})
    {
        auto range = working(isHeight);
        const auto f = fractions(isHeight);
        const auto d = declared(isHeight);
        // Only bounds that carry a fraction are copied back, so pixel-only bounds keep any working
        // change, such as one from constrainDimension. The maximum is restored before the minimum,
        // so the minimum wins if the two cross.
        if (f.max >= 0.0f)
        {
            range.max = d.max;
            range.min = std::min(range.min, range.max);
        }
        if (f.min >= 0.0f)
        {
            range.min = d.min;
            range.max = std::max(range.max, range.min);
        }
        setWorking(isHeight, range);
    }
}

SizeRange SizeConstraints::working(bool isHeight) const
{
    return isHeight ? SizeRange{minHeight, maxHeight} : SizeRange{minWidth, maxWidth};
}

SizeRange SizeConstraints::declared(bool isHeight) const
{
    return isHeight ? SizeRange{declaredMinHeight, declaredMaxHeight} : SizeRange{declaredMinWidth, declaredMaxWidth};
}

FractionRange SizeConstraints::fractions(bool isHeight) const
{
    return isHeight ? FractionRange{minRelativeHeight, maxRelativeHeight}
                    : FractionRange{minRelativeWidth, maxRelativeWidth};
}

void SizeConstraints::setWorking(bool isHeight, SizeRange range)
{
    workingRef(*this, isHeight, false) = range.min;
    workingRef(*this, isHeight, true) = range.max;
}

void SizeConstraints::setDeclared(bool isHeight, SizeRange range)
{
    declaredRef(*this, isHeight, false) = range.min;
    declaredRef(*this, isHeight, true) = range.max;
}

void SizeConstraints::setFractions(bool isHeight, FractionRange range)
{
    fractionRef(*this, isHeight, false) = range.min;
    fractionRef(*this, isHeight, true) = range.max;
}

} // namespace tavrin::Layout
