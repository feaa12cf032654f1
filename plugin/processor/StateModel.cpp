/*
 * Gives each shared binding its initial value and, for transpose and the input root, a validation;
 * it also builds one microtuning binding per pitch class under the microtuning lock, which
 * getMicrotuning later indexes.
 */
#include "plugin/processor/StateModel.h"

#include "framework/binding/MinMaxValidation.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "plugin/processor/PitchClasses.h"
#include "plugin/processor/SelectedViews.h"

#include <string>

namespace tavrin::melvora
{

namespace
{
// MinMaxValidation modes: 1 clamps to the bound crossed, 2 continues at the opposite bound.
constexpr int clampMode = 1;
constexpr int wrapMode = 2;
} // namespace

StateModel::StateModel()
{
    inputScale.setDefaultValue(0);
    outputScaleRoot.setValue(0, DataBinding::ValueChangeSourceType::Internal);
    outputScale.setDefaultValue(0);

    {
        const juce::ScopedLock scopedLock(microtuningLock);

        // Each binding is named "Microtuning" followed by its index, the same name the state
        // document writes and reads for that pitch class.
        for (int i = 0; i < pitchClasses; ++i)
            microtunings.add(new DataBinding::Binding<float>("Microtuning" + std::to_string(i)))->setDefaultValue(0.0f);
    }

    // No preset is selected until the editor's microtuning panel selects one.
    microtuningPreset.setDefaultValue(-1);
    keyDetectionState.setDefaultValue(KeyDetectionStates::idle);
    keyDetectionResultRoot.setDefaultValue(0);
    keyDetectionResultScale.setDefaultValue(0);
    midiQuantizationRange.setDefaultValue(6);
    sampleRateWarningState.setDefaultValue(false);
    selectedView.setDefaultValue(SelectedViews::advanced);

    // Clamps: a transpose of 30 is held as 24, and −30 as −24.
    transpose.setValidation(new MinMaxValidation<float>(-24.0f, 24.0f, clampMode));
    // Wraps: a root past 11 continues at 0, and one below 0 continues at 11.
    inputScaleRoot.setValidation(new MinMaxValidation<int>(0, 11, wrapMode));
}

DataBinding::Binding<float>* StateModel::getMicrotuning(int pitchClass) const
{
    const juce::ScopedLock scopedLock(microtuningLock);
    // A negative index, or one at or past the array's size, gives null instead of reading outside
    // the array.
    return juce::isPositiveAndBelow(pitchClass, microtunings.size()) ? microtunings.getUnchecked(pitchClass) : nullptr;
}

} // namespace tavrin::melvora
