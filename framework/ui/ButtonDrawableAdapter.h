#pragma once

// The image of a popup button: a drawable that asks the look-and-feel in effect to draw the button
// it belongs to, through EditableComboBox::LookAndFeelMethods when the look-and-feel has them and
// through the plain defaults otherwise. Message thread.

#include "framework/ui/EditableComboBox.h"

namespace tavrin
{

class ButtonDrawableAdapter : public juce::Drawable
{
public:
    using DrawOperation = void (EditableComboBox::LookAndFeelMethods::*)(juce::Graphics&, juce::Button&);

    ButtonDrawableAdapter(juce::Button& buttonToDraw, DrawOperation operation);

    // Makes an adapter the button's normal, disabled and disabled-on image, on a transparent
    // background.
    static void apply(juce::DrawableButton& button, DrawOperation operation);

    void paint(juce::Graphics& g) override;
    std::unique_ptr<juce::Drawable> createCopy() const override;
    juce::Path getOutlineAsPath() const override { return {}; }
    juce::Rectangle<float> getDrawableBounds() const override;

private:
    struct Fallback : EditableComboBox::LookAndFeelMethods
    {
    };

    juce::Button* button;
    Fallback fallbackMethods;
    DrawOperation drawOperation;
};

} // namespace tavrin
