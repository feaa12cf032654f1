#pragma once

// The interface through which a binding talks to one receiver (a widget, a host parameter, a
// callback), and through which the receiver feeds changes back.
// Message thread: providers are attached, detached, notified and fed on the message thread (or on
// the thread constructing their binding's owner, see ScopedOwnerConstruction). A provider refers to
// its binding only weakly, so a destroyed binding leaves it detached; deleting a provider takes it
// out of its binding's list.

#include "framework/binding/ValidationResult.h"
#include "framework/binding/ValueChangedEvent.h"

#include <juce_core/juce_core.h>

#include <string>

namespace tavrin::DataBinding
{

// The common base through which arrays own providers of any value type.
class ProviderBase
{
public:
    virtual ~ProviderBase() = default;
};

template <typename T>
class Provider : public ProviderBase
{
public:
    ~Provider() override;

    // Whether the receiver does not show the value yet; a change reaches valueChanged only then.
    virtual bool isDifferent(const T& value) = 0;
    virtual void valueChanged(const ValueChangedEvent<T>& event) = 0;

    // Another provider of the binding starts or ends a series of changes (a slider drag).
    virtual void onStartValueChangeSeries(Provider* /*source*/) {}
    virtual void onEndValueChangeSeries(Provider* /*source*/) {}

    // After attachment, and after the binding's validation was replaced.
    virtual void validationChanged() {}

    // After attachment to, or detachment from, a binding.
    virtual void bindingChanged() {}

    // Applies at once on the calling thread, never hops threads, and does not notify this provider.
    // A detached provider, or an unchanged value, does nothing and reports acceptance.
    ValidationResult<T> setValue(const T& value, ValueChangeSourceType::Enum sourceType);

    // Tell every other provider of the binding that this one starts or ends a series of changes.
    void startValueChangeSeries();
    void endValueChangeSeries();

    Binding<T>* getBinding() const noexcept { return binding.get(); }
    const std::string& getName() const noexcept { return name; }
    const std::string& getTypeName() const noexcept { return typeName; }

protected:
    Provider(std::string providerName, std::string providerTypeName);

    // Calls valueChanged with the binding's stored value, as an Internal change without source.
    void pushCurrentValue();

private:
    friend class Binding<T>;
    friend class juce::WeakReference<Provider>;

    void setBinding(Binding<T>* newBinding, bool pushValue);
    void clearBinding() noexcept { binding = nullptr; }

    juce::WeakReference<Binding<T>> binding;
    std::string name;
    std::string typeName;
    typename juce::WeakReference<Provider>::Master masterReference;

    JUCE_DECLARE_NON_COPYABLE(Provider)
};

} // namespace tavrin::DataBinding
