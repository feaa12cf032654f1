/*
 * Draws the library's box behind a text editor, lit while the pointer is over it or a child, then
 * the optional fixed text in the editor's text colour, moved 4 right and 5 down.
 */
#include "framework/ui/TextEditorLookAndFeel.h"

namespace tavrin
{

void TextEditorLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    DrawHelpers::drawBox(configurationStack, g, editor.getLocalBounds().toFloat(), false, editor.isMouseOver(true),
                         true, 0);

    if (backgroundText.isEmpty())
        return;

    g.setColour(editor.findColour(juce::TextEditor::textColourId));
    g.setOrigin(4, 5);
    g.drawText(backgroundText, 0, 0, width, height, juce::Justification::topLeft, false);
}

} // namespace tavrin
