/*
 * The helper listens to the widget from construction on, and stops at its own destruction unless
 * the widget went first. On the widget's deletion it drops both pointers before asking the binding
 * to remove the provider.
 */
#include "framework/binding/ComponentProviderRemoveHelper.h"

#include "framework/binding/Binding.h"

namespace tavrin::DataBinding
{

template <typename T>
ComponentProviderRemoveHelper<T>::ComponentProviderRemoveHelper(
    Provider<T>* owningProvider, juce::WeakReference<juce::Component>& providersComponent)
    : provider(owningProvider),
      component(providersComponent.get()),
      widgetOfProvider(providersComponent)
{
    // An empty reference leaves the helper with nothing to listen to and nothing to undo later.
    if (component != nullptr)
        component->addComponentListener(this);
}

template <typename T>
ComponentProviderRemoveHelper<T>::~ComponentProviderRemoveHelper()
{
    if (component != nullptr)
        component->removeComponentListener(this);
}

template <typename T>
void ComponentProviderRemoveHelper<T>::componentBeingDeleted(juce::Component& deleted)
{
    deleted.removeComponentListener(this);
    // Cleared so the destructor does not unregister again.
    component = nullptr;
    // Clears the provider's own reference, so its destructor finds no widget.
    widgetOfProvider = nullptr;

    // May delete the provider, and this helper with it: nothing of this object is used afterwards.
    if (auto* binding = provider->getBinding())
        binding->removeProvider(provider);
}

// The template is defined here, so only these three value types can be used.
template class ComponentProviderRemoveHelper<bool>;
template class ComponentProviderRemoveHelper<float>;
template class ComponentProviderRemoveHelper<int>;

} // namespace tavrin::DataBinding
