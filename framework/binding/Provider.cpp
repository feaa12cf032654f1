/*
 * Implements a provider's link to its binding. setBinding attaches the provider, tells the
 * subclass through bindingChanged, and can then push the binding's stored value. setValue forwards
 * a change to the binding's applyValue, with this provider as the event's source. The series calls
 * go through forEachProvider to the binding's other providers. The destructor detaches the
 * provider from a binding that still exists.
 */
#include "framework/binding/Provider.h"

#include "framework/binding/Binding.h"

namespace tavrin::DataBinding
{

template <typename T>
Provider<T>::Provider(std::string providerName, std::string providerTypeName)
    : name(std::move(providerName)),
      typeName(std::move(providerTypeName))
{
}

template <typename T>
Provider<T>::~Provider()
{
    // The weak references to this provider are cleared first, so anything holding one sees null
    // from here on, even while the binding forgets the provider.
    masterReference.clear();

    if (auto* attached = binding.get())
        attached->forgetProvider(this);
}

template <typename T>
void Provider<T>::setBinding(Binding<T>* newBinding, bool pushValue)
{
    binding = newBinding;
    bindingChanged();

    if (pushValue)
        pushCurrentValue();
}

template <typename T>
void Provider<T>::pushCurrentValue()
{
    if (auto* attached = binding.get())
    {
        // The value is copied into a local so that event.newValue points at storage that outlives
        // the valueChanged call.
        const auto current = attached->getValue();

        ValueChangedEvent<T> event;
        event.binding = attached;
        event.newValue = &current;
        valueChanged(event);
    }
}

template <typename T>
ValidationResult<T> Provider<T>::setValue(const T& newValue, ValueChangeSourceType::Enum sourceType)
{
    auto* attached = binding.get();

    // An unchanged value builds no event and reaches no provider, yet still reports acceptance to
    // the caller.
    if (attached == nullptr || attached->getValue() == newValue)
        return ValidationResult<T>::accepting();

    ValueChangedEvent<T> event;
    event.binding = attached;
    event.newValue = &newValue;
    event.sourceType = sourceType;
    event.source = this;
    // The caller gets the binding's verdict on the value as it is.
    return attached->applyValue(event, false);
}

template <typename T>
void Provider<T>::startValueChangeSeries()
{
    if (auto* attached = binding.get())
        attached->forEachProvider(
            [this](Provider& other)
            {
                // The provider that starts the series is skipped, so it never receives its own
                // start callback.
                if (&other != this)
                    other.onStartValueChangeSeries(this);
            });
}

template <typename T>
void Provider<T>::endValueChangeSeries()
{
    if (auto* attached = binding.get())
        attached->forEachProvider(
            [this](Provider& other)
            {
                if (&other != this)
                    other.onEndValueChangeSeries(this);
            });
}

// The template is defined only in this file, so only these three value types can be linked.
template class Provider<int>;
template class Provider<float>;
template class Provider<bool>;

} // namespace tavrin::DataBinding
