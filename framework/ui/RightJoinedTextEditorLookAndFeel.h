#pragma once

// A text editor drawn as the library's box that always joins a neighbour on its right: square
// corners and no shadow there. Highlighted while the pointer is over an enabled editor; always the
// enabled style, no background text. Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"

namespace tavrin
{

class RightJoinedTextEditorLookAndFeel : public DrawHelperLookAndFeel
{
public:
    using DrawHelperLookAndFeel::DrawHelperLookAndFeel;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};

} // namespace tavrin
