#pragma once

// A plug-in-side parameter with a plain value that a ScaleDescription maps to the host's 0..1. Its
// value comes from its value source until a value is set on the parameter itself. Changes below the
// third decimal are ignored. Listeners hear of changes later, on the message thread, once per burst:
// through the parameter's own asynchronous update, or, while a polling thread watches it, through
// that thread. While a ScopedGesture runs, an automatable parameter announces every value set on it
// to its host parameter, and ignores what the host sets.
//
// Threads: setValue, getValue and the gesture may be used from any thread; the fields they share are
// atomics. The value source, when there is one, must be safe to read from those threads too.
// Listeners are added and removed on the message thread. Reference-counted: keep it in a Ptr.

#include "framework/binding/AbstractValue.h"
#include "framework/binding/ScaleDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tavrin
{

class PlugParameter final : public juce::ReferenceCountedObject, private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PlugParameter>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void plugParameterChanged(PlugParameter& parameter) = 0;
    };

    // Marks a change gesture of the plug-in side for as long as it lives.
    class ScopedGesture
    {
    public:
        explicit ScopedGesture(PlugParameter& gestureParameter);
        ~ScopedGesture();

    private:
        Ptr parameter;
        JUCE_DECLARE_NON_COPYABLE(ScopedGesture)
    };

    // Takes ownership of the value source (null: the default value until a value is set).
    PlugParameter(const juce::String& parameterName, float defaultPlainValue, const ScaleDescription& valueScale,
                  bool isAutomatable, std::unique_ptr<AbstractValue<float>> source = nullptr);
    ~PlugParameter() override;

    float getValue() const;
    void setValue(float plain);

    const juce::String& getName() const noexcept { return name; }
    float getDefaultValue() const noexcept { return defaultValue; }
    ScaleDescription getScale() const { return scale; }
    bool isAutomatable() const noexcept { return automatable; }
    bool isGestureActive() const noexcept { return gestureActive.load(); }
    bool isPolledByThread() const noexcept { return polledByThread.load(); }
    void stopPolling() noexcept { polledByThread.store(false); }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

private:
    friend class PlugHostParameter;
    friend class PlugParameterChangeAndNotifyThread;

    // Stores a changed value and makes sure the listeners will hear of it; false when unchanged.
    bool applyValue(float plain);
    void handleAsyncUpdate() override;

    juce::ListenerList<Listener> listeners;
    const juce::String name;
    const std::unique_ptr<AbstractValue<float>> valueSource;
    const float defaultValue;
    std::atomic<float> value;
    const ScaleDescription scale;
    std::atomic<bool> gestureActive{false};
    std::atomic<bool> valueSetLocally{false};
    std::atomic<bool> polledByThread{false};
    const bool automatable;
    std::atomic<juce::AudioProcessorParameter*> hostParameter{nullptr};

    JUCE_DECLARE_NON_COPYABLE(PlugParameter)
};

} // namespace tavrin
