#pragma once

// A component that fills itself with one colour: the colour stored under colourId, set by the
// constructor (the look-and-feel's colour for that identifier when the component has none). Message
// thread, like every component.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class ColoredBox : public juce::Component
{
public:
    static constexpr int colourId = 0x9000100;

    explicit ColoredBox(juce::Colour colour);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE(ColoredBox)
};

} // namespace tavrin
