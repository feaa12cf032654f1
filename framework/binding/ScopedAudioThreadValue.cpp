#include "framework/binding/ScopedAudioThreadValue.h"

#include <juce_events/juce_events.h>

#include <new>

namespace tavrin
{

template <typename T>
class ScopedAudioThreadValue<T>::UpdateValueSourceMessage final : public juce::CallbackMessage
{
public:
    UpdateValueSourceMessage(DataBinding::Binding<T>& target, const T& newValue) : binding(&target), value(newValue) {}

    void messageCallback() override
    {
        if (auto* target = binding.get())
            target->setValue(value, DataBinding::ValueChangeSourceType::Internal);
    }

private:
    juce::WeakReference<DataBinding::Binding<T>> binding;
    T value;
};

template <typename T>
ScopedAudioThreadValue<T>::~ScopedAudioThreadValue()
{
    // Not ordered-equal: a NaN always counts as changed.
    if (currentValue == initialValue)
        return;

    // Without memory the change is lost, as when the message loop has stopped; a destructor must not throw.
    if (auto* message = new (std::nothrow) UpdateValueSourceMessage(*binding, currentValue))
        message->post();
}

template class ScopedAudioThreadValue<int>;
template class ScopedAudioThreadValue<float>;

} // namespace tavrin
