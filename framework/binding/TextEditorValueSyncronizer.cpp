#include "framework/binding/TextEditorValueSyncronizer.h"

namespace tavrin
{

TextEditorValueSyncronizer::TextEditorValueSyncronizer(juce::TextEditor& textEditor,
                                                       SaveAndCancelableValue<juce::String>& editedValue)
    : EditorValueSyncronizer(textEditor, editedValue)
{
    editedValue.notifyListeners();
}

void TextEditorValueSyncronizer::textEditorTextChanged(juce::TextEditor& changed)
{
    if (&changed == editor && value != nullptr)
        value->set(changed.getText());
}

void TextEditorValueSyncronizer::valueChanged(SaveAndCancelableValue<juce::String>& changed)
{
    // The editor's own change message comes back later and finds the value unchanged.
    if (editor != nullptr)
        editor->setText(changed.getCurrent(), true);
}

} // namespace tavrin
