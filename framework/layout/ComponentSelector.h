#pragma once

// Looks components up below a juce::Component by a path of steps; a step is matched against the
// children of the components the step before it reached:
//   "*"       any child;
//   "**"      any descendant: as a last step every descendant, before a step X the children matching
//             X and, at any depth, the matches below children that do not match X;
//   "[type]"  the component's run-time type exactly (typeStep builds it; a base class does not match);
//   "{name}"  the component's name;
//   anything else: the component ID. A leading "!" (one or more) negates a step; an empty step
//   matches nothing.
// No steps select the start component itself.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>

namespace tavrin::ComponentSelector
{

enum KeyKind
{
    typeKind = 0,
    nameKind = 1,
    idKind = 2,
    preferredKind = 3, // the ID if there is one, else the name if there is one, else the type
};

juce::Array<juce::Component*> findAll(const juce::StringArray& steps, juce::Component* start);
bool matches(const juce::String& step, juce::Component* component);
// The direct children of parent that match step, in child order.
juce::Array<juce::Component*> matchChildren(const juce::String& step, juce::Component* parent);

juce::String typeName(const std::type_info& type);
juce::String typeStep(const juce::String& typeName);
juce::String nameStep(const juce::String& name);

template <typename ComponentType>
juce::String typeStep()
{
    return typeStep(typeName(typeid(ComponentType)));
}

juce::String typeKey(const std::type_info& type);
juce::String typeKey(const juce::Component& component);
juce::String nameKey(const juce::Component& component);
juce::String componentKey(const juce::Component& component, KeyKind kind);
KeyKind keyKindOf(const juce::Component& component);
// The kind of key a step compares, leading "!" ignored.
KeyKind stepKind(const juce::String& step);
bool isNegated(const juce::String& step);

} // namespace tavrin::ComponentSelector
