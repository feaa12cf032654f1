#pragma once

// A provider that calls a member function of any object with every change it is offered. It offers
// itself a change only when the value differs from the last one it was given; before the first one
// every value differs. The name names the receiver for tracing, for example
// "MelvoraPlugin::transposeChanged". Message thread.

#include "framework/binding/Provider.h"

#include <functional>
#include <optional>

namespace tavrin::DataBinding
{

template <typename T>
class GenericProvider final : public Provider<T>
{
public:
    template <typename Receiver>
    GenericProvider(std::string providerName, Receiver* object, void (Receiver::*method)(const ValueChangedEvent<T>&))
        : Provider<T>(std::move(providerName), "Generic")
    {
        if (object != nullptr && method != nullptr)
            callback = [object, method](const ValueChangedEvent<T>& event) { (object->*method)(event); };
    }

    bool isDifferent(const T& value) override { return !lastValue.has_value() || *lastValue != value; }

    void valueChanged(const ValueChangedEvent<T>& event) override
    {
        lastValue = *event.newValue;

        if (callback)
            callback(event);
    }

private:
    std::optional<T> lastValue;
    std::function<void(const ValueChangedEvent<T>&)> callback;
};

} // namespace tavrin::DataBinding
