/*
 * Draws a button's image by calling one chosen member of EditableComboBox::LookAndFeelMethods on
 * the button's current look-and-feel, or on an empty default set of those methods when the
 * look-and-feel lacks them.
 */
#include "framework/ui/ButtonDrawableAdapter.h"

namespace tavrin
{

ButtonDrawableAdapter::ButtonDrawableAdapter(juce::Button& buttonToDraw, DrawOperation operation)
    : button(&buttonToDraw),
      drawOperation(operation)
{
}

void ButtonDrawableAdapter::apply(juce::DrawableButton& target, DrawOperation operation)
{
    const ButtonDrawableAdapter image(target, operation);
    // One adapter fills the normal, disabled and disabled-on slots, and the transparent background
    // colours leave the look-and-feel's drawing as the only fill.
    target.setImages(&image, nullptr, nullptr, &image, nullptr, nullptr, nullptr, &image);
    target.setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    target.setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

void ButtonDrawableAdapter::paint(juce::Graphics& g)
{
    // Looked up on every paint, so a look-and-feel changed later is used without applying again.
    EditableComboBox::LookAndFeelMethods* methods = &fallbackMethods;
    if (auto* own = dynamic_cast<EditableComboBox::LookAndFeelMethods*>(&getLookAndFeel()))
        methods = own;
    (methods->*drawOperation)(g, *button);
}

std::unique_ptr<juce::Drawable> ButtonDrawableAdapter::createCopy() const
{
    return std::make_unique<ButtonDrawableAdapter>(*button, drawOperation);
}

juce::Rectangle<float> ButtonDrawableAdapter::getDrawableBounds() const
{
    // A button with no area still reports 1×1: a 0×20 button gives {0, 0, 1, 1}.
    if (button->getWidth() > 0 && button->getHeight() > 0)
        return {0.0f, 0.0f, static_cast<float>(button->getWidth()), static_cast<float>(button->getHeight())};
    return {0.0f, 0.0f, 1.0f, 1.0f};
}

} // namespace tavrin
