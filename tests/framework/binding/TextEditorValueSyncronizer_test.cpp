/*
 * Tests TextEditorValueSyncronizer, which keeps a juce::TextEditor and a
 * SaveAndCancelableValue<juce::String> in step. A change to the value shows in the editor at once.
 * Typing in the editor reaches the value only after messages are dispatched. The synchroniser is
 * created with new and not stored. The tests show that it disappears with the value and leaves the
 * value working once the editor is gone. A change counter on the value tracks how many changes
 * actually landed.
 */
#include "framework/binding/TextEditorValueSyncronizer.h"

#include "framework/binding/AbstractValue.h"
#include "tests/framework/binding/MessageThreadFixture.h"

#include <memory>

// A synchroniser that outlives its editor or its value would touch freed memory (AddressSanitizer)
// or leak (LeakSanitizer).

namespace
{
using tavrin::SaveAndCancelableValue;
using tavrin::SimpleValue;
using tavrin::TextEditorValueSyncronizer;

struct ChangeCounter final : SaveAndCancelableValue<juce::String>::Listener
{
    void valueChanged(SaveAndCancelableValue<juce::String>&) override { ++changes; }
    int changes = 0;
};

class TextEditorValueSyncronizerTest : public tavrin::test::MessageThreadFixture
{
protected:
    TextEditorValueSyncronizerTest()
    {
        value->addListener(&counter);
        // Nothing keeps this pointer; its lifetime is bound to the editor and the value.
        new TextEditorValueSyncronizer(*editor, *value);
    }

    ~TextEditorValueSyncronizerTest() override
    {
        // A test may already have reset the value.
        if (value != nullptr)
            value->removeListener(&counter);
    }

    ChangeCounter counter;
    std::unique_ptr<juce::TextEditor> editor = std::make_unique<juce::TextEditor>("PresetName");
    std::unique_ptr<SaveAndCancelableValue<juce::String>> value =
        std::make_unique<SaveAndCancelableValue<juce::String>>("Name", new SimpleValue<juce::String>("Just"));
};

TEST_F(TextEditorValueSyncronizerTest, EditorAndValueFollowEachOther)
{
    EXPECT_EQ(editor->getText(), "Just"); // shown at creation
    // Creating the synchroniser sent one change to the value's listeners.
    EXPECT_EQ(counter.changes, 1);        // every listener was told then

    editor->setText("Werckmeister", true);
    // The editor's change reaches the value only when messages are dispatched.
    ASSERT_TRUE(runUntil([&] { return value->getCurrent() == "Werckmeister"; }));

    value->set("Kirnberger");
    EXPECT_EQ(editor->getText(), "Kirnberger");

    // Setting the value queued a change from the editor; when dispatched, it matches the value, so
    // the count stays at 3 (creation, "Werckmeister", "Kirnberger").
    dispatchPending(); // the editor's echo finds the value unchanged
    EXPECT_EQ(value->getCurrent(), "Kirnberger");
    EXPECT_EQ(counter.changes, 3);
}

TEST_F(TextEditorValueSyncronizerTest, DeletedValueTakesTheSyncronizerWithIt)
{
    // Later editor changes must no longer reach the value.
    value.reset();

    editor->setText("typed", true);
    dispatchPending();
    EXPECT_EQ(editor->getText(), "typed");
}

TEST_F(TextEditorValueSyncronizerTest, DeletedEditorLeavesTheValueWorking)
{
    editor->setText("pending", true); // its change message is still queued
    editor.reset();
    dispatchPending();

    value->set("alone");
    EXPECT_EQ(value->getCurrent(), "alone");
    // Two changes, from creation and "alone": the queued "pending" was never applied.
    EXPECT_EQ(counter.changes, 2);
}
} // namespace
