/*
 * Builds and holds the layout attribute registry: a table of names, a factory map from each name
 * to the class that serves it, and a lazily filled map that owns one attribute object per name.
 * attributeRegistry fills that map once, on its first call, by creating a fresh object for every
 * name in attributeNames in table order. registerAttribute writes straight into the same map,
 * replacing and deleting any earlier entry.
 */
#include "framework/layout/AttributeRegistry.h"

#include "framework/layout/LayoutAttributes.h"

namespace tavrin::Layout
{

// This is the fill order of the registry; every name here needs an entry in the factories map
// below, or the fill throws.
const std::array<std::string, 25> attributeNames{
    "margin",
    "padding",
    "size",
    "minSize",
    "maxSize",
    "relativeSize",
    "minRelativeSize",
    "maxRelativeSize",
    "height",
    "minHeight",
    "maxHeight",
    "width",
    "minWidth",
    "maxWidth",
    "relativeHeight",
    "minRelativeHeight",
    "maxRelativeHeight",
    "relativeWidth",
    "minRelativeWidth",
    "maxRelativeWidth",
    "justification",
    "arrange",
    "childSpacerSize",
    "childSpacerPlacement",
    "visibility",
};

namespace
{
template <typename AttributeType>
Attribute* make()
{
    return new AttributeType();
}

Attribute* makeAttribute(const std::string& name)
{
    // Built once, on the first call. Names that share a class still get separate objects, because
    // the factory runs once per name: width and minWidth each get their own DimensionAttribute.
    static const std::map<std::string, Attribute* (*)()> factories{
        {"margin", make<MarginAttribute>},
        {"padding", make<PaddingAttribute>},
        {"size", make<SizeAttribute>},
        {"minSize", make<SizeAttribute>},
        {"maxSize", make<SizeAttribute>},
        {"relativeSize", make<RelativeSizeAttribute>},
        {"minRelativeSize", make<RelativeSizeAttribute>},
        {"maxRelativeSize", make<RelativeSizeAttribute>},
        {"height", make<DimensionAttribute>},
        {"minHeight", make<DimensionAttribute>},
        {"maxHeight", make<DimensionAttribute>},
        {"width", make<DimensionAttribute>},
        {"minWidth", make<DimensionAttribute>},
        {"maxWidth", make<DimensionAttribute>},
        {"relativeHeight", make<RelativeDimensionAttribute>},
        {"minRelativeHeight", make<RelativeDimensionAttribute>},
        {"maxRelativeHeight", make<RelativeDimensionAttribute>},
        {"relativeWidth", make<RelativeDimensionAttribute>},
        {"minRelativeWidth", make<RelativeDimensionAttribute>},
        {"maxRelativeWidth", make<RelativeDimensionAttribute>},
        {"justification", make<JustificationAttribute>},
        {"arrange", make<ArrangeAttribute>},
        {"childSpacerSize", make<ChildSpacerSizeAttribute>},
        {"childSpacerPlacement", make<ChildSpacerPlacementAttribute>},
        {"visibility", make<VisibilityAttribute>},
    };
    // at throws std::out_of_range for a name that has no factory.
    return factories.at(name)();
}

// Kept apart from attributeRegistry so that registerAttribute, which the fill itself calls, never
// re-enters the static that is being initialised there.
AttributeRegistry& registryStorage()
{
    static AttributeRegistry registry;
    return registry;
}
} // namespace

Attribute* registerAttribute(const std::string& name, Attribute* attribute)
{
    // operator[] adds an empty slot for a new name; reset then deletes any attribute stored there
    // before.
    registryStorage()[name].reset(attribute);
    return attribute;
}

AttributeRegistry& attributeRegistry()
{
    // A function-local static is initialised once, even when two threads ask at the same time.
    static const bool filled = []
    {
        // An attribute registered under one of these names before this first call is replaced and
        // deleted here, so overrides belong after it.
        for (const auto& name : attributeNames)
            registerAttribute(name, makeAttribute(name));
        return true;
    }();
    (void)filled;
    return registryStorage();
}

} // namespace tavrin::Layout
