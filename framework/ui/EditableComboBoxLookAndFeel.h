#pragma once

// The editable combo box's look: the combo-box look plus a thin thumb-only vertical scrollbar in the
// popup, a flat text field, and the add (+), delete (-) and per-row delete (-) buttons, which take the
// owner's add or delete colour while active. Message thread.

#include "framework/ui/ComboBoxLookAndFeel.h"
#include "framework/ui/EditableComboBox.h"

namespace tavrin
{

class EditableComboBoxLookAndFeel : public ComboBoxLookAndFeel, public EditableComboBox::LookAndFeelMethods
{
public:
    // The owner's colours for an active add button and an active delete button.
    static constexpr int addButtonColourId = EditableComboBox::addButtonColourId;
    static constexpr int deleteButtonColourId = EditableComboBox::deleteButtonColourId;

    using ComboBoxLookAndFeel::ComboBoxLookAndFeel;

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // Active while toggled on.
    void drawAddButton(juce::Graphics& g, juce::Button& button) override { drawItemButton(g, button, addButton); }
    void drawDeleteButton(juce::Graphics& g, juce::Button& button) override { drawItemButton(g, button, deleteButton); }
    // Active while the pointer is over the button's row.
    void drawItemDeleteButton(juce::Graphics& g, juce::Button& button) override
    {
        drawItemButton(g, button, itemDeleteButton);
    }

private:
    enum ButtonKind
    {
        addButton,
        deleteButton,
        itemDeleteButton
    };

    void drawItemButton(juce::Graphics& g, juce::Button& button, ButtonKind kind);
};

} // namespace tavrin
