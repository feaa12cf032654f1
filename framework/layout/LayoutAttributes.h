#pragma once

// The attribute classes behind the 25 markup attribute names. Each reads its value with the parsers
// of ValueParsers.h and sets the matching field of the section or of its BasicArranger; a problem is
// reported and answered with a fallback. A name a class does not handle changes nothing; so does a
// value that holds no number or name at all.
//
// Names: justification "left" 1, "right" 2, "horizontallyCentred" 4, "top" 8, "topLeft" 9,
// "topRight" 10, "centredTop" 12, "bottom" 16, "bottomLeft" 17, "bottomRight" 18, "centredBottom" 20,
// "verticallyCentred" 32, "centredLeft" 33, "centredRight" 34, "centred" 36; visibility "visible",
// "hidden", "collapsed"; arrange "vertical", "horizontal"; childSpacerPlacement "inBetween", "before",
// "after", "beforeAndAfter", "all" (several are OR-ed). Matched exactly, case-sensitively.

#include "framework/layout/Attribute.h"

namespace tavrin::Layout
{

struct MarginAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

struct PaddingAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

// size, minSize, maxSize: width and height.
struct SizeAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

// relativeSize, minRelativeSize, maxRelativeSize: width and height fractions.
struct RelativeSizeAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

// height, minHeight, maxHeight, width, minWidth, maxWidth.
struct DimensionAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

// relativeHeight, minRelativeHeight, maxRelativeHeight, relativeWidth, minRelativeWidth, maxRelativeWidth.
struct RelativeDimensionAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

struct JustificationAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

struct VisibilityAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

struct ArrangeAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

// One or two numbers: the spacer's minimum and maximum; a first positive maximum also turns on
// spacers between the children when no placement is set.
struct ChildSpacerSizeAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

// Replaces the placement by the OR of the names given.
struct ChildSpacerPlacementAttribute : Attribute
{
    void apply(Section* section, const Token& name, const std::vector<Token>& values) override;
};

} // namespace tavrin::Layout
