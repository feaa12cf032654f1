#pragma once

// The named values that the processor and the editor share: every editor control, host parameter
// and processor callback is coupled to one of these bindings. The model only declares them with
// their initial values and validations; it has no logic of its own.
//
// Threads: construct and destroy on the message thread, or inside a
// DataBinding::ScopedOwnerConstruction on the thread that builds the owner (the initial values are
// set during construction). Values change as bindings do (on the message thread); getValue and
// getMicrotuning are safe on any thread. getMicrotuning takes the microtuning lock only to index the
// array, which is filled during construction and never changes afterwards.
// MicrotuningPreset starts at −1 (no preset). Bindings without an initial value here
// (MidiInputIsActive, SetMapPointParametersOnMidiInput) hold false until their owner sets them; the
// host parameters' bindings hold zero until setHostParameterDefaults (HostParameters.h) gives them
// their rows' defaults.

#include "framework/binding/Binding.h"

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

// Cents either way that a microtuning may hold: the editor's sliders span it, and a restored state or
// a stored preset outside it is not taken.
inline constexpr float microtuningLimitCents = 50.0f;

class StateModel final
{
public:
    // Members are released in reverse order, the microtuning bindings newest first.
    StateModel();

    // Cents of the output pitch class i (counted from the root like the map's targets); null for i
    // outside 0..11.
    DataBinding::Binding<float>* getMicrotuning(int pitchClass) const;

    DataBinding::Binding<float> sensitivity{"Sensitivity"};     // percent
    DataBinding::Binding<float> transients{"Transients"};       // percent
    DataBinding::Binding<float> smoothing{"Smoothing"};         // milliseconds
    DataBinding::Binding<float> pitchCorrect{"PitchCorrect"};   // percent
    DataBinding::Binding<float> dryWet{"DryWet"};               // percent of the corrected signal
    DataBinding::Binding<float> transpose{"Transpose"};         // semitones, −24..24 (clamped)
    DataBinding::Binding<int> inputScaleRoot{"InputScaleRoot"}; // 0 = C .. 11, wraps around
    DataBinding::Binding<int> inputScale{"InputScale"};         // scale-list index, −1 none
    DataBinding::Binding<int> outputScaleRoot{"OutputScaleRoot"};
    DataBinding::Binding<int> outputScale{"OutputScale"}; // scale-list index, −1 none

private:
    juce::CriticalSection microtuningLock;
    juce::OwnedArray<DataBinding::Binding<float>> microtunings;

public:
    DataBinding::Binding<int> microtuningPreset{"MicrotuningPreset"};
    DataBinding::Binding<int> keyDetectionState{"KeyDetectionState"}; // KeyDetectionStates
    DataBinding::Binding<int> keyDetectionResultRoot{"KeyDetectionResultRoot"};
    DataBinding::Binding<int> keyDetectionResultScale{"KeyDetectionResultScale"};
    DataBinding::Binding<int> midiQuantizationRange{"MidiQuantizationRange"}; // semitones
    DataBinding::Binding<bool> sampleRateWarningState{"SampleRateWarningState"};
    DataBinding::Binding<int> selectedView{"SelectedView"}; // SelectedViews
    DataBinding::Binding<bool> midiInputIsActive{"MidiInputIsActive"};
    DataBinding::Binding<bool> setMapPointParametersOnMidiInput{"SetMapPointParametersOnMidiInput"};

    JUCE_DECLARE_NON_COPYABLE(StateModel)
};

} // namespace tavrin::melvora
