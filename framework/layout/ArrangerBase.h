#pragma once

// What a section asks of the object that places its children. The child lists are copies: an
// arranger may insert temporary sections into its own.

#include "framework/layout/SizeConstraints.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::Layout
{

class Section;

class ArrangerBase
{
public:
    virtual ~ArrangerBase() = default;

    // The limits the children need together.
    virtual SizeConstraints getSizeConstraints(juce::Array<Section*> children) const = 0;
    // Gives every child its bounds inside area.
    virtual void arrange(juce::Array<Section*> children, juce::Rectangle<int> area) const = 0;
    // The rectangle that the children's preferred sizes cover.
    virtual juce::Rectangle<int> getContentBounds(juce::Array<Section*> children) const = 0;
};

} // namespace tavrin::Layout
