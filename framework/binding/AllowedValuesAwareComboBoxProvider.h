#pragma once

// Couples a combo box to an int binding whose validation is an AllowedValuesValidation: the box
// lists the allowed values' labels in their order (item ID = position + 1), the selected item's
// entry gives the binding's value, and the binding's value selects its entry. The items are rebuilt
// whenever the binding's validation is replaced. While the validation is of another kind, or a value
// has no entry, the box is left as it is. Named after the combo box (its name, else its component ID).
// Message thread.

#include "framework/binding/AllowedValuesValidation.h"
#include "framework/binding/ComponentProviderRemoveHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::DataBinding
{

template <typename T>
class AllowedValuesAwareComboBoxProvider;

template <>
class AllowedValuesAwareComboBoxProvider<int> final : public Provider<int>, private juce::ComboBox::Listener
{
public:
    explicit AllowedValuesAwareComboBoxProvider(juce::ComboBox& comboBox);
    ~AllowedValuesAwareComboBoxProvider() override;

    bool isDifferent(const int& value) override;
    void valueChanged(const ValueChangedEvent<int>& event) override;
    void validationChanged() override;

private:
    void comboBoxChanged(juce::ComboBox* changed) override;

    juce::ComboBox* comboBox() const noexcept { return static_cast<juce::ComboBox*>(component.get()); }
    const AllowedValuesValidation<int>* allowedValues() const;
    const AllowedValuesValidation<int>::AllowedValue* selectedEntry() const;
    void select(int value);

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<int> removeHelper;
};

} // namespace tavrin::DataBinding
