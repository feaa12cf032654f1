/*
 * Lets the base label build its editor, then turns off the editor's context menu before handing it
 * back.
 */
#include "framework/ui/LabelWithoutTextEditorPopup.h"

namespace tavrin
{

juce::TextEditor* LabelWithoutTextEditorPopup::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setPopupMenuEnabled(false);
    return editor;
}

} // namespace tavrin
