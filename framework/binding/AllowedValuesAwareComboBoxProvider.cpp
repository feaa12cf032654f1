/*
 * Keeps a combo box and an int binding in step through the binding's AllowedValuesValidation,
 * whose entries serve as both the item list and the value lookup. validationChanged rebuilds the
 * items and reselects the binding's value. A user selection reaches comboBoxChanged, which maps
 * the selected position to its entry and sets that value with the component as source. A binding
 * change arrives at valueChanged and selects the matching entry. The box is held by weak
 * reference, so each step first checks that it still exists.
 */
#include "framework/binding/AllowedValuesAwareComboBoxProvider.h"

#include "framework/binding/Binding.h"
#include "framework/binding/ComponentNames.h"

namespace tavrin::DataBinding
{

AllowedValuesAwareComboBoxProvider<int>::AllowedValuesAwareComboBoxProvider(juce::ComboBox& box)
    : Provider<int>(nameOrComponentId(box), "ComboBox"),
      component(&box),
      removeHelper(this, component)
{
    box.addListener(this);
}

AllowedValuesAwareComboBoxProvider<int>::~AllowedValuesAwareComboBoxProvider()
{
    // The weak reference is null once the box is deleted, and then there is nothing to detach
    // from.
    if (auto* box = comboBox())
        box->removeListener(this);
}

bool AllowedValuesAwareComboBoxProvider<int>::isDifferent(const int& value)
{
    const auto* entry = selectedEntry();
    // With nothing selected, or no allowed-values validation, any value counts as different.
    return entry == nullptr || entry->value != value;
}

void AllowedValuesAwareComboBoxProvider<int>::valueChanged(const ValueChangedEvent<int>& event)
{
    select(*event.newValue);
}

void AllowedValuesAwareComboBoxProvider<int>::validationChanged()
{
    const auto* validation = allowedValues();
    auto* box = comboBox();

    if (validation == nullptr || box == nullptr)
        return;

    box->clear();
    auto id = 1;

    // The combo box skips an empty label, which shifts the positions of the items after it.
    for (const auto& entry : validation->getAllowedValues())
        box->addItem(juce::String::fromUTF8(entry.label.c_str()), id++);

    // Clearing dropped the selection, so the binding's current value is selected again among the
    // new items.
    select(getBinding()->getValue());
}

void AllowedValuesAwareComboBoxProvider<int>::comboBoxChanged(juce::ComboBox* changed)
{
    if (changed == nullptr || changed != comboBox())
        return;

    if (const auto* entry = selectedEntry())
        setValue(entry->value, ValueChangeSourceType::Component);
}

const AllowedValuesValidation<int>* AllowedValuesAwareComboBoxProvider<int>::allowedValues() const
{
    const auto* binding = getBinding();
    // Null for any other kind of validation, which leaves the box untouched.
    return binding != nullptr ? dynamic_cast<const AllowedValuesValidation<int>*>(binding->getValidation()) : nullptr;
}

const AllowedValuesValidation<int>::AllowedValue* AllowedValuesAwareComboBoxProvider<int>::selectedEntry() const
{
    const auto* validation = allowedValues();
    const auto* box = comboBox();

    if (validation == nullptr || box == nullptr)
        return nullptr;

    const auto& entries = validation->getAllowedValues();
    const auto position = box->getSelectedItemIndex();
    return position >= 0 && position < static_cast<int>(entries.size()) ? &entries[static_cast<size_t>(position)]
                                                                        : nullptr;
}

void AllowedValuesAwareComboBoxProvider<int>::select(int value)
{
    const auto* validation = allowedValues();
    auto* box = comboBox();

    if (validation == nullptr || box == nullptr)
        return;

    const auto& entries = validation->getAllowedValues();

    for (size_t position = 0; position < entries.size(); ++position)
    {
        if (entries[position].value == value)
        {
            // Sending no notification keeps this selection from coming back through
            // comboBoxChanged as a component change.
            box->setSelectedId(box->getItemId(static_cast<int>(position)), juce::dontSendNotification);
            return;
        }
    }
}

} // namespace tavrin::DataBinding
