#pragma once

// A provider whose receiver shows values of its own type C (a slider's double, a label's text, a
// host parameter's plain float). Its converter turns C into the binding's T (convert) and back
// (convertBack). The concrete provider (Derived) shows values through setComponentValue and reports
// the receiver's changes through componentValueChanged, with the source type it was built with.
// Message thread, like every provider.

#include "framework/binding/Binding.h"
#include "framework/binding/ValueConverterWithDefault.h"

namespace tavrin::DataBinding
{

template <typename T, typename C, typename Derived>
class ProviderWithValueConverter : public Provider<T>
{
public:
    // After a receiver value that cannot be converted, show the binding's value again.
    Derived* setRevertOnFailedConversion(bool shouldRevert)
    {
        revertOnFailedConversion = shouldRevert;
        return derived();
    }

    // When the binding rejects a value and proposes a correction, set and show the correction.
    Derived* setApplyCorrection(bool shouldApply)
    {
        applyCorrection = shouldApply;
        return derived();
    }

    // After a set attempt, show the entered value in the converter's own format.
    Derived* setReformatAfterSet(bool shouldReformat)
    {
        reformatAfterSet = shouldReformat;
        return derived();
    }

    // Takes ownership (null returns to the default converter) and shows the current value again.
    Derived* setValueConverter(ValueConverter<C, T>* custom)
    {
        converter.setCustomConverter(custom);
        this->pushCurrentValue();
        return derived();
    }

    bool isDifferent(const T& value) override
    {
        C shown{};
        return !converter.convertBack(value, shown) || componentDiffers(value, shown);
    }

    void valueChanged(const ValueChangedEvent<T>& event) override
    {
        C shown{};

        if (converter.convertBack(*event.newValue, shown))
            setComponentValue(event, shown);
    }

protected:
    ProviderWithValueConverter(std::string providerName, std::string providerTypeName,
                               ValueChangeSourceType::Enum changeSourceType, ValueConverter<C, T>* defaultConverter)
        : Provider<T>(std::move(providerName), std::move(providerTypeName)),
          converter(defaultConverter),
          changeSource(changeSourceType)
    {
    }

    // The receiver changed. Returns the binding's verdict on the converted value; a value that
    // cannot be converted, or a detached provider, is rejected without touching the binding.
    ValidationResult<T> componentValueChanged(const C& componentValue)
    {
        auto* attached = this->getBinding();
        T converted{};

        if (attached == nullptr)
            return ValidationResult<T>::rejected();

        if (!converter.convert(componentValue, converted))
        {
            if (revertOnFailedConversion)
                onConversionFailed(toComponent(attached->getValue()));

            return ValidationResult<T>::rejected();
        }

        if (attached->getValue() == converted)
        {
            onValueAccepted(toComponent(converted));
            return ValidationResult<T>::accepting();
        }

        const auto result = this->setValue(converted, changeSource);

        if (applyCorrection && !result.valid && result.hasCorrection)
        {
            C correction{};

            if (converter.convertBack(result.corrected, correction))
            {
                this->setValue(result.corrected, changeSource);
                onCorrectionApplied(correction);
            }
        }
        else if (reformatAfterSet)
        {
            onValueAccepted(toComponent(converted));
        }

        return result;
    }

    virtual bool componentDiffers(const T& value, const C& componentValue) = 0;

    // Show the value without notifying anybody.
    virtual void setComponentValue(const ValueChangedEvent<T>& event, const C& componentValue) = 0;

    virtual void onConversionFailed(const C& /*bindingValueAsComponentValue*/) {}
    virtual void onCorrectionApplied(const C& /*correctedAsComponentValue*/) {}
    virtual void onValueAccepted(const C& /*enteredAsComponentValue*/) {}

private:
    Derived* derived() noexcept { return static_cast<Derived*>(this); }

    // The hooks receive the converted-back value even when converting back fails.
    C toComponent(const T& value) const
    {
        C shown{};
        converter.convertBack(value, shown);
        return shown;
    }

    ValueConverterWithDefault<C, T> converter;
    bool revertOnFailedConversion = false;
    bool applyCorrection = true;
    bool reformatAfterSet = false;
    ValueChangeSourceType::Enum changeSource;
};

} // namespace tavrin::DataBinding
