#include "framework/ui/EditableComboBox.h"

#include "framework/ui/EditablePopupMenu.h"
#include "framework/ui/ScreenPresenceWatch.h"

namespace tavrin
{

// Holds its box weakly: a box deleted before the message is delivered is simply not opened.
class EditableComboBox::ShowPopupMessage : public juce::CallbackMessage
{
public:
    explicit ShowPopupMessage(EditableComboBox& target) : box(&target) {}

    void messageCallback() override
    {
        if (auto* target = box.getComponent())
            target->openPopup();
    }

private:
    juce::Component::SafePointer<EditableComboBox> box;
};

void EditableComboBox::LookAndFeelMethods::drawAddButton(juce::Graphics& g, juce::Button& button)
{
    g.fillAll(button.getToggleState() ? juce::Colour(0xff0000ff) : juce::Colour(0xff808080));
}

void EditableComboBox::LookAndFeelMethods::drawDeleteButton(juce::Graphics& g, juce::Button& button)
{
    g.fillAll(button.getToggleState() ? juce::Colour(0xffff0000) : juce::Colour(0xff808080));
}

void EditableComboBox::LookAndFeelMethods::drawItemDeleteButton(juce::Graphics& g, juce::Button&)
{
    g.fillAll(juce::Colour(0xffff0000));
}

EditableComboBox::EditableComboBox() : juce::ComboBox(juce::String())
{
}

EditableComboBox::~EditableComboBox()
{
    popup.reset();
}

void EditableComboBox::showPopup()
{
    if (popup == nullptr)
        (new ShowPopupMessage(*this))->post();
}

void EditableComboBox::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void EditableComboBox::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

void EditableComboBox::openPopup()
{
    // Two requests queued before the first was delivered open one popup.
    if (popup != nullptr)
        return;
    // A click handled after the host hid the box's window: the list would show alone.
    if (ScreenPresenceWatch::isOffScreen(*this))
    {
        hidePopup();
        return;
    }

    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked(i)->popupAboutToShow(*this);

    popup = std::make_unique<EditablePopupMenu>(*this, &listeners);
    auto& menu = *popup;
    auto& lookAndFeel = getLookAndFeel();
    menu.setWantsKeyboardFocus(false);
    menu.setMouseClickGrabsKeyboardFocus(false);
    menu.setAlwaysOnTop(true);
    menu.setLookAndFeel(&lookAndFeel);
    menu.setOpaque(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId).isOpaque());

    const int height = popupHeight >= 0 ? popupHeight - getHeight() : getNumItems() * menu.getRowHeight() + 21 + 5;
    // The popup's window counts its bounds in the box's scale on screen.
    const auto underTheBox =
        (getScreenBounds().getBottomLeft().toFloat() / getApproximateScaleFactorForComponent(this)).roundToInt();
    menu.setBounds(underTheBox.x, underTheBox.y, getWidth(), juce::jmax(0, height));

    menu.addToDesktop(lookAndFeel.getMenuWindowFlags() | juce::ComponentPeer::windowIsTemporary);
    menu.setVisible(true);
    menu.enterModalState(false,
                         juce::ModalCallbackFunction::create(
                             [box = SafePointer<EditableComboBox>(this)](int result)
                             {
                                 if (box != nullptr)
                                     box->popupDismissed(result);
                             }),
                         false);
    menu.toFront(false);
    menu.toFront(true);
}

void EditableComboBox::popupDismissed(int result)
{
    popup.reset();
    hidePopup();
    if (result >= 0)
        setSelectedId(getItemId(result), juce::sendNotificationAsync);
}

} // namespace tavrin
