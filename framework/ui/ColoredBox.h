#pragma once

// A box filled with one colour: its own colour for colourId, else its look-and-feel's. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class ColoredBox : public juce::Component
{
public:
    static constexpr int colourId = 0x9000100;

    explicit ColoredBox(juce::Colour colour) { setColour(colourId, colour); }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(colourId)); }
};

} // namespace tavrin
