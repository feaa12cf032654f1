#pragma once

// Owner and maker of an editor's named controls. Each component is kept under a name (case
// matters; the name is not given to the component unless a maker says so) and handed out by name,
// typed where the caller needs it. Makers build a control with the plug-in's style already applied.
// Storing under a name in use deletes the component stored there before: keep no pointer to it.
// Layout sections only refer to the components, so the factory must outlive the section tree; it
// deletes its components in ascending order of name. Message thread.

#include "framework/binding/AudioParameterFloat.h"
#include "framework/ui/DrawHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace tavrin::melvora
{

class ComponentFactory
{
public:
    // A box outline, or a whole box (fill, shadows and outline), over the component's bounds.
    class RoundedBorder : public juce::Component
    {
    public:
        RoundedBorder(bool isFilled, int connectedEdgeFlags);
        void paint(juce::Graphics& g) override;

    private:
        DrawHelpers::ConfigurationStack stack;
        bool filled;
        int connectedEdges;
    };

    // A rounded area of one colour behind a group of controls; clicks go through to its children.
    class BackgroundBox : public juce::Component
    {
    public:
        BackgroundBox(juce::Colour fill, int connectedEdgeFlags);
        void paint(juce::Graphics& g) override;

    private:
        DrawHelpers::ConfigurationStack stack;
        juce::Colour colour;
        int connectedEdges;
    };

    ComponentFactory() = default;
    ~ComponentFactory();

    // Takes ownership and returns the component.
    template <typename ComponentType>
    ComponentType& add(const juce::String& name, std::unique_ptr<ComponentType> component)
    {
        auto& stored = *component;
        store(name, std::move(component));
        return stored;
    }

    juce::Component* find(const juce::String& name) const;

    // Null when the name is unknown or the component is of another type.
    template <typename ComponentType>
    ComponentType* find(const juce::String& name) const
    {
        return dynamic_cast<ComponentType*>(find(name));
    }

    RoundedBorder& createRoundedBorder(const juce::String& name, bool filled, int connectedEdgeFlags);
    BackgroundBox& createRoundedBackground(const juce::String& name, juce::Colour colour, int connectedEdgeFlags);
    // Square corners: every edge counts as connected.
    BackgroundBox& createPlainBackground(const juce::String& name, juce::Colour colour);
    juce::Button& createToggleSwitch(const juce::String& name, const juce::String& onText, const juce::String& offText);
    juce::Slider& createRotarySlider(const juce::String& name, const juce::String& unit, double minimum, double maximum,
                                     double defaultValue);
    // With the parameter's unit, range and default, so that the knob and the host agree.
    juce::Slider& createRotarySlider(const juce::String& name, const AudioParameterFloat& parameter);
    juce::ComboBox& createComboBox(const juce::String& name, int connectedEdgeFlags, juce::BorderSize<int> textInsets,
                                   float fontHeight, juce::Colour colour);
    juce::TextButton& createTextButton(const juce::String& name, const juce::String& text);
    // An editable label opens its editor on a double-click and takes the reset value (unless void)
    // on Shift + double-click; any other label lets clicks through to its children.
    juce::Label& createLabel(const juce::String& name, const juce::String& text, juce::Justification justification,
                             float fontHeight, juce::Colour colour, bool editable = false,
                             const juce::var& resetValue = {});

private:
    void store(const juce::String& name, std::unique_ptr<juce::Component> component);

    std::map<juce::String, std::unique_ptr<juce::Component>> components;

    JUCE_DECLARE_NON_COPYABLE(ComponentFactory)
};

} // namespace tavrin::melvora
