#pragma once

// The interface behind each layout attribute name. One class may serve several names (width,
// minWidth, ...): it decides by the name token what to set. Attributes only set fields of the
// section or of its arranger; the layout pass after a markup application makes them visible.

#include "framework/layout/Token.h"

#include <vector>

namespace tavrin::Layout
{

class Section;

struct Attribute
{
    virtual ~Attribute() = default;

    // values: the tokens after "=", with constants and expressions already replaced.
    virtual void apply(Section* section, const Token& name, const std::vector<Token>& values) = 0;
};

} // namespace tavrin::Layout
