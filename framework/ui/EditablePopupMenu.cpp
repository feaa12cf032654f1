/*
 * Builds and runs the combo box's drop-down: one ItemComponent per box item inside a scrolling
 * holder, plus an action row whose add and delete buttons switch between idle, adding and deleting
 * modes. Row labels and row delete buttons call back into the popup, which edits the box's items,
 * tells the box's listeners, and ends its modal state with the resulting index or -1. Closing is
 * driven by Escape, clicks outside, focus leaving (both JUCE's focus listener and a polling
 * timer), and the box's window leaving the screen; closes caused by a click on the box are posted
 * so that click cannot reopen it.
 */
#include "framework/ui/EditablePopupMenu.h"

#include "framework/ui/ButtonDrawableAdapter.h"
#include "framework/ui/DesktopWindows.h"

namespace tavrin
{

namespace
{
// The "buttonHeight" name is filled in from the map passed to applyMarkup in the constructor.
const char* const popupMarkup =
    "Items margin=[3 1 2 1], Actions height=buttonHeight arrange=horizontal { Add, Delete }";
// The row's delete button starts collapsed; showDeleteButton switches it on in delete mode.
const char* const rowMarkup =
    "Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred visibility=collapsed }";
const juce::String newItemSection = "NewItem";

// Rows are found again by these names, "Item0", "Item1" and so on, so a row's section name must
// match its item index.
juce::String rowSectionName(int index)
{
    return "Item" + juce::String(index);
}
} // namespace

EditablePopupMenu::ItemComponent::ItemLabel::ItemLabel(EditablePopupMenu& owner, int itemIndex, bool canBeDeleted)
    : popup(owner),
      index(itemIndex),
      deletable(canBeDeleted)
{
    // Repainting on mouse activity keeps the hover highlight and the delete strike line in step
    // with the pointer.
    setRepaintsOnMouseActivity(true);
}

void EditablePopupMenu::ItemComponent::ItemLabel::paint(juce::Graphics& g)
{
    auto& box = *popup.comboBox;
    auto& lookAndFeel = getLookAndFeel();
    const bool selected = box.getSelectedItemIndex() == index;
    const bool hovered = isMouseOver(true);
    const auto text = box.getItemText(index);
    auto font = lookAndFeel.getComboBoxFont(box).withHeight(14.0f);
    if (selected)
        font = font.boldened();

    // A colour set on the box wins over the look-and-feel's value for the same id.
    const auto colourOf = [&](int colourId)
    { return box.isColourSpecified(colourId) ? box.findColour(colourId) : lookAndFeel.findColour(colourId); };

    // A protected row in delete mode falls to the other branch, but gets no hover fill there
    // because the mode is not idle.
    if (popup.mode == deleting && deletable)
    {
        g.setColour(hovered ? box.findColour(EditableComboBox::deleteHighlightColourId)
                            : colourOf(juce::PopupMenu::textColourId));
        if (hovered)
        {
            // The line is as wide as the text and centred, matching the centred drawText below,
            // and sits half a descent below the middle, so it strikes through the name.
            const int textWidth = font.getStringWidth(text);
            const float y = getHeight() * 0.5f + font.getDescent() * 0.5f;
            g.fillRect(juce::Rectangle<float>((getWidth() - textWidth) * 0.5f, y, static_cast<float>(textWidth), 1.0f));
        }
    }
    else
    {
        if (popup.mode == idle && hovered)
        {
            g.setColour(colourOf(juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect(getLocalBounds());
        }
        g.setColour(colourOf(selected ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));
    }

    g.setFont(font);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
}

void EditablePopupMenu::ItemComponent::ItemLabel::mouseUp(const juce::MouseEvent&)
{
    // Clicks on labels while adding or deleting choose nothing.
    if (popup.mode == idle)
        popup.itemChosen(index);
}

EditablePopupMenu::ItemComponent::ItemComponent(EditablePopupMenu& owner, int itemIndex, bool canBeDeleted)
    : popup(owner),
      index(itemIndex),
      deletable(canBeDeleted),
      label(owner, itemIndex, canBeDeleted)
{
    setRepaintsOnMouseActivity(true);
    addAndMakeVisible(content);
    // The row owns its label and button as members, so the layout only positions them and must not
    // delete them.
    root.setComponentNotOwned(&content);
    root.applyMarkup(rowMarkup, {});
    root.findByPath("*/Label")->setComponentNotOwned(&label);
    root.findByPath("*/DeleteButton")->setComponentNotOwned(&itemDeleteButton);
    itemDeleteButton.addListener(this);
    // After this the button is drawn by the look-and-feel's drawItemDeleteButton.
    ButtonDrawableAdapter::apply(itemDeleteButton, &EditableComboBox::LookAndFeelMethods::drawItemDeleteButton);
}

EditablePopupMenu::ItemComponent::~ItemComponent()
{
    itemDeleteButton.removeListener(this);
}

void EditablePopupMenu::ItemComponent::showDeleteButton(bool show)
{
    if (auto* section = root.findByPath("*/DeleteButton"))
        section->setVisibility(show && deletable ? Layout::visible : Layout::collapsed);
    root.updateLayout();
}

void EditablePopupMenu::ItemComponent::resized()
{
    content.setBounds(getLocalBounds());
}

void EditablePopupMenu::ItemComponent::buttonClicked(juce::Button*)
{
    // The mode is checked again in case a click arrives after delete mode ended.
    if (deletable && popup.mode == deleting)
        popup.deleteItemAt(index);
}

EditablePopupMenu::EditablePopupMenu(EditableComboBox& box, juce::Array<EditableComboBox::Listener*>* boxListeners)
    : juce::Component("menu"),
      comboBox(&box),
      listeners(boxListeners),
      scale(juce::Component::getApproximateScaleFactorForComponent(&box)),
      // Closing the list costs nothing: at the first look that finds the box's window gone.
      boxOnScreen(box, *this, 100, 1, [this] { exitModalState(-1); })
{
    // The rows are measured with the box's look, before the box hands it over.
    setLookAndFeel(&box.getLookAndFeel());
    // The wrapper is added hidden and made visible only once the layout, viewport and buttons are
    // wired up.
    addChildComponent(contentWrapper);
    root.setComponentNotOwned(&contentWrapper);
    root.applyMarkup(popupMarkup, {{"buttonHeight", juce::String(buttonHeight).toStdString()}});
    root.findByPath("*/Items")->setComponentNotOwned(&viewport);
    root.findByPath("*/Add")->setComponentNotOwned(&addButton);
    root.findByPath("*/Delete")->setComponentNotOwned(&deleteButton);

    // Only a vertical scrollbar is shown, 8 pixels thick, which the look-and-feel draws as a thin
    // thumb.
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(8);
    // False: the viewport does not own itemHolder, which is a member of the popup.
    viewport.setViewedComponent(&itemHolder, false);
    itemsRoot.setComponentNotOwned(&itemHolder);

    // Toggling buttons let the look-and-feel draw the add and delete buttons as active while their
    // mode lasts.
    addButton.setClickingTogglesState(true);
    deleteButton.setClickingTogglesState(true);
    nameEditor.addListener(this);
    addButton.addListener(this);
    deleteButton.addListener(this);
    contentWrapper.setVisible(true);

    buildRows();
    ButtonDrawableAdapter::apply(addButton, &EditableComboBox::LookAndFeelMethods::drawAddButton);
    ButtonDrawableAdapter::apply(deleteButton, &EditableComboBox::LookAndFeelMethods::drawDeleteButton);
    // Paired with the removal that starts the destructor, so no focus callback reaches a popup
    // being destroyed.
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

// Records the focus window at the moment the popup is built and then polls it every 100 ms.
EditablePopupMenu::FocusWatch::FocusWatch(EditablePopupMenu& popup) : list(popup), focusAtOpen(keyboardFocusWindow())
{
    startTimer(100);
}

void EditablePopupMenu::FocusWatch::timerCallback()
{
    // Another client's window that did not hold the focus when the list opened: a host whose own
    // window keeps the focus while the list shows leaves it open.
    const auto focus = keyboardFocusWindow();
    // A result of 0 means no focus window and is ignored; the close is posted, not done inside the
    // timer callback.
    if (focus != 0 && focus != focusAtOpen && !isWindowOfThisProcess(focus))
        list.postCommandMessage(closeLaterCommand);
}

EditablePopupMenu::~EditablePopupMenu()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    deleteButton.removeListener(this);
    addButton.removeListener(this);
    nameEditor.removeListener(this);
    // Drops the box's look-and-feel borrowed in the constructor.
    setLookAndFeel(nullptr);
}

int EditablePopupMenu::getRowHeight() const
{
    int idealWidth = 0, idealHeight = 0;
    // Asks the look-and-feel for the ideal height of an item drawn at the box's height minus 2;
    // the ideal width is discarded.
    getLookAndFeel().getIdealPopupMenuItemSize({}, false, comboBox->getHeight() - 2, idealWidth, idealHeight);
    return idealHeight;
}

EditablePopupMenu::ItemComponent* EditablePopupMenu::getRow(int index)
{
    // Gives nullptr both when no section has that name and when its component is not a row.
    if (auto* section = itemsRoot.tryFindByPath("*/" + rowSectionName(index)))
        return dynamic_cast<ItemComponent*>(section->getComponent());
    return nullptr;
}

void EditablePopupMenu::buildRows()
{
    const int count = comboBox->getNumItems();
    const int rowHeight = getRowHeight();
    itemHolder.setBounds(0, 0, viewport.getMaximumVisibleWidth(), (comboBox->getHeight() - 2) * count);
    // Earlier rows go with their sections, which own their rows through setComponent(row, true).
    itemsRoot.deleteAllChildren();

    for (int i = 0; i < count; ++i)
    {
        // Positions listed as protected on the box get rows that cannot be deleted.
        auto* row = new ItemComponent(*this, i, !comboBox->getProtectedItems().contains(i));
        auto* section = new Layout::Section(rowSectionName(i));
        section->setComponent(row, true);
        section->setHeight(rowHeight);
        itemsRoot.addChild(section);
    }
}

void EditablePopupMenu::paint(juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuBackground(g, getWidth(), getHeight());
}

void EditablePopupMenu::resized()
{
    viewport.setBounds({});
    contentWrapper.setBounds(getLocalBounds());
    // While adding, one extra row is counted for the name field below the items.
    const int rows = comboBox->getNumItems() + (mode == adding ? 1 : 0);
    itemHolder.setBounds(0, 0, viewport.getMaximumVisibleWidth(), getRowHeight() * rows);

    const int selected = comboBox->getSelectedItemIndex();
    // Nothing is selected (-1), so the view is left where it is.
    if (selected < 0)
        return;
    if (auto* row = getRow(selected))
    {
        const auto rowArea = row->getBoundsInParent();
        // Scrolls only when the selected row's bottom-left corner lies outside the view: with
        // 20-pixel rows, row 5 spans 100 to 120, so a view showing 0 to 80 moves to start at 100.
        if (!viewport.getViewArea().contains(rowArea.getBottomLeft()))
            viewport.setViewPosition(rowArea.getTopLeft());
    }
}

float EditablePopupMenu::getDesktopScaleFactor() const
{
    // The box's scale, taken once at construction, multiplies the popup's own desktop scale.
    return scale * juce::Component::getDesktopScaleFactor();
}

bool EditablePopupMenu::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        exitModalState(-1);
        return true;
    }
    // Return and the arrow keys are swallowed without doing anything, so they do not reach other
    // components while the popup is modal.
    return key == juce::KeyPress::returnKey || key == juce::KeyPress::upKey || key == juce::KeyPress::downKey;
}

void EditablePopupMenu::inputAttemptWhenModal()
{
    // Where the click that reached another component was pressed (not the pointer's live position).
    const auto click = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition().roundToInt();
    // A click on the box closes the popup only later, so the same click does not also reopen it
    // through showPopup; a click anywhere else closes it at once.
    if (comboBox->getScreenBounds().contains(click))
        postCommandMessage(closeLaterCommand);
    else
        exitModalState(-1);
}

void EditablePopupMenu::handleCommandMessage(int commandId)
{
    if (commandId == closeLaterCommand)
        exitModalState(-1);
}

void EditablePopupMenu::globalFocusChanged(juce::Component* focused)
{
    // Focus moving to one of the popup's own children keeps it open; focus moving to nothing
    // (null) closes it.
    if (!isOnDesktop() || (focused != nullptr && isParentOf(focused)))
        return;
    postCommandMessage(closeLaterCommand);
}

void EditablePopupMenu::buttonClicked(juce::Button* button)
{
    if (button == &addButton)
    {
        // Pressing add again while adding commits a typed name or, with an empty field, cancels
        // the adding.
        if (mode == adding)
            finishAdding(!nameEditor.isEmpty());
        else
        {
            // Each mode is left cleanly before the other starts, so at most one of the two buttons
            // is toggled on.
            if (mode == deleting)
                leaveDeleting();
            startAdding();
        }
    }
    else if (button == &deleteButton)
    {
        if (mode == deleting)
            leaveDeleting();
        else
        {
            if (mode == adding)
                finishAdding(false);
            startDeleting();
        }
    }
}

void EditablePopupMenu::textEditorReturnKeyPressed(juce::TextEditor&)
{
    finishAdding(true);
}

void EditablePopupMenu::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape in the name field closes the whole popup without a choice, not just the field.
    exitModalState(-1);
}

void EditablePopupMenu::startAdding()
{
    if (mode == adding)
        return;

    // The field's row is the box's height minus 2, the same amount removed again when adding is
    // cancelled.
    const int rowHeight = comboBox->getHeight() - 2;
    auto* section = new Layout::Section(newItemSection);
    section->setHeight(rowHeight);
    itemsRoot.addChild(section);
    section->setComponentNotOwned(&nameEditor);
    // The holder grows by one row to make room for the field, which then takes the keyboard focus
    // and is scrolled into view.
    itemHolder.setSize(itemHolder.getWidth(), itemHolder.getHeight() + rowHeight);
    nameEditor.grabKeyboardFocus();
    viewport.setViewPosition(nameEditor.getPosition());
    mode = adding;
}

// Committing a name adds it to the box and chooses it; committing an empty name changes nothing
// else, so the field stays open for a name.
void EditablePopupMenu::finishAdding(bool commit)
{
    if (mode != adding)
        return;

    addButton.setToggleState(false, juce::dontSendNotification);

    if (commit)
    {
        if (nameEditor.isEmpty())
            return;

        const auto name = nameEditor.getText();
        // Item ids are kept at position plus one (1 to n), the same numbering deleteItemAt
        // rebuilds.
        comboBox->addItem(name, comboBox->getNumItems() + 1);
        tellListeners([&](EditableComboBox::Listener& l) { l.itemAdded(*comboBox, name); });
        mode = idle;
        // The new item is last, so its index becomes the popup's result and it is chosen.
        exitModalState(comboBox->getNumItems() - 1);
        return;
    }

    nameEditor.setText({}, true);
    itemsRoot.removeChild(itemsRoot.tryFindByPath("*/" + newItemSection));
    // Shrinks the holder by the field's row again, never below 0.
    itemHolder.setSize(itemHolder.getWidth(), juce::jmax(0, itemHolder.getHeight() - (comboBox->getHeight() - 2)));
    mode = idle;
}

void EditablePopupMenu::startDeleting()
{
    if (mode == deleting)
        return;
    mode = deleting;
    showRowDeleteButtons(true);
}

void EditablePopupMenu::leaveDeleting()
{
    deleteButton.setToggleState(false, juce::dontSendNotification);
    mode = idle;
    showRowDeleteButtons(false);
}

void EditablePopupMenu::showRowDeleteButtons(bool show)
{
    for (int i = 0; i < comboBox->getNumItems(); ++i)
        if (auto* row = getRow(i))
            row->showDeleteButton(show);
    repaint();
}

void EditablePopupMenu::deleteItemAt(int index)
{
    deleteButton.setToggleState(false, juce::dontSendNotification);
    const int selected = comboBox->getSelectedItemIndex();

    // The box is rebuilt from a copy of its texts without the removed one, so ids run again from 1
    // with no gap; listeners hear of the deletion only after the rebuild.
    juce::StringArray texts;
    for (int i = 0; i < comboBox->getNumItems(); ++i)
        texts.add(comboBox->getItemText(i));

    comboBox->clear(juce::sendNotificationAsync);
    texts.remove(index);
    for (int i = 0; i < texts.size(); ++i)
        comboBox->addItem(texts[i], i + 1);

    tellListeners([&](EditableComboBox::Listener& l) { l.itemDeleted(*comboBox, index); });
    // Deleting the selected item gives -1; deleting one above it moves it up one place, so with 3
    // selected, deleting 1 returns 2; deleting one below leaves 3.
    exitModalState(index == selected ? -1 : index < selected ? selected - 1 : selected);
}

void EditablePopupMenu::itemChosen(int index)
{
    exitModalState(index);
}

template <typename Call>
void EditablePopupMenu::tellListeners(Call&& call)
{
    // Newest first; a listener may remove itself or others meanwhile.
    for (int i = listeners->size(); --i >= 0;)
        if (i < listeners->size())
            call(*listeners->getUnchecked(i));
}

} // namespace tavrin
