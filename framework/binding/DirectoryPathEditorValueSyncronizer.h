#pragma once

// Couples a text editor to an edited directory (a SaveAndCancelableValue of juce::File), with the
// shared lifetime of every editor synchroniser: create it with new; it deletes itself when the
// editor or the value goes. How the path is shown and chosen, with a dialog, is up to the widget
// library, which derives its path editor's synchroniser from this class. Message thread.

#include "framework/binding/EditorValueSyncronizer.h"

namespace tavrin
{

class DirectoryPathEditorValueSyncronizer : public EditorValueSyncronizer<juce::File>
{
protected:
    DirectoryPathEditorValueSyncronizer(juce::TextEditor& textEditor, SaveAndCancelableValue<juce::File>& editedPath)
        : EditorValueSyncronizer(textEditor, editedPath)
    {
    }
};

} // namespace tavrin
