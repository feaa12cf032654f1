#pragma once

// The knob: a ring with a value arc and a short thumb segment, inner and lower shadows, an outline
// that lights up under the pointer, the "unit" property as a caption under the knob and the value
// text box inside the ring. Sliders using it must also get getCustomMouseListener() as a mouse
// listener (double-click to type a value). Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"
#include "framework/ui/SliderMouseListeners.h"

namespace tavrin
{

class RotarySliderLookAndFeel : public DrawHelperLookAndFeel
{
public:
    // Takes 1.5 off the enabled corner size of the stack's top.
    explicit RotarySliderLookAndFeel(const DrawHelpers::ConfigurationStack& stack);

    juce::MouseListener* getCustomMouseListener() { return &customMouseListener; }

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

private:
    RotarySliderLookAndFeelCustomMouseListener customMouseListener;
};

} // namespace tavrin
