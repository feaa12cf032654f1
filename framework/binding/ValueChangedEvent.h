#pragma once

// What a provider is told about a change of its binding, and who caused the change.
// An event lives only for the notification: newValue points at the caller's value.

#include <cstdint>

namespace tavrin::DataBinding
{

template <typename T>
class Binding;

template <typename T>
class Provider;

struct ValueChangeSourceType
{
    enum Enum : std::int32_t
    {
        Internal = 0,     // program code: defaults, the processor's own changes, audio-thread hand-backs
        Component = 1,    // the user, through a user-interface component
        HostParameter = 2 // the host, through a host parameter (also a loaded microtuning preset)
    };
};

template <typename T>
struct ValueChangedEvent
{
    Binding<T>* binding = nullptr;
    T oldValue{};
    const T* newValue = nullptr;
    ValueChangeSourceType::Enum sourceType = ValueChangeSourceType::Internal;
    Provider<T>* source = nullptr; // made the change and is not told of it
    const ValueChangedEvent* originalEvent = nullptr;
};

} // namespace tavrin::DataBinding
