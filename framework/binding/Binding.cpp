#include "framework/binding/Binding.h"

#include "framework/binding/ScopedOwnerConstruction.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tavrin::DataBinding
{

namespace
{
// NaN and infinities would poison every reader (engine, host, state document).
template <typename T>
bool isStorable(const T& candidate) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(candidate);
    else
        return true;
}
} // namespace

// Carries a change made off the message thread. It refers to its binding weakly, so a message still
// queued when the binding is destroyed does nothing. The waiting caller shares the result with it
// and is released when the message ends, whether it ran or was dropped unrun (posting failed, or the
// message manager was deleted with the message still queued): a dropped message leaves the
// rejection in place.
template <typename T>
class Binding<T>::ValueChangedMessage final : public juce::CallbackMessage
{
public:
    struct PendingResult final : juce::ReferenceCountedObject
    {
        juce::WaitableEvent applied;
        ValidationResult<T> result = ValidationResult<T>::rejected();
    };

    ValueChangedMessage(Binding& target, const T& newValue, ValueChangeSourceType::Enum source, bool skip,
                        juce::ReferenceCountedObjectPtr<PendingResult> waiter)
        : binding(&target),
          value(newValue),
          sourceType(source),
          skipValidation(skip),
          pending(std::move(waiter))
    {
    }

    ~ValueChangedMessage() override
    {
        if (pending != nullptr)
            pending->applied.signal();
    }

    void messageCallback() override
    {
        if (auto* target = binding.get())
        {
            const auto result = target->setValueSync(value, sourceType, skipValidation);

            if (pending != nullptr)
                pending->result = result;
        }
    }

private:
    juce::WeakReference<Binding> binding;
    T value;
    ValueChangeSourceType::Enum sourceType;
    bool skipValidation;
    juce::ReferenceCountedObjectPtr<PendingResult> pending;
};

template <typename T>
Binding<T>::Binding(std::string bindingName)
    : name(std::move(bindingName)),
      validation(std::make_unique<DefaultValidation<T>>()),
      constructionScope(ScopedOwnerConstruction::getCurrentId())
{
    // Create the shared weak-reference cell now, on the owner's thread: the lazy creation inside
    // juce::WeakReference is not thread-safe, and other threads make weak references to post messages.
    masterReference.getSharedPointer(this);
}

template <typename T>
Binding<T>::~Binding()
{
    masterReference.clear();
    validation.reset();

    // Newest first, each out of the array before its destructor runs.
    while (!ownedProviders.isEmpty())
        ownedProviders.removeLast(1, true);
}

template <typename T>
ValidationResult<T> Binding<T>::setValue(const T& newValue, ValueChangeSourceType::Enum sourceType, bool skipValidation)
{
    // The construction scope first: while the owner is being built, nothing may depend on a message
    // manager (getInstance would create one, making the constructing thread the message thread).
    if (ScopedOwnerConstruction::isActive(constructionScope) ||
        juce::MessageManager::getInstance()->isThisTheMessageThread())
        return setValueSync(newValue, sourceType, skipValidation);

    return setValueAsyncInternal(newValue, sourceType, skipValidation, true);
}

template <typename T>
void Binding<T>::setValueAsync(const T& newValue, ValueChangeSourceType::Enum sourceType)
{
    setValueAsyncInternal(newValue, sourceType, false, false);
}

template <typename T>
ValidationResult<T> Binding<T>::setDefaultValue(const T& newDefault)
{
    if (!isStorable(newDefault))
        return ValidationResult<T>::rejected();

    const auto result = validation != nullptr ? validation->validate(newDefault) : ValidationResult<T>::accepting();

    if (!result.valid)
        return result;

    defaultValue = newDefault;
    return setValue(defaultValue, ValueChangeSourceType::Internal);
}

template <typename T>
void Binding<T>::setValidation(Validation<T>* newValidation)
{
    validation.reset(newValidation);
    forEachProvider([](Provider<T>& provider) { provider.validationChanged(); });
}

template <typename T>
void Binding<T>::addProvider(Provider<T>* provider, bool pushCurrentValue)
{
    addProvider(provider, nullptr, pushCurrentValue);
}

template <typename T>
void Binding<T>::addProvider(Provider<T>* provider, juce::OwnedArray<ProviderBase>* owner, bool pushCurrentValue)
{
    if (provider == nullptr)
        return;

    providers.push_back(provider);
    provider->setBinding(this, pushCurrentValue);
    provider->validationChanged();
    (owner != nullptr ? owner : &ownedProviders)->add(provider);
}

template <typename T>
void Binding<T>::removeProvider(ProviderBase* provider)
{
    auto* typed = dynamic_cast<Provider<T>*>(provider);

    if (typed == nullptr)
        return;

    // A provider attached to another binding keeps that attachment.
    if (typed->getBinding() == this)
    {
        typed->clearBinding();
        typed->bindingChanged();
    }

    unlinkProvider(typed);
    ownedProviders.removeObject(provider, true);
}

template <typename T>
void Binding<T>::forgetProvider(Provider<T>* provider)
{
    unlinkProvider(provider);
    ownedProviders.removeObject(provider, false);
}

template <typename T>
void Binding<T>::unlinkProvider(Provider<T>* provider)
{
    if (providerWalks == 0)
        providers.remove(provider);
    else
        std::replace(providers.begin(), providers.end(), provider, static_cast<Provider<T>*>(nullptr));
}

template <typename T>
ValidationResult<T> Binding<T>::applyValue(const ValueChangedEvent<T>& event, bool skipValidation)
{
    const juce::ScopedLock scopedLock(lock);
    const auto& candidate = *event.newValue;

    if (!isStorable(candidate))
        return ValidationResult<T>::rejected();

    const auto result =
        (validation == nullptr || skipValidation) ? ValidationResult<T>::accepting() : validation->validate(candidate);

    if (!result.valid)
        return result;

    auto notification = event;
    notification.oldValue = value.load();
    value.store(candidate);

    forEachProvider(
        [&](Provider<T>& provider)
        {
            if (&provider != event.source && provider.isDifferent(candidate))
                provider.valueChanged(notification);
        });

    return result;
}

template <typename T>
ValidationResult<T> Binding<T>::setValueSync(const T& newValue, ValueChangeSourceType::Enum sourceType,
                                             bool skipValidation)
{
    ValueChangedEvent<T> event;
    event.binding = this;
    event.newValue = &newValue;
    event.sourceType = sourceType;
    return applyValue(event, skipValidation);
}

template <typename T>
ValidationResult<T> Binding<T>::setValueAsyncInternal(const T& newValue, ValueChangeSourceType::Enum sourceType,
                                                      bool skipValidation, bool wait)
{
    using PendingResult = typename ValueChangedMessage::PendingResult;
    const auto pending = wait ? juce::ReferenceCountedObjectPtr<PendingResult>(new PendingResult()) : nullptr;

    // A message that cannot be posted is released at once, which releases the wait below.
    (new ValueChangedMessage(*this, newValue, sourceType, skipValidation, pending))->post();

    if (pending == nullptr)
        return ValidationResult<T>::accepting();

    pending->applied.wait();
    return pending->result;
}

template class Binding<int>;
template class Binding<float>;
template class Binding<bool>;

} // namespace tavrin::DataBinding
