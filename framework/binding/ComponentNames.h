#pragma once

// The name a provider takes from its widget: one of the component's name and component ID,
// the other when the first is empty.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace tavrin::DataBinding
{

inline std::string nameOrComponentId(const juce::Component& component)
{
    const auto name = component.getName();
    return (name.isNotEmpty() ? name : component.getComponentID()).toStdString();
}

inline std::string componentIdOrName(const juce::Component& component)
{
    const auto id = component.getComponentID();
    return (id.isNotEmpty() ? id : component.getName()).toStdString();
}

} // namespace tavrin::DataBinding
