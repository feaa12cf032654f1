/*
 * Walks a step path down a component tree. findAll matches the first step against the direct
 * children of start through matchChildren and matches, then recurses with the remaining steps from
 * each match, joining the results in child order. matches chooses its comparison by the step's
 * leading character. The key helpers build the strings that steps compare, so a key made by
 * typeKey, nameKey or componentKey can be used as a step.
 */
#include "framework/layout/ComponentSelector.h"

namespace tavrin::ComponentSelector
{
namespace
{
const juce::String anyChild("*");
const juce::String anyDescendant("**");
const juce::String negation("!");

juce::String withoutNegation(const juce::String& step)
{
    // Strips every leading '!', so '!!x' acts like '!x', not like 'x'.
    return step.trimCharactersAtStart(negation);
}

juce::StringArray stepsFrom(const juce::StringArray& steps, int first)
{
    juce::StringArray rest;
    for (int i = first; i < steps.size(); ++i)
        rest.add(steps[i]);
    return rest;
}

void addAllFound(juce::Array<juce::Component*>& result, const juce::StringArray& steps,
                 const juce::Array<juce::Component*>& starts)
{
    for (auto* start : starts)
        result.addArray(findAll(steps, start));
}
} // namespace

juce::Array<juce::Component*> findAll(const juce::StringArray& steps, juce::Component* start)
{
    if (steps.isEmpty())
        return {start};
    if (start == nullptr)
        return {};

    const auto& step = steps[0];
    const auto matched = matchChildren(step, start);
    juce::Array<juce::Component*> result;

    if (step != anyDescendant)
    {
        addAllFound(result, stepsFrom(steps, 1), matched);
        return result;
    }

    if (steps.size() == 1)
    {
        // A final '**' lists the direct children first, then the descendants of each child in
        // turn.
        result = matched;
        addAllFound(result, steps, matched);
        return result;
    }

    // "**" X R...: the children matching X end the deep search there; the others are searched deeper.
    const auto hits = matchChildren(steps[1], start);
    // Children that match X are not searched further, so a match nested inside another match is
    // not found.
    if (steps.size() == 2)
        result = hits;
    else
        addAllFound(result, stepsFrom(steps, 2), hits);

    for (auto* child : matched)
        if (!hits.contains(child))
            result.addArray(findAll(steps, child));
    return result;
}

bool matches(const juce::String& step, juce::Component* component)
{
    if (step.isEmpty() || component == nullptr)
        return false;
    if (step == anyChild || step == anyDescendant)
        return true;
    // A bare '!' strips to an empty step, which matches nothing, so '!' matches every component.
    if (isNegated(step))
        return !matches(withoutNegation(step), component);
    // A step starting with '[' or '{' is never compared with the ID, so IDs that begin with those
    // characters cannot be selected.
    if (step.startsWith("["))
        return step == typeKey(*component);
    if (step.startsWith("{"))
        return step == nameKey(*component);
    return step == component->getComponentID();
}

juce::Array<juce::Component*> matchChildren(const juce::String& step, juce::Component* parent)
{
    juce::Array<juce::Component*> result;
    if (parent == nullptr)
        return result;
    for (auto* child : parent->getChildren())
        if (matches(step, child))
            result.add(child);
    return result;
}

juce::String typeName(const std::type_info& type)
{
    // type_info::name is implementation-defined, so type steps only agree with keys made by the
    // same build.
    return type.name();
}

juce::String typeStep(const juce::String& name)
{
    return "[" + name + "]";
}

juce::String nameStep(const juce::String& name)
{
    return "{" + name + "}";
}

juce::String typeKey(const std::type_info& type)
{
    return typeStep(typeName(type));
}

juce::String typeKey(const juce::Component& component)
{
    return typeKey(typeid(component));
}

juce::String nameKey(const juce::Component& component)
{
    return nameStep(component.getName());
}

KeyKind keyKindOf(const juce::Component& component)
{
    if (component.getComponentID().isNotEmpty())
        return idKind;
    return component.getName().isNotEmpty() ? nameKind : typeKind;
}

juce::String componentKey(const juce::Component& component, KeyKind kind)
{
    // preferredKind is resolved for each component; idKind and any other value fall through to the
    // ID.
    switch (kind == preferredKind ? keyKindOf(component) : kind)
    {
    case typeKind:
        return typeKey(component);
    case nameKind:
        return nameKey(component);
    default:
        return component.getComponentID();
    }
}

KeyKind stepKind(const juce::String& step)
{
    // Example: '!{Gain}' gives nameKind.
    const auto stripped = withoutNegation(step);
    if (stripped.startsWith("["))
        return typeKind;
    return stripped.startsWith("{") ? nameKind : idKind;
}

bool isNegated(const juce::String& step)
{
    return step.startsWith(negation);
}

} // namespace tavrin::ComponentSelector
