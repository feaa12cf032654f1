/*
 * Makes a label's double-click listener and hands it to the label to own.
 */
#include "plugin/editor/LabelMouseListener.h"

#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"

namespace tavrin::melvora
{

LabelMouseListener::LabelMouseListener(bool isEditable, juce::var valueToResetTo)
    : editable(isEditable),
      resetValue(std::move(valueToResetTo))
{
}

void LabelMouseListener::attach(juce::Label& label, bool isEditable, juce::var valueToResetTo)
{
    auto listener = std::make_unique<LabelMouseListener>(isEditable, std::move(valueToResetTo));
    // Added while listener still points at the object; false means the listener hears only the
    // label's own events.
    label.addMouseListener(listener.get(), false);
    ComponentOwnedObjectDeleteHelper<LabelMouseListener>::attach(label, std::move(listener));
}

void LabelMouseListener::mouseDoubleClick(const juce::MouseEvent& event)
{
    auto* label = dynamic_cast<juce::Label*>(event.eventComponent);
    if (label == nullptr)
        return;

    // Shift takes precedence: with a reset value, editing never opens, and sendNotification
    // informs the label's listeners as typed text would.
    if (event.mods.isShiftDown() && !resetValue.isVoid())
    {
        label->setText(resetValue.toString(), juce::sendNotification);
        return;
    }

    if (editable)
        label->showEditor();
}

} // namespace tavrin::melvora
