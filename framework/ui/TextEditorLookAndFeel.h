#pragma once

// Text editors as the library's box, highlighted while the pointer is over them, with an optional
// fixed text drawn inside the top-left corner. Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"

namespace tavrin
{

class TextEditorLookAndFeel : public DrawHelperLookAndFeel
{
public:
    TextEditorLookAndFeel(const DrawHelpers::ConfigurationStack& stack, juce::String text)
        : DrawHelperLookAndFeel(stack),
          backgroundText(std::move(text))
    {
    }

    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    juce::String backgroundText;
};

} // namespace tavrin
