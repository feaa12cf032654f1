#include "framework/ui/EditableComboBox.h"

#include "framework/ui/EditablePopupMenu.h"
#include "framework/ui/ScreenPresenceWatch.h"

#include <cmath>

namespace tavrin
{

namespace
{
// The popup's bounds, in its own scale (the box's on screen) where the box's screen bounds count in the
// desktop's: under the box, and where that passes the work area's bottom, cut off there or, with more
// room above the box, above it; so that its buttons at the bottom stay on the screen.
juce::Rectangle<int> popupBounds(juce::Rectangle<int> boxOnScreen, int width, int height, float scale)
{
    const auto underTheBox = (boxOnScreen.getBottomLeft().toFloat() / scale).roundToInt();
    const juce::Rectangle<int> wanted(underTheBox.x, underTheBox.y, width, juce::jmax(0, height));
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(boxOnScreen);
    if (display == nullptr)
        return wanted;

    const auto work = display->userArea.toFloat() / scale;
    const int below = static_cast<int>(std::floor(work.getBottom())) - wanted.getY();
    if (wanted.getHeight() <= below)
        return wanted;
    const int boxTop = static_cast<int>(std::floor(static_cast<float>(boxOnScreen.getY()) / scale));
    const int above = boxTop - static_cast<int>(std::ceil(work.getY()));
    if (below >= above)
        return wanted.withHeight(juce::jmax(0, below));
    const int shown = juce::jmin(wanted.getHeight(), above);
    return wanted.withY(boxTop - shown).withHeight(shown);
}
} // namespace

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
    menu.setBounds(popupBounds(getScreenBounds(), getWidth(), height, getApproximateScaleFactorForComponent(this)));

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
