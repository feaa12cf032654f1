#pragma once

// The button kinds that the plug-in draws itself: the stacked arrow buttons beside a value, the row
// of joined view selector buttons and the pitch matrix's microtuning view button. Both draw the whole button in its
// background and no text. Their looks are shared (SharedLookAndFeel.h). Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"

namespace tavrin::melvora
{

struct UpDownButtonsStyle
{
    // A rounded box in the button's colour (buttonOnColourId under the pointer) with a triangle
    // that points away from the edge where the two buttons meet.
    class CustomLookAndFeel : public DrawHelperLookAndFeel
    {
    public:
        // Takes 1.5 off the stack's corner size.
        explicit CustomLookAndFeel(const DrawHelpers::ConfigurationStack& stack);

        void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                  bool isHighlighted, bool isDown) override;
        void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override {}
    };

    static void apply(juce::Button& up, juce::Button& down);
};

struct ViewSelectorStyle
{
    // A box with an icon of the view's shape: a strip (simple, the first), a full panel (normal, in
    // between) or a panel with a side column (advanced, the last), told apart by the button's
    // connected edges.
    class ViewSelectorLookAndFeel : public DrawHelperLookAndFeel
    {
    public:
        using DrawHelperLookAndFeel::DrawHelperLookAndFeel;

        void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                  bool isHighlighted, bool isDown) override;
        void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override {}

        // The icon's rectangles before rounding to whole pixels, for a button of that size and edges.
        static juce::Array<juce::Rectangle<float>> iconRectangles(float width, float height, int connectedEdgeFlags);
    };

    // The buttons from left to right, each joined to its neighbours.
    static void apply(const juce::Array<juce::Button*>& row);
};

struct MicrotuningButtonStyle
{
    // A box with the microtuning icon, brighter and joined to the column below it while on.
    class MicrotuningButtonLookAndFeel : public DrawHelperLookAndFeel
    {
    public:
        // Takes 1.5 off the stack's corner size.
        explicit MicrotuningButtonLookAndFeel(const DrawHelpers::ConfigurationStack& stack);

        void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                  bool isHighlighted, bool isDown) override;
        void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override {}

    private:
        juce::Image icon;
    };

    // Clicking toggles the button.
    static void apply(juce::Button& button);
};

} // namespace tavrin::melvora
