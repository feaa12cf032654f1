#pragma once

// A combo box with an EditablePopupMenu as its drop-down: a scrolling list of the entries above a row
// of two buttons, one to type in a new entry, one to remove entries (except protected ones). The
// listeners are told before the list opens and after each entry is added or removed.
//
// The list opens under the box, cut off at the bottom of the work area, or above the box where there
// is more room there: its buttons stay on the screen. The popup is opened by a posted message, so that
// the click that asked for it is over first; the message refers to the box weakly and does nothing
// once the box is gone, or where the box's window is then off the screen. A box deleted while its
// popup is open deletes the popup. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin
{

class EditablePopupMenu;

class EditableComboBox : public juce::ComboBox
{
public:
    // Colours looked up on the box; the library registers no values for them.
    enum ColourIds
    {
        deleteHighlightColourId = 0x0FEDCBA0, // an entry under the pointer that a click would remove
        addButtonColourId = 0x0FEDCBA1,       // "+" while a name is typed
        deleteButtonColourId = 0x0FEDCBA2     // "-" buttons while removing
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void popupAboutToShow(EditableComboBox&) {}
        virtual void itemAdded(EditableComboBox& box, const juce::String& name) = 0;
        virtual void itemDeleted(EditableComboBox& box, int position) = 0;
    };

    // What a look-and-feel implements to draw the popup's buttons; the defaults fill the button with
    // one colour.
    struct LookAndFeelMethods
    {
        virtual void drawAddButton(juce::Graphics& g, juce::Button& button);
        virtual void drawDeleteButton(juce::Graphics& g, juce::Button& button);
        virtual void drawItemDeleteButton(juce::Graphics& g, juce::Button& button);

    protected:
        ~LookAndFeelMethods() = default;
    };

    EditableComboBox();
    ~EditableComboBox() override;

    // Posts the request to open the popup, unless one is open.
    void showPopup() override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void setProtectedItems(const juce::Array<int>& positions) { protectedItems = positions; }
    const juce::Array<int>& getProtectedItems() const { return protectedItems; }

    // From the box's top edge to the popup's bottom edge; negative sizes the popup to its rows.
    void setPopupHeight(int height) { popupHeight = height; }
    int getPopupHeight() const { return popupHeight; }

    EditablePopupMenu* getPopup() const { return popup.get(); }

private:
    class ShowPopupMessage;

    void openPopup();
    void popupDismissed(int result);

    int popupHeight = 100;
    juce::Array<int> protectedItems;
    juce::Array<Listener*> listeners;
    std::unique_ptr<EditablePopupMenu> popup;

    JUCE_DECLARE_NON_COPYABLE(EditableComboBox)
};

} // namespace tavrin
