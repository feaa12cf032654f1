/*
 * Creates and styles the editor's components by name. store keeps each component in a name-keyed
 * container, and find looks components up again. The create functions build a component, pass it
 * to add, return it with its own type and apply a style from ControlStyles. The two box classes
 * defined here instead paint themselves with DrawHelpers, using a stack member initialised from
 * defaultDrawConfiguration().
 */
#include "plugin/editor/ComponentFactory.h"

#include "framework/ui/LabelWithoutTextEditorPopup.h"
#include "framework/ui/Palette.h"
#include "framework/ui/ToggleButton.h"
#include "framework/ui/ToggleSwitchPainters.h"
#include "plugin/editor/ControlStyles.h"
#include "plugin/editor/DefaultDrawConfiguration.h"
#include "plugin/editor/LabelMouseListener.h"

namespace tavrin::melvora
{

ComponentFactory::RoundedBorder::RoundedBorder(bool isFilled, int connectedEdgeFlags)
    : stack(defaultDrawConfiguration()),
      filled(isFilled),
      connectedEdges(connectedEdgeFlags)
{
}

void ComponentFactory::RoundedBorder::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    // Both branches draw in the off, unhighlighted state. A filled border uses drawBox, and an
    // unfilled one builds the box path with createBoxPath and hands it to drawPathInBox.
    if (filled)
        DrawHelpers::drawBox(stack, g, area, false, false, true, connectedEdges);
    else
        DrawHelpers::drawPathInBox(stack, g, DrawHelpers::createBoxPath(stack, area, connectedEdges, true), false,
                                   false, true);
}

ComponentFactory::BackgroundBox::BackgroundBox(juce::Colour fill, int connectedEdgeFlags)
    : stack(defaultDrawConfiguration()),
      colour(fill),
      connectedEdges(connectedEdgeFlags)
{
    // Clicks fall through to whatever lies beneath while child components still receive theirs, so
    // the box can sit behind controls.
    setInterceptsMouseClicks(false, true);
}

void ComponentFactory::BackgroundBox::paint(juce::Graphics& g)
{
    auto& style = DrawHelpers::getConfiguration(stack).enabled;
    const bool left = (connectedEdges & juce::Button::ConnectedOnLeft) != 0;
    const bool right = (connectedEdges & juce::Button::ConnectedOnRight) != 0;
    const bool top = (connectedEdges & juce::Button::ConnectedOnTop) != 0;
    const bool bottom = (connectedEdges & juce::Button::ConnectedOnBottom) != 0;

    juce::Path path;
    // A corner stays square when either side meeting at it is connected, so with all four edges
    // connected, as createPlainBackground does, the box is a plain rectangle.
    path.addRoundedRectangle(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()),
                             style.cornerSize, style.cornerSize, !(left || top), !(right || top), !(left || bottom),
                             !(right || bottom));

    // The colour is also written into the stack's enabled style, so later reads of that
    // configuration see this fill.
    style.fillColour = colour;
    g.setColour(colour);
    g.fillPath(path);
}

ComponentFactory::~ComponentFactory()
{
    // Each stored component is destroyed here, in the container's own order, before the container
    // itself goes.
    for (auto& entry : components)
        entry.second.reset();
}

void ComponentFactory::store(const juce::String& name, std::unique_ptr<juce::Component> component)
{
    auto& slot = components[name];
    // Storing the pointer already held under this name must not give it a second owner. The
    // incoming unique_ptr gives up its pointer and the existing entry keeps it. A null component
    // under a new name also lands here and leaves an empty entry, for which find returns null.
    if (slot.get() == component.get())
    {
        (void)component.release();
        return;
    }
    // Any other component already stored under this name is destroyed by this replacement.
    slot = std::move(component);
}

juce::Component* ComponentFactory::find(const juce::String& name) const
{
    const auto found = components.find(name);
    // Uses find rather than operator[], so an unknown name returns null without adding an entry.
    return found != components.end() ? found->second.get() : nullptr;
}

ComponentFactory::RoundedBorder& ComponentFactory::createRoundedBorder(const juce::String& name, bool filled,
                                                                       int connectedEdgeFlags)
{
    return add(name, std::make_unique<RoundedBorder>(filled, connectedEdgeFlags));
}

ComponentFactory::BackgroundBox& ComponentFactory::createRoundedBackground(const juce::String& name,
                                                                           juce::Colour colour, int connectedEdgeFlags)
{
    return add(name, std::make_unique<BackgroundBox>(colour, connectedEdgeFlags));
}

ComponentFactory::BackgroundBox& ComponentFactory::createPlainBackground(const juce::String& name, juce::Colour colour)
{
    return createRoundedBackground(name, colour,
                                   juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                                       juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
}

juce::Button& ComponentFactory::createToggleSwitch(const juce::String& name, const juce::String& onText,
                                                   const juce::String& offText)
{
    auto& toggle = add(name, std::make_unique<Components::ToggleButton>(paintToggleSwitch, onText, offText));
    // The colour and two properties are set on the button after creation; the radius 4.0 and the
    // shadow width 5.0 are stored as doubles under tvr keys.
    toggle.setColour(0x200100, juce::Colour(0xffa5d2ff));
    toggle.getProperties().set(tvr::roundedOutlineCornerRadiusInPx, 4.0);
    toggle.getProperties().set(tvr::ShadowWidthInPxId, 5.0);
    return toggle;
}

juce::Slider& ComponentFactory::createRotarySlider(const juce::String& name, const juce::String& unit, double minimum,
                                                   double maximum, double defaultValue)
{
    auto& slider = add(name, std::make_unique<juce::Slider>(name));
    RotarySliderStyle::apply(slider, {unit, minimum, maximum, 1.0, defaultValue, true});
    return slider;
}

juce::Slider& ComponentFactory::createRotarySlider(const juce::String& name, const AudioParameterFloat& parameter)
{
    // The range is the parameter's plain values at the normalised ends 0 and 1, and the default is
    // its plain default. Example: a parameter spanning 20 to 20000 with default 1000 gives a
    // slider from 20 to 20000 that starts at 1000, with the label as its unit.
    return createRotarySlider(name, parameter.getLabel(), parameter.toPlain(0.0f), parameter.toPlain(1.0f),
                              parameter.getDefaultPlainValue());
}

juce::ComboBox& ComponentFactory::createComboBox(const juce::String& name, int connectedEdgeFlags,
                                                 juce::BorderSize<int> textInsets, float fontHeight,
                                                 juce::Colour colour)
{
    auto& comboBox = add(name, std::make_unique<juce::ComboBox>(name));
    ComboBoxStyle::apply(comboBox, connectedEdgeFlags, textInsets, fontHeight, colour);
    return comboBox;
}

juce::TextButton& ComponentFactory::createTextButton(const juce::String& name, const juce::String& text)
{
    auto& button = add(name, std::make_unique<juce::TextButton>(name));
    button.setButtonText(text);
    TextButtonStyle::apply(button);
    return button;
}

juce::Label& ComponentFactory::createLabel(const juce::String& name, const juce::String& text,
                                           juce::Justification justification, float fontHeight, juce::Colour colour,
                                           bool editable, const juce::var& resetValue)
{
    auto& label = add(name, std::make_unique<LabelWithoutTextEditorPopup>(name, text));
    LabelStyle::apply(label, justification, fontHeight, colour, editable);

    // Editable labels get a LabelMouseListener with resetValue. Other labels let clicks through to
    // what lies behind them, while their children still receive theirs.
    if (editable)
        LabelMouseListener::attach(label, true, resetValue);
    else
        label.setInterceptsMouseClicks(false, true);

    return label;
}

} // namespace tavrin::melvora
