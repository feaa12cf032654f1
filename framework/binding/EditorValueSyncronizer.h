#pragma once

// What every synchroniser between a text editor and an edited value (SaveAndCancelableValue) shares:
// it listens to both and deletes itself when either goes, so it needs no owner (create it with new).
// The concrete synchroniser decides how text and value meet. Message thread.
//
// A component tells its listeners of its deletion only after its own class (here the text editor)
// is destroyed, so from then on the synchroniser touches nothing but the juce::Component part.

#include "framework/binding/SaveAndCancelableValue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

template <typename T>
class EditorValueSyncronizer : public juce::TextEditor::Listener,
                               public SaveAndCancelableValue<T>::Listener,
                               public juce::ComponentListener
{
public:
    ~EditorValueSyncronizer() override;

protected:
    EditorValueSyncronizer(juce::TextEditor& textEditor, SaveAndCancelableValue<T>& editedValue);

    juce::TextEditor* editor;
    SaveAndCancelableValue<T>* value;

private:
    void componentBeingDeleted(juce::Component& component) override;
    void valueBeingDeleted(SaveAndCancelableValue<T>& deleted) override;

    JUCE_DECLARE_NON_COPYABLE(EditorValueSyncronizer)
};

template <typename T>
EditorValueSyncronizer<T>::EditorValueSyncronizer(juce::TextEditor& textEditor, SaveAndCancelableValue<T>& editedValue)
    : editor(&textEditor),
      value(&editedValue)
{
    editor->addListener(this);
    editor->addComponentListener(this);
    value->addListener(this);
}

template <typename T>
EditorValueSyncronizer<T>::~EditorValueSyncronizer()
{
    if (editor != nullptr)
    {
        editor->removeListener(this);
        editor->removeComponentListener(this);
    }

    if (value != nullptr)
        value->removeListener(this);
}

template <typename T>
void EditorValueSyncronizer<T>::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    editor = nullptr;
    delete this;
}

template <typename T>
void EditorValueSyncronizer<T>::valueBeingDeleted(SaveAndCancelableValue<T>&)
{
    delete this;
}

} // namespace tavrin
