/*
 * Implements the combo box provider. The identity converter passes the selected position unchanged
 * between binding and box. The base class calls componentDiffers and setComponentValue on the way
 * in, and gets componentValueChanged on the way out.
 */
#include "framework/binding/ComboBoxProvider.h"

#include "framework/binding/ComponentNames.h"

namespace tavrin::DataBinding
{

ComboBoxProvider<int>::ComboBoxProvider(juce::ComboBox& box)
    : ProviderWithValueConverter(nameOrComponentId(box), "ComboBox", ValueChangeSourceType::Component,
                                 new StaticCastConverter<int, int>()),
      component(&box),
      removeHelper(this, component)
{
    box.addListener(this);
}

ComboBoxProvider<int>::~ComboBoxProvider()
{
    if (auto* box = comboBox())
        box->removeListener(this);
}

// A deleted box counts as equal, so nothing is pushed to it. Example: index 2 with value 2 gives
// false.
bool ComboBoxProvider<int>::componentDiffers(const int&, const int& position)
{
    const auto* box = comboBox();
    return box != nullptr && box->getSelectedItemIndex() != position;
}

void ComboBoxProvider<int>::setComponentValue(const ValueChangedEvent<int>&, const int& position)
{
    // getItemId gives 0 for a position without an item, which clears the selection.
    if (auto* box = comboBox())
        box->setSelectedId(box->getItemId(position), juce::dontSendNotification);
}

void ComboBoxProvider<int>::comboBoxChanged(juce::ComboBox* changed)
{
    // Callbacks from any other combo box are ignored.
    if (auto* box = comboBox(); box != nullptr && changed == box)
        componentValueChanged(box->getSelectedItemIndex());
}

} // namespace tavrin::DataBinding
