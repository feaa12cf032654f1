#pragma once

// The host parameter: the host sees a value normalised to 0..1; the plain value (in the parameter's
// own units) comes from the converter given at construction (convert: normalised to plain).
//
// Threads: setValue runs on any host thread and takes no lock: the value and a changed flag are
// atomics, and the only other work is posting one asynchronous update when none is pending. The
// audio thread consumes the flag with one atomic exchange (get...IfChanged), so each change reaches
// it once, without a lock or an allocation. The parameter's own listeners run later on the message
// thread, once per burst of changes, with the latest value; add and remove them there.
// Values: a normalised value outside 0..1 is clamped; NaN and infinities are ignored. A text's value
// for the host is clamped to 0..1 as well, and a text that reads as NaN gives the default.
// Lifetime: the parameter must outlive its listeners' registrations (providers).

#include "framework/binding/ValueConverterWithDefault.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tavrin
{

class AudioParameterFloat final : public juce::AudioProcessorParameter, private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual void parameterValueChanged(AudioParameterFloat* parameter, float normalisedValue, float plainValue) = 0;

    protected:
        ~Listener() = default;
    };

    // Takes ownership of the converter.
    AudioParameterFloat(const juce::String& parameterName, float defaultPlain, const juce::String& unitLabel,
                        ValueConverter<float, float>* normalisedToPlain);
    ~AudioParameterFloat() override;

    float getValue() const override { return value.load(); }
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override { return label; }
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;

    // The parameter's own listeners (not the framework's): no duplicates, called last added first.
    using juce::AudioProcessorParameter::addListener;
    using juce::AudioProcessorParameter::removeListener;
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    float getPlainValue() const;
    float getDefaultPlainValue() const noexcept { return defaultPlainValue; }
    // The plain value of a normalised one: toPlain(0) and toPlain(1) are the ends of the range.
    float toPlain(float normalised) const;

    // Audio thread: true once per change (and once after construction), with the value in out.
    bool getPlainValueIfChanged(float& out);
    bool getNormalisedValueIfChanged(float& out);

    // Sets the value and announces it to the host, also when setValue drops it.
    void setPlainValueNotifyingHost(float plainValue);

    // Drops the next nine calls of setValue, whoever makes them, and applies the tenth.
    void ignoreNextValueChanges() noexcept { ignoreCounter.store(10); }

    // Calls the listeners once, later, on the message thread.
    void notifyListenersAsync() { triggerAsyncUpdate(); }

    // Whether a value set since the listeners were last called has yet to reach them: true from the
    // end of a setValue that changed the value until the listeners have been called with it (or a
    // later one). Any thread.
    bool isAwaitingListeners() const noexcept { return valueChanges.load() != heardChanges.load(); }

private:
    void handleAsyncUpdate() override;

    ValueConverterWithDefault<float, float> converter;
    juce::String name;
    juce::String label;
    float defaultPlainValue;
    std::atomic<float> value;
    juce::ListenerList<Listener> listeners;
    std::atomic<int> changed{1};
    std::atomic<int> ignoreCounter{0};
    std::atomic<unsigned> valueChanges{0};
    std::atomic<unsigned> heardChanges{0};

    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                  "host and audio threads meet here without locks");

    JUCE_DECLARE_NON_COPYABLE(AudioParameterFloat)
};

} // namespace tavrin
