#pragma once

// Double-click behaviour of the library's sliders. On a knob both are attached: a plain double-click
// opens the value text box for typing; Shift + double-click restores the number in the slider's
// "defaultValue" property (nothing when that is void). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tavrin
{

class RotarySliderLookAndFeelCustomMouseListener : public juce::MouseListener
{
public:
    void mouseDoubleClick(const juce::MouseEvent& event) override;
};

class ResetSliderMouseListener : public juce::MouseListener
{
public:
    void mouseDoubleClick(const juce::MouseEvent& event) override;
};

// Gives the slider a reset listener that it owns (deleted after the slider) and stores the default
// value, or a void one, as its "defaultValue" property.
void attachResetSliderMouseListener(juce::Slider& slider, std::optional<double> defaultValue);

} // namespace tavrin
