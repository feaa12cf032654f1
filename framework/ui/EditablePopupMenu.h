#pragma once

// The drop-down of an EditableComboBox: the box's items as rows in a viewport and an action row
// with an add and a delete button. Modes: idle, adding (a name field below the rows) and deleting
// (each unprotected row shows a delete button). Ends its modal state with the chosen item's index,
// or -1 when closed without a choice. Its window takes the box's scale on screen, as the box was when
// the popup was made. No window manager carries it (JUCE makes it override-redirect): it closes
// without a choice when the focus leaves it, for this process's windows or another application's,
// and when the box's window leaves the screen. Created, shown and deleted by its box only. Message
// thread.

#include "framework/layout/Section.h"
#include "framework/ui/EditableComboBox.h"
#include "framework/ui/ScreenPresenceWatch.h"

#include <memory>

namespace tavrin
{

class EditablePopupMenu : public juce::Component,
                          public juce::Button::Listener,
                          public juce::TextEditor::Listener,
                          public juce::FocusChangeListener
{
public:
    enum Mode
    {
        idle = 0,
        adding = 1,
        deleting = 2
    };

    // Ends the popup on a later turn of the message loop, so that a click on the box that closed it
    // does not open it again.
    static constexpr int closeLaterCommand = 0x0F7A8C6B;

    class ItemComponent;

    EditablePopupMenu(EditableComboBox& box, juce::Array<EditableComboBox::Listener*>* boxListeners);
    ~EditablePopupMenu() override;

    int getMode() const { return mode; }
    int getRowHeight() const;
    juce::DrawableButton& getAddButton() { return addButton; }
    juce::DrawableButton& getDeleteButton() { return deleteButton; }
    juce::TextEditor& getNameEditor() { return nameEditor; }
    juce::Viewport& getViewport() { return viewport; }
    ItemComponent* getRow(int index);

    void paint(juce::Graphics& g) override;
    void resized() override;
    float getDesktopScaleFactor() const override;
    bool keyPressed(const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    void handleCommandMessage(int commandId) override;

    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void globalFocusChanged(juce::Component* focused) override;

private:
    friend class ItemComponent;

    void buildRows();
    void startAdding();
    void finishAdding(bool commit);
    void startDeleting();
    void leaveDeleting();
    void deleteItemAt(int index);
    void itemChosen(int index);
    void showRowDeleteButtons(bool show);
    template <typename Call>
    void tellListeners(Call&& call);

    EditableComboBox* comboBox;
    juce::Array<EditableComboBox::Listener*>* listeners;
    juce::Component contentWrapper;
    Layout::Section root{"root"};
    juce::Viewport viewport;
    juce::Component itemHolder;
    Layout::Section itemsRoot{"itemsRoot"};
    juce::DrawableButton addButton{"add", juce::DrawableButton::ImageStretched};
    juce::DrawableButton deleteButton{"delete", juce::DrawableButton::ImageStretched};
    juce::TextEditor nameEditor;
    int mode = idle;
    int buttonHeight = 21;
    float scale;
    ScreenPresenceWatch boxOnScreen;
    // JUCE sees the focus leave only from a window of its own: where the host's window held it while
    // the list opened, or where JUCE misses a FocusOut (about once in sixteen trips under a loaded
    // openbox), the X server's answer decides.
    struct FocusWatch : juce::Timer
    {
        explicit FocusWatch(EditablePopupMenu& popup);
        void timerCallback() override;
        EditablePopupMenu& list;
        const unsigned long focusAtOpen;
    } focusWatch{*this};

    JUCE_DECLARE_NON_COPYABLE(EditablePopupMenu)
};

// One row: the item's label and, in delete mode, its delete button.
class EditablePopupMenu::ItemComponent : public juce::Component, public juce::Button::Listener
{
public:
    class ItemLabel : public juce::Component
    {
    public:
        ItemLabel(EditablePopupMenu& owner, int itemIndex, bool canBeDeleted);
        void paint(juce::Graphics& g) override;
        void mouseUp(const juce::MouseEvent& e) override;

    private:
        EditablePopupMenu& popup;
        int index;
        bool deletable;
    };

    ItemComponent(EditablePopupMenu& owner, int itemIndex, bool canBeDeleted);
    ~ItemComponent() override;

    bool isDeletable() const { return deletable; }
    juce::DrawableButton& getDeleteButton() { return itemDeleteButton; }
    ItemLabel& getLabel() { return label; }
    void showDeleteButton(bool show);

    void resized() override;
    void buttonClicked(juce::Button*) override;

private:
    EditablePopupMenu& popup;
    int index;
    bool deletable;
    ItemLabel label;
    juce::DrawableButton itemDeleteButton{"delete", juce::DrawableButton::ImageRaw};
    juce::Component content;
    Layout::Section root{"root"};
};

} // namespace tavrin
