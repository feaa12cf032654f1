#pragma once

// An audio-thread copy of a binding's value for one scope (one block). Construction reads the value
// without a lock; the owner reads and writes the copy freely; destruction hands a changed copy back
// to the message thread, which sets it on the binding with source Internal. Copies declared together
// end in reverse order, and their messages arrive in that order.
// Audio thread: never waits; allocates one message only when the value changed (nothing in a block
// that changes nothing). A float NaN counts as a change (the binding then refuses it). The message
// refers to its binding weakly: a binding destroyed before the message runs is left alone. A change
// is lost when the message cannot be posted (the message loop has stopped).

#include "framework/binding/Binding.h"

namespace tavrin
{

template <typename T>
class ScopedAudioThreadValue final
{
public:
    explicit ScopedAudioThreadValue(DataBinding::Binding<T>& source) noexcept
        : binding(&source),
          initialValue(source.getValue()),
          currentValue(initialValue)
    {
    }

    ~ScopedAudioThreadValue();

    ScopedAudioThreadValue(const ScopedAudioThreadValue&) = delete;
    ScopedAudioThreadValue& operator=(const ScopedAudioThreadValue&) = delete;

    T get() const noexcept { return currentValue; }
    void set(const T& newValue) noexcept { currentValue = newValue; }

private:
    class UpdateValueSourceMessage;

    DataBinding::Binding<T>* binding;
    T initialValue;
    T currentValue;
};

} // namespace tavrin
