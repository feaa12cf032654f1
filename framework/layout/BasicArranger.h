#pragma once

// Stacks a section's children along one axis (top to bottom, or left to right), optionally with
// spacer cells between, before or after them. Every item starts at its minimum along the stacking
// axis; the pixels left over are handed out one at a time, item after item in a cycle starting at
// item 1, until the items fill the area or all reach their maximums. An item that starts larger than
// its minimum allows (a positive minimum) waits until another has caught up with it. On the other
// axis a child takes the area up to its maximum, placed by its justification.
//
// Relative sizes are resolved against the area for the duration of one call and restored after it.
// Threads: message thread, like the sections it places. Each call makes and deletes its own spacers.

#include "framework/layout/ArrangerBase.h"

#include <utility>

namespace tavrin::Layout
{

class BasicArranger : public ArrangerBase
{
public:
    enum ChildSpacerPlacement
    {
        inBetween = 1,
        before = 2,
        after = 4,
    };

    struct Settings
    {
        int vertical = 1;
        int relativeSizeMode = 0;
        int childSpacerMinSize = 0;
        int childSpacerMaxSize = noSizeLimit;
        int childSpacerPlacement = 0;
    };

    // Vertical, no spacers: the arranger of a new section.
    BasicArranger() = default;
    BasicArranger(std::pair<int, int> verticalAndRelativeSizeMode, std::pair<int, int> childSpacerSize, int placement);
    explicit BasicArranger(const Settings& settings);

    void setVertical(int isVertical) { vertical = isVertical; }
    // Keeps the larger of min and max as the maximum.
    void setChildSpacerSize(int min, int max);
    void setChildSpacerPlacement(int placement) { childSpacerPlacement = placement; }
    int getChildSpacerPlacement() const { return childSpacerPlacement; }

    SizeConstraints getSizeConstraints(juce::Array<Section*> children) const override;
    void arrange(juce::Array<Section*> children, juce::Rectangle<int> area) const override;
    juce::Rectangle<int> getContentBounds(juce::Array<Section*> children) const override;

    // Adds this arranger's spacers to the working list; spacers owns them.
    void insertSpacers(juce::Array<Section*>& items, juce::OwnedArray<Section>& spacers) const;

    // 1: stack from top to bottom; 0: from left to right.
    int vertical = 1;
    // 1: fractions of what the items without a fraction along the axis leave free; else of the area.
    int relativeSizeMode = 0;
    int childSpacerMinSize = 0;
    int childSpacerMaxSize = noSizeLimit;
    // ChildSpacerPlacement bits; 0 means no spacers.
    int childSpacerPlacement = 0;

private:
    Section* makeSpacer(juce::OwnedArray<Section>& spacers) const;
};

} // namespace tavrin::Layout
