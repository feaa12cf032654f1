#pragma once

// A message box on a Panel: the kind's icon, a heading, an optional message and a row of buttons,
// each closing the dialog with its own code (Escape gives 0). Either kept by its creator and run
// with runModal, or shown with showMessage as a notice that deletes itself. The icon and the text are
// painted by the tvrLookAndFeel in effect (one given after the dialog is made will do); under any other
// look only the panel's background shows. Message thread only, except showMessage.

#include "framework/ui/Panel.h"

namespace tavrin
{

class Dialog : public Panel, public juce::Button::Listener
{
public:
    // kind: 0 information, 1 warning, 2 error; any other kind shows no icon. owner may be null: the
    // dialog then opens as a window of its own, as wide as its text wants but no wider than the editor
    // it is centred over, and as tall as its text then needs, within the work area.
    Dialog(const juce::String& title, const juce::String& message, int kind, juce::Component* owner);
    ~Dialog() override;

    // Appends a button that closes the dialog with code; laid out at the next resized().
    juce::TextButton* addButton(const juce::String& text, int code);

    // A self-deleting notice with an "OK" button (code 1) for kinds 0 and 2, none for other kinds.
    // Returns at once; the pointer is valid until the notice is dismissed.
    static Dialog* showMessage(const juce::String& title, const juce::String& message, int kind,
                               juce::Component* owner);

    int getKind() const { return kind; }
    const juce::AttributedString& getTitleText() const { return titleText; }
    const juce::AttributedString& getMessageText() const { return messageText; }
    const juce::OwnedArray<juce::TextButton>& getButtons() const { return buttons; }
    virtual const juce::TextLayout* getMessageLayout() const { return &messageLayout; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void buttonClicked(juce::Button* button) override;

protected:
    // As wide as its text wants, but no wider than the most it may take, and as tall as all of its
    // text needs within that.
    juce::Point<int> sizeOnScreen(juce::Point<int> size, juce::Point<int> most) const override;

private:
    // The message in lines that fit the width, a word too wide (a path) broken too.
    juce::TextLayout layOutMessage(int innerWidth) const;
    int heightToShowAll(int width) const;

    juce::AttributedString titleText;
    juce::AttributedString messageText;
    juce::TextLayout messageLayout;
    juce::OwnedArray<juce::TextButton> buttons;
    int kind;

    JUCE_DECLARE_NON_COPYABLE(Dialog)
};

} // namespace tavrin
