/*
 * Implements the size-limit setters, borders, arranger choice and the layout pass of Section.
 * Setters only store values in constraints or fields; nothing moves until setBounds runs, which
 * places the bound component and hands the inner area to the arranger. getSizeConstraints works in
 * the other direction: it combines the section's own limits with what its arranger needs for the
 * children, margin included, to report the room the section can take.
 */
#include "framework/layout/BasicArranger.h"
#include "framework/layout/Section.h"

namespace tavrin::Layout
{

Section& Section::setSize(int width, int height)
{
    // Fixes both dimensions exactly, with min equal to max, and turns content merging off in both.
    constraints.setLimit(false, false, width);
    constraints.setLimit(false, true, width);
    constraints.setLimit(true, false, height);
    constraints.setLimit(true, true, height);
    setMergeContent(false);
    return *this;
}

Section& Section::setMinSize(int width, int height)
{
    return setSizeLimit(false, width, height);
}

Section& Section::setMaxSize(int width, int height)
{
    return setSizeLimit(true, width, height);
}

Section& Section::setRelativeSize(float width, float height)
{
    // The same fraction goes to the lower and the upper limit of each dimension.
    for (const bool isMaximum : {false, true})
    {
        constraints.setFraction(false, isMaximum, width);
        constraints.setFraction(true, isMaximum, height);
    }
    setMergeContent(false);
    return *this;
}

Section& Section::setMinRelativeSize(float width, float height)
{
    return setRelativeSizeLimit(false, width, height);
}

Section& Section::setMaxRelativeSize(float width, float height)
{
    return setRelativeSizeLimit(true, width, height);
}

Section& Section::setDimension(bool isHeight, int value)
{
    constraints.setLimit(isHeight, false, value);
    constraints.setLimit(isHeight, true, value);
    // Width setters turn merging on in both dimensions and height setters turn it off in both:
    // setHeight(40) clears both flags, and a later setWidth(100) sets both again.
    setMergeContent(!isHeight);
    return *this;
}

Section& Section::setRelativeDimension(bool isHeight, float fraction)
{
    constraints.setFraction(isHeight, false, fraction);
    constraints.setFraction(isHeight, true, fraction);
    setMergeContent(!isHeight);
    return *this;
}

Section& Section::setHeight(int height)
{
    return setDimension(true, height);
}

Section& Section::setMinHeight(int height)
{
    return setDimensionLimit(true, false, height);
}

Section& Section::setMaxHeight(int height)
{
    return setDimensionLimit(true, true, height);
}

Section& Section::setRelativeHeight(float fraction)
{
    return setRelativeDimension(true, fraction);
}

Section& Section::setMinRelativeHeight(float fraction)
{
    return setRelativeDimensionLimit(true, false, fraction);
}

Section& Section::setMaxRelativeHeight(float fraction)
{
    return setRelativeDimensionLimit(true, true, fraction);
}

Section& Section::setWidth(int width)
{
    return setDimension(false, width);
}

Section& Section::setMinWidth(int width)
{
    return setDimensionLimit(false, false, width);
}

Section& Section::setMaxWidth(int width)
{
    return setDimensionLimit(false, true, width);
}

Section& Section::setRelativeWidth(float fraction)
{
    return setRelativeDimension(false, fraction);
}

Section& Section::setMinRelativeWidth(float fraction)
{
    return setRelativeDimensionLimit(false, false, fraction);
}

Section& Section::setMaxRelativeWidth(float fraction)
{
    return setRelativeDimensionLimit(false, true, fraction);
}

Section& Section::setSizeLimit(bool isMaximum, int width, int height)
{
    constraints.setLimit(false, isMaximum, width);
    constraints.setLimit(true, isMaximum, height);
    // Limits set for both dimensions at once always clear both merge flags.
    setMergeContent(false);
    return *this;
}

Section& Section::setRelativeSizeLimit(bool isMaximum, float width, float height)
{
    constraints.setFraction(false, isMaximum, width);
    constraints.setFraction(true, isMaximum, height);
    setMergeContent(false);
    return *this;
}

Section& Section::setDimensionLimit(bool isHeight, bool isMaximum, int value)
{
    constraints.setLimit(isHeight, isMaximum, value);
    setMergeContent(!isHeight);
    return *this;
}

Section& Section::setRelativeDimensionLimit(bool isHeight, bool isMaximum, float fraction)
{
    constraints.setFraction(isHeight, isMaximum, fraction);
    setMergeContent(!isHeight);
    return *this;
}

Section& Section::setMargin(juce::BorderSize<int> newMargin)
{
    margin = clampBorder(newMargin);
    return *this;
}

Section& Section::setPadding(juce::BorderSize<int> newPadding)
{
    padding = clampBorder(newPadding);
    return *this;
}

Section& Section::setPadding(int all)
{
    return setPadding(juce::BorderSize<int>(all));
}

Section& Section::setJustification(int flags)
{
    justification = flags;
    return *this;
}

void Section::setMergeContent(bool value, bool isHeight)
{
    (isHeight ? mergeContentHeight : mergeContentWidth) = value;
}

void Section::setMergeContent(bool value)
{
    mergeContentWidth = mergeContentHeight = value;
}

void Section::setArranger(std::unique_ptr<ArrangerBase> newArranger)
{
    // No layout pass follows; the new arranger places children at the next setBounds.
    arranger = std::move(newArranger);
}

void Section::arrangeVertically(int spacing)
{
    setArranger(
        std::make_unique<BasicArranger>(BasicArranger::Settings{1, 0, spacing, spacing, BasicArranger::inBetween}));
}

void Section::arrangeHorizontally()
{
    setArranger(std::make_unique<BasicArranger>(BasicArranger::Settings{0, 0, 0, 0, BasicArranger::inBetween}));
}

void Section::setBounds(juce::Rectangle<int> newBounds)
{
    // A collapsed section keeps its position with zero size, and neither its component nor its
    // children are touched; callbacks still run.
    if (getEffectiveVisibility() == collapsed)
    {
        bounds = newBounds.withSize(0, 0);
    }
    else
    {
        bounds = newBounds;
        const auto inner = margin.subtractedFrom(newBounds);

        if (auto* c = getComponent())
        {
            // Re-applied each time, so a section made visible again shows its component on the
            // next layout.
            c->setVisible(isEffectivelyVisible());
            const auto target = componentInsets.subtractedFrom(inner);
            // A changed target resizes the component, whose listener calls back into setBounds
            // with these same bounds; this comparison ends that round trip.
            if (c->getBounds() != target)
                c->setBounds(target);
        }

        if (arranger != nullptr)
            arranger->arrange(getChildren(), children.isEmpty() ? inner : padding.subtractedFrom(inner));
    }

    notifyBoundsCallbacks();
}

SizeConstraints Section::getSizeConstraints() const
{
    // Collapsed sections ask for no room at all.
    if (getEffectiveVisibility() == collapsed)
        return SizeConstraints::zero();

    auto result = constraints;
    // Without a merge flag, an arranger or a child, the own limits pass through, grown only by the
    // margin.
    if ((mergeContentWidth || mergeContentHeight) && arranger != nullptr && !children.isEmpty())
    {
        result = arranger->getSizeConstraints(getChildren());
        // Padding surrounds the content, so it is part of what the children need.
        result.growBy(padding);

        for (const bool isHeight : {false, true})
        {
            const auto own = constraints.working(isHeight);
            if (getMergeContent(isHeight))
            {
                const auto content = result.working(isHeight);
                result.setWorking(isHeight, own);
                // The own range becomes the working range, narrowed to what the children need.
                result.constrainDimension(isHeight, content.min, content.max);
            }
            else
            {
                // Content is ignored here: the own range is kept but clamped to zero and
                // noSizeLimit. A min of -5 becomes 0, a min above the max is lowered to the max,
                // and the fractions are dropped.
                SizeRange kept{std::max(own.min, 0), std::min(own.max, noSizeLimit)};
                kept.min = std::min(kept.min, kept.max);
                result.setWorking(isHeight, kept);
                result.setDeclared(isHeight, kept);
                result.setFractions(isHeight, {});
            }
        }
    }

    // Margin comes last in every branch, so the result covers the full bounds.
    result.growBy(margin);
    return result;
}

juce::Rectangle<int> Section::getPreferredSize() const
{
    // Without children, the current size is the preferred one.
    juce::Rectangle<int> size(0, 0, bounds.getWidth(), bounds.getHeight());
    if (children.isEmpty())
        return size;

    if (arranger != nullptr)
        size = margin.addedTo(arranger->getContentBounds(getChildren()));
    return padding.addedTo(size);
}

juce::Rectangle<int> Section::getPreferredBounds() const
{
    // The current position is kept; only the size changes.
    return getPreferredSize().withPosition(bounds.getPosition());
}

void Section::updateLayout()
{
    if (auto* c = getComponent())
        setBounds(c->getBounds());
    else
        setBounds(getPreferredBounds());
}

void Section::resolveRelativeSizes(juce::Rectangle<int> area)
{
    constraints.resolveRelative(area);
}

void Section::restoreDeclaredSizes()
{
    constraints.restoreDeclared();
}

} // namespace tavrin::Layout
