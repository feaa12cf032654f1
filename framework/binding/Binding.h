#pragma once

// A named, validated value of type int, float or bool, followed by its providers.
//
// Threads: a value changes on the message thread. setValue there validates, stores and notifies
// before it returns; from any other thread it posts the change and blocks until the message thread
// has applied it, so such a caller must not hold anything the message thread needs. The wait ends
// with a rejection if the message can no longer run (the message loop has stopped or the binding has
// gone). Bindings created inside a ScopedOwnerConstruction take values set on the constructing
// thread directly. getValue is lock-free and safe on any thread, including the audio thread.
// Bindings are created and destroyed, and providers added and removed, on the message thread. A
// notification may remove or delete providers of the same binding, its own receiver included (a
// widget deleted by a change of its own value): the walk skips them and the list is tidied after it.
//
// Floats: NaN and infinities are never stored, whatever the validation.
// Ownership: the binding owns its validation and the providers added without an owner array, and
// deletes those newest first when it is destroyed.

#include "framework/binding/Provider.h"
#include "framework/binding/Validation.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::DataBinding
{

template <typename T>
class Binding final
{
public:
    explicit Binding(std::string bindingName);
    ~Binding();

    const std::string& getName() const noexcept { return name; }
    T getValue() const noexcept { return value.load(); }
    T getDefaultValue() const noexcept { return defaultValue; }

    ValidationResult<T> setValue(const T& newValue, ValueChangeSourceType::Enum sourceType,
                                 bool skipValidation = false);

    // Posts the change and returns at once, also on the message thread; a rejected value is dropped.
    void setValueAsync(const T& newValue, ValueChangeSourceType::Enum sourceType);

    // A valid value becomes the default and is then set with source Internal; a rejected one changes nothing.
    ValidationResult<T> setDefaultValue(const T& newDefault);

    // Takes ownership (null accepts everything) and tells every provider; the current value is not re-checked.
    void setValidation(Validation<T>* newValidation);

    // Null when the binding accepts everything. Message thread, like setValidation: the pointer
    // dies with the next replacement.
    const Validation<T>* getValidation() const noexcept { return validation.get(); }

    // Attaches the provider (optionally pushing the current value to it) and hands it to the owner
    // array, or to the binding itself when none is given. A null provider is ignored.
    void addProvider(Provider<T>* provider, bool pushCurrentValue);
    void addProvider(Provider<T>* provider, juce::OwnedArray<ProviderBase>* owner, bool pushCurrentValue);

    // Detaches the provider; deletes it when the binding owns it.
    void removeProvider(ProviderBase* provider);

    // How many providers are attached now. Message thread.
    int getNumProviders() const
    {
        return static_cast<int>(
            std::count_if(providers.begin(), providers.end(), [](auto* p) { return p != nullptr; }));
    }

    // The names of the attached providers, in the order they were added. Message thread.
    std::vector<std::string> getProviderNames() const
    {
        std::vector<std::string> names;
        for (auto* provider : providers)
            if (provider != nullptr)
                names.push_back(provider->getName());
        return names;
    }

private:
    friend class Provider<T>;
    friend class juce::WeakReference<Binding>;
    class ValueChangedMessage;

    ValidationResult<T> applyValue(const ValueChangedEvent<T>& event, bool skipValidation);
    ValidationResult<T> setValueSync(const T& newValue, ValueChangeSourceType::Enum sourceType, bool skipValidation);
    ValidationResult<T> setValueAsyncInternal(const T& newValue, ValueChangeSourceType::Enum sourceType,
                                              bool skipValidation, bool wait);

    // Unlinks a provider that is being destroyed, without deleting it.
    void forgetProvider(Provider<T>* provider);
    // During a walk over the providers an entry is blanked, not erased, so the walk's place stays valid.
    void unlinkProvider(Provider<T>* provider);
    template <typename Visit>
    void forEachProvider(Visit&& visit);

    std::string name;
    std::list<Provider<T>*> providers;
    int providerWalks = 0;
    juce::OwnedArray<ProviderBase> ownedProviders;
    std::unique_ptr<Validation<T>> validation;
    std::atomic<T> value{};
    T defaultValue{};
    juce::CriticalSection lock;
    const std::uint64_t constructionScope;
    typename juce::WeakReference<Binding>::Master masterReference;

    static_assert(std::atomic<T>::is_always_lock_free, "the audio thread reads the value without waiting");

    JUCE_DECLARE_NON_COPYABLE(Binding)
};

template <typename T>
template <typename Visit>
void Binding<T>::forEachProvider(Visit&& visit)
{
    ++providerWalks;

    // Entries appended during the walk are visited too; blanked ones are skipped.
    for (auto* provider : providers)
        if (provider != nullptr)
            visit(*provider);

    if (--providerWalks == 0)
        providers.remove(nullptr);
}

} // namespace tavrin::DataBinding
