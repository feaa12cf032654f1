/*
 * Implements the markup attribute classes. Each apply first checks that the attribute name is one
 * it handles, then parses the value and sets fields on the Section or on its BasicArranger.
 * splitLimit and dimensionNamed break names such as "maxRelativeHeight" into a limit prefix and a
 * rest. The name tables turn keyword values into numbers, and lookUpOneName reports wrong counts
 * and unknown names while still answering a value.
 */
#include "framework/layout/LayoutAttributes.h"

#include "framework/layout/BasicArranger.h"
#include "framework/layout/LayoutDiagnostics.h"
#include "framework/layout/Section.h"
#include "framework/layout/ValueParsers.h"

#include <cctype>
#include <map>
#include <optional>

namespace tavrin::Layout
{
namespace
{
using NameTable = std::map<std::string, int>;

const NameTable& justificationNames()
{
    // Combined names are sums of the single flags; for example, topLeft 9 is top 8 plus left 1,
    // and centred 36 is 4 plus 32.
    static const NameTable names{
        {"left", 1},         {"right", 2},          {"horizontallyCentred", 4},
        {"top", 8},          {"topLeft", 9},        {"topRight", 10},
        {"centredTop", 12},  {"bottom", 16},        {"bottomLeft", 17},
        {"bottomRight", 18}, {"centredBottom", 20}, {"verticallyCentred", 32},
        {"centredLeft", 33}, {"centredRight", 34},  {"centred", 36},
    };
    return names;
}

const NameTable& visibilityNames()
{
    static const NameTable names{{"visible", visible}, {"hidden", hidden}, {"collapsed", collapsed}};
    return names;
}

const NameTable& placementNames()
{
    static const NameTable names{
        {"inBetween", 1}, {"before", 2}, {"after", 4}, {"beforeAndAfter", 6}, {"all", 7},
    };
    return names;
}

// The one name of a value, looked up; an unknown name counts as 0, no name at all gives nothing.
std::optional<int> lookUpOneName(const std::vector<Token>& values, const Token& name, const NameTable& table,
                                 const std::string& typeName)
{
    // A wrong count is reported but does not stop the lookup: with two values the first is used,
    // and with none nothing is returned.
    if (values.size() != 1)
        reportMarkupProblem("invalid element count for " + typeName, name.line, true);
    if (values.empty())
        return std::nullopt;

    const auto& text = values.front().text;
    const auto found = table.find(text);
    if (found != table.end())
        return found->second;

    reportMarkupProblem("invalid value '" + text + "' for " + typeName, name.line, true);
    // An unknown name still answers 0, so the caller sets that value.
    return 0;
}

BasicArranger* basicArrangerOf(Section& section, const Token& name)
{
    auto* arranger = dynamic_cast<BasicArranger*>(section.getArranger());
    // This is reported as a warning, not an error; callers return without applying when the answer
    // is null.
    if (arranger == nullptr)
        reportMarkupProblem("setting '" + name.text +
                                "' is only supported if the Section has an arranger of type BasicArranger",
                            name.line, false);
    return arranger;
}

// "min" and "max" prefixes pick the limit; none sets both.
enum class Limit
{
    both,
    minimum,
    maximum,
};

struct NameParts
{
    Limit limit;
    std::string rest; // the name without its prefix, capitalised: "Width", "RelativeSize"
};

NameParts splitLimit(const std::string& name)
{
    // rfind(prefix, 0) == 0 tests for a prefix. For example, "minWidth" becomes {minimum,
    // "Width"}, while "width" becomes {both, "Width"} through the capitalisation below.
    if (name.rfind("min", 0) == 0)
        return {Limit::minimum, name.substr(3)};
    if (name.rfind("max", 0) == 0)
        return {Limit::maximum, name.substr(3)};
    auto rest = name;
    if (!rest.empty())
        rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    return {Limit::both, rest};
}
struct DimensionName
{
    bool isHeight;
    Limit limit;
};

// "width", "minRelativeHeight" and the like, with kind "" or "Relative"; none for other names.
std::optional<DimensionName> dimensionNamed(const std::string& name, const std::string& kind)
{
    const auto parts = splitLimit(name);
    // With kind "Relative", "maxRelativeHeight" gives {height, maximum}. With kind "",
    // "relativeHeight" leaves "RelativeHeight", which matches neither name, so the plain dimension
    // class ignores it.
    if (parts.rest == kind + "Width" || parts.rest == kind + "Height")
        return DimensionName{parts.rest == kind + "Height", parts.limit};
    return std::nullopt;
}
} // namespace

void MarginAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    // Every apply checks its own names, so a name meant for another class falls through without
    // changes.
    if (section != nullptr && name.text == "margin")
        section->setMargin(parseBorder(values, name.line, name.text));
}

void PaddingAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    if (section != nullptr && name.text == "padding")
        section->setPadding(parseBorder(values, name.line, name.text));
}

void SizeAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    const auto parts = splitLimit(name.text);
    // "size" is capitalised to "Size", and "minSize" or "maxSize" keep "Size" after their prefix.
    if (section == nullptr || parts.rest != "Size")
        return;

    const auto [width, height] = parseIntPair(values, name.line, name.text);
    // Without a prefix, both width and height are set; otherwise the bool selects the maximum or
    // the minimum limit.
    if (parts.limit == Limit::both)
        section->setSize(width, height);
    else
        section->setSizeLimit(parts.limit == Limit::maximum, width, height);
}

void RelativeSizeAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    const auto parts = splitLimit(name.text);
    if (section == nullptr || parts.rest != "RelativeSize")
        return;

    const auto [width, height] = parseFloatPair(values, name.line, name.text);
    if (parts.limit == Limit::both)
        section->setRelativeSize(width, height);
    else
        section->setRelativeSizeLimit(parts.limit == Limit::maximum, width, height);
}

void DimensionAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    const auto dimension = dimensionNamed(name.text, "");
    if (section == nullptr || !dimension)
        return;

    // No value is applied when the parser returns nothing.
    if (const auto value = parseSingleInt(values, name.line, name.text))
    {
        if (dimension->limit == Limit::both)
            section->setDimension(dimension->isHeight, *value);
        else
            section->setDimensionLimit(dimension->isHeight, dimension->limit == Limit::maximum, *value);
    }
}

void RelativeDimensionAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    const auto dimension = dimensionNamed(name.text, "Relative");
    if (section == nullptr || !dimension)
        return;

    if (const auto value = parseSingleFloat(values, name.line, name.text))
    {
        if (dimension->limit == Limit::both)
            section->setRelativeDimension(dimension->isHeight, *value);
        else
            section->setRelativeDimensionLimit(dimension->isHeight, dimension->limit == Limit::maximum, *value);
    }
}

void JustificationAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    if (section == nullptr || name.text != "justification")
        return;

    if (const auto flags = lookUpOneName(values, name, justificationNames(), "juce::Justification"))
        section->setJustification(*flags);
}

void VisibilityAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    if (section == nullptr || name.text != "visibility")
        return;

    // The cast relies on the table values being Visibility enumerators; an unknown name passes 0.
    if (const auto value = lookUpOneName(values, name, visibilityNames(), "tavrin::Layout::Visibility"))
        section->setVisibility(static_cast<Visibility>(*value));
}

void ArrangeAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    if (section == nullptr || name.text != "arrange")
        return;

    auto* arranger = basicArrangerOf(*section, name);
    if (arranger == nullptr)
        return;

    // As in lookUpOneName, a wrong count is reported, and the first value is still used when there
    // is one.
    if (values.size() != 1)
        reportMarkupProblem("invalid element count for '" + name.text + "'", name.line, true);
    if (values.empty())
        return;

    const auto& value = values.front();
    if (value.text == "vertical" || value.text == "horizontal")
        arranger->setVertical(value.text == "vertical" ? 1 : 0);
    else
        reportMarkupProblem("invalid value '" + value.text + "' for '" + name.text + "'", value.line, true);
}

void ChildSpacerSizeAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    if (section == nullptr || name.text != "childSpacerSize")
        return;

    auto* arranger = basicArrangerOf(*section, name);
    if (arranger == nullptr)
        return;

    const auto [min, max] = parseRange(values, name.line, name.text);
    arranger->setChildSpacerSize(min, max);
    // The arranger's fields are checked after the new size is set, so spacers are turned on
    // between children only when the maximum is positive and no placement has been given yet.
    if (arranger->childSpacerMaxSize > 0 && arranger->childSpacerPlacement == 0)
        arranger->setChildSpacerPlacement(BasicArranger::inBetween);
}

void ChildSpacerPlacementAttribute::apply(Section* section, const Token& name, const std::vector<Token>& values)
{
    if (section == nullptr || name.text != "childSpacerPlacement")
        return;

    auto* arranger = basicArrangerOf(*section, name);
    if (arranger == nullptr)
        return;

    if (values.empty())
        reportMarkupProblem("invalid element count for '" + name.text + "'", name.line, true);

    // Starting from 0 replaces the earlier placement rather than adding to it. For example,
    // "before after" gives 2 | 4 = 6; unknown names are skipped, and an empty list sets 0.
    int placement = 0;
    for (const auto& value : values)
    {
        const auto found = placementNames().find(value.text);
        if (found != placementNames().end())
            placement |= found->second;
        else
            reportMarkupProblem("invalid value '" + value.text + "' for '" + name.text + "'", name.line, true);
    }
    arranger->setChildSpacerPlacement(placement);
}

} // namespace tavrin::Layout
