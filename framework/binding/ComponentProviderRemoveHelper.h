#pragma once

// The member of every provider that is coupled to a widget: when the widget is deleted, it detaches
// the provider from its binding (which deletes the provider when it owns it).
//
// By the time a widget tells its component listeners that it is being deleted, its own class (the
// slider, the button) is already destroyed and only the juce::Component part is left, although weak
// references to it still resolve. The helper therefore clears the provider's weak reference first,
// so the provider never reaches the half-deleted widget, not even to unregister its listener.
// Message thread.

#include "framework/binding/Provider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::DataBinding
{

template <typename T>
class ComponentProviderRemoveHelper final : private juce::ComponentListener
{
public:
    // providersComponent: the provider's own reference to the widget, already set; the helper
    // listens to that widget and clears the reference when the widget goes.
    ComponentProviderRemoveHelper(Provider<T>* owningProvider,
                                  juce::WeakReference<juce::Component>& providersComponent);
    ~ComponentProviderRemoveHelper() override;

private:
    void componentBeingDeleted(juce::Component& deleted) override;

    Provider<T>* provider;
    juce::Component* component;
    juce::WeakReference<juce::Component>& widgetOfProvider;

    JUCE_DECLARE_NON_COPYABLE(ComponentProviderRemoveHelper)
};

} // namespace tavrin::DataBinding
