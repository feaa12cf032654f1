#pragma once

// The host parameter "MapPoint<i>" that holds the target of pitch class i of the map (both counted
// in semitones above the input root) so that a host can automate the map. Normalised value of a
// target t: t / 11; target of a normalised value v: 11·v rounded to the nearest integer, halves
// away from zero. A value outside 0..1 gives a target outside 0..11, which the parameter reports but
// the map refuses; a NaN or infinite value is ignored here.
//
// A host's value (setValue) goes into the mapping manager's map at once, so that what the host set is
// saved and shown with no audio running. The processor's own moves (setTargetWithGesture) follow the
// map instead and leave it alone.
//
// Under the AAX wrapper (given at construction) the first ten values, from the host or from the
// processor, are dropped.
//
// Threads: setValue, getValue and getTarget run on any thread (host threads, the audio thread, the
// message thread) without a lock: the target and the ignore counter are atomics. A setValue that
// changes the map posts the mapping manager's listener call (one allocation). setTargetWithGesture
// notifies the host on the calling thread.

#include "plugin/processor/MappingManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tavrin::melvora
{

class MapPointParameter final : public juce::AudioProcessorParameter
{
public:
    // pitchClass is 0..11; the initial target is the manager's current target of that class. The
    // manager must outlive the parameter.
    MapPointParameter(MappingManager& mappingManager, int pitchClass, juce::AudioProcessor::WrapperType wrapperType);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override; // the identity map
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;

    int getTarget() const noexcept { return target.load(); }

    // When t (0..11) differs from the target: a change gesture around setValue and the host
    // notification. Nothing otherwise.
    void setTargetWithGesture(int t);

private:
    // The ignore counter's verdict and the new target; false when the value was dropped.
    bool apply(float newValue);

    MappingManager& mappingManager;
    const int index;
    std::atomic<int> target;
    std::atomic<int> ignoreCount;

    static_assert(std::atomic<int>::is_always_lock_free, "host, audio and message threads meet here without locks");

    JUCE_DECLARE_NON_COPYABLE(MapPointParameter)
};

} // namespace tavrin::melvora
