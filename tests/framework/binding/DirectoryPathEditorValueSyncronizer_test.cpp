/*
 * Checks that a DirectoryPathEditorValueSyncronizer goes away cleanly when either its text editor
 * or its edited path value is destroyed first. PathShown supplies the one override, which writes
 * the current path into the editor when the value changes. The fixture creates the synchroniser
 * with new and never deletes it, so the synchroniser has to free itself when one side is
 * destroyed. One test destroys the editor first and the other destroys the value first.
 */
#include "framework/binding/DirectoryPathEditorValueSyncronizer.h"

#include "framework/binding/AbstractValue.h"
#include "tests/framework/binding/MessageThreadFixture.h"

#include <memory>

// A synchroniser left behind by its editor or its value would touch freed memory (AddressSanitizer)
// or leak (LeakSanitizer).

namespace
{
using tavrin::DirectoryPathEditorValueSyncronizer;
using tavrin::SaveAndCancelableValue;
using tavrin::SimpleValue;

// The widget library's part, as small as it gets: the editor shows the path.
class PathShown final : public DirectoryPathEditorValueSyncronizer
{
public:
    PathShown(juce::TextEditor& textEditor, SaveAndCancelableValue<juce::File>& editedPath)
        : DirectoryPathEditorValueSyncronizer(textEditor, editedPath)
    {
    }

private:
    // The base's editor pointer is checked because it can be null.
    void valueChanged(SaveAndCancelableValue<juce::File>& changed) override
    {
        if (editor != nullptr)
            editor->setText(changed.getCurrent().getFullPathName(), false);
    }
};

class DirectoryPathEditorValueSyncronizerTest : public tavrin::test::MessageThreadFixture
{
protected:
    // The pointer is not kept: only the synchroniser's own teardown frees it, which LeakSanitizer
    // checks.
    DirectoryPathEditorValueSyncronizerTest() { new PathShown(*editor, *value); }

    std::unique_ptr<juce::TextEditor> editor = std::make_unique<juce::TextEditor>("PresetFolder");
    std::unique_ptr<SaveAndCancelableValue<juce::File>> value = std::make_unique<SaveAndCancelableValue<juce::File>>(
        "Folder", new SimpleValue<juce::File>(juce::File("/tmp/presets")));
};

TEST_F(DirectoryPathEditorValueSyncronizerTest, GoesWithTheEditor)
{
    // Setting the value reaches the editor through valueChanged.
    value->set(juce::File("/tmp/other"));
    EXPECT_EQ(editor->getText(), "/tmp/other");

    editor.reset();
    // With the editor gone, a value change must still succeed without touching the editor.
    value->set(juce::File("/tmp/third"));
    EXPECT_EQ(value->getCurrent(), juce::File("/tmp/third"));
}

TEST_F(DirectoryPathEditorValueSyncronizerTest, GoesWithTheValue)
{
    value.reset();
    // The text is set with a notification, and dispatchPending delivers any queued editor
    // messages, which must not reach the destroyed value.
    editor->setText("/tmp/typed", true);
    dispatchPending();
    EXPECT_EQ(editor->getText(), "/tmp/typed");
}
} // namespace
