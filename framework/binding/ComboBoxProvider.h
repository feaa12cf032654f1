#pragma once

// Couples a combo box to an int binding: the value is the position of the selected item among the
// items with an ID (0 for the first, -1 for none), not the item's ID. A value without an item at its
// position clears the selection. The user's choice reaches the binding with source Component; a
// correction the binding proposes is stored while the box keeps the chosen item.
// Named after the combo box (its name, else its component ID). Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"
#include "framework/binding/ProviderWithValueConverter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::DataBinding
{

template <typename T>
class ComboBoxProvider;

template <>
class ComboBoxProvider<int> final : public ProviderWithValueConverter<int, int, ComboBoxProvider<int>>,
                                    private juce::ComboBox::Listener
{
public:
    explicit ComboBoxProvider(juce::ComboBox& comboBox);
    ~ComboBoxProvider() override;

protected:
    bool componentDiffers(const int& value, const int& position) override;
    void setComponentValue(const ValueChangedEvent<int>& event, const int& position) override;

private:
    void comboBoxChanged(juce::ComboBox* changed) override;
    juce::ComboBox* comboBox() const noexcept { return static_cast<juce::ComboBox*>(component.get()); }

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<int> removeHelper;
};

} // namespace tavrin::DataBinding
