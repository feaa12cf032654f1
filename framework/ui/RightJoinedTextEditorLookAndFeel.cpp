/*
 * Draws a text editor's background as the library's box, joined on its right and highlighted while
 * the pointer is over the enabled editor or its children.
 */
#include "framework/ui/RightJoinedTextEditorLookAndFeel.h"

namespace tavrin
{

void RightJoinedTextEditorLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    DrawHelpers::drawBox(configurationStack, g, editor.getLocalBounds().toFloat(), false,
                         editor.isMouseOver(true) && editor.isEnabled(), true, juce::Button::ConnectedOnRight);
}

} // namespace tavrin
