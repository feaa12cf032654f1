#pragma once

// Keeps a text editor and an edited text in step both ways: typing sets the value, and every change
// of the value is shown in the editor. Shows the value at once when created. Create it with new; it
// deletes itself when the editor or the value goes. Message thread.

#include "framework/binding/EditorValueSyncronizer.h"

namespace tavrin
{

class TextEditorValueSyncronizer final : public EditorValueSyncronizer<juce::String>
{
public:
    TextEditorValueSyncronizer(juce::TextEditor& textEditor, SaveAndCancelableValue<juce::String>& editedValue);

private:
    void textEditorTextChanged(juce::TextEditor& changed) override;
    void valueChanged(SaveAndCancelableValue<juce::String>& changed) override;
};

} // namespace tavrin
