#pragma once

// Couples an editable label to an int or float binding through text. The label shows the value in
// its converter's format (whole-text parsing by default; setValueConverter swaps in another format);
// an entered text reaches the binding with source Component, and after every entry the label shows a
// text of the converter again: the binding's value for a text that does not parse, the correction
// the binding took, or the entered value reformatted.
// Named after the label (its name, else its component ID). Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"
#include "framework/binding/ProviderWithValueConverter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace tavrin::DataBinding
{

template <typename T>
class LabelProvider final : public ProviderWithValueConverter<T, std::string, LabelProvider<T>>,
                            private juce::Label::Listener
{
public:
    explicit LabelProvider(juce::Label& label);
    ~LabelProvider() override;

protected:
    bool componentDiffers(const T& value, const std::string& text) override;
    void setComponentValue(const ValueChangedEvent<T>& event, const std::string& text) override;
    void onConversionFailed(const std::string& text) override { show(text); }
    void onCorrectionApplied(const std::string& text) override { show(text); }
    void onValueAccepted(const std::string& text) override { show(text); }

private:
    void labelTextChanged(juce::Label* changed) override;
    void show(const std::string& text);
    juce::Label* label() const noexcept { return static_cast<juce::Label*>(component.get()); }

    juce::WeakReference<juce::Component> component;
    ComponentProviderRemoveHelper<T> removeHelper;
};

} // namespace tavrin::DataBinding
