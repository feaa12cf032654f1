/*
 * Computes a shift and an enable for each of the twelve engine notes from the map, the input root,
 * the transposition and the model's microtuning, and writes them to the engine one input class at
 * a time.
 */
#include "plugin/processor/EnginePitchShifts.h"

#include "dsp/engine/MelvoraIf.h"
#include "plugin/processor/PitchClasses.h"

#include <cmath>

namespace tavrin::melvora
{

namespace
{
constexpr int largestShift = 6; // half an octave: the nearer way round to the target
constexpr float centsPerSemitone = 100.0f;

int wrapToPitchClass(int value) noexcept
{
    // C++ % keeps a negative sign, so the second step lifts the result into range: -1 becomes 11.
    return ((value % pitchClasses) + pitchClasses) % pitchClasses;
}

int wrapShift(int shift) noexcept
{
    // Takes the shorter way round, so 7 becomes -5; exactly ±6 is left as it is.
    if (shift > largestShift)
        return shift - pitchClasses;

    if (shift < -largestShift)
        return shift + pitchClasses;

    return shift;
}

float finiteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}

float microtuningInSemitones(const StateModel& model, int pitchClass)
{
    const auto* binding = model.getMicrotuning(pitchClass);
    // A class without a microtuning binding gets no microtuning.
    return binding != nullptr ? binding->getValue() / centsPerSemitone : 0.0f;
}
} // namespace

void updateEnginePitchShifts(MelvoraIf* engine, const MappingManager::Mapping& map, float rootPitch, float transpose,
                             const StateModel& model)
{
    if (engine == nullptr)
        return;

    // fmod keeps any float in range before the conversion to int.
    const auto wholeRoot = std::fmod(std::trunc(finiteOrZero(rootPitch)), static_cast<float>(pitchClasses));
    // For example, -3.7 truncates to -3 and wraps to 9.
    const auto root = wrapToPitchClass(static_cast<int>(wholeRoot));
    const auto transposition = finiteOrZero(transpose);

    for (int i = 0; i < pitchClasses; ++i)
    {
        const auto note = (i + root) % pitchClasses;
        const auto active = map.isActive(i);
        auto shift = transposition;

        if (active)
        {
            const auto target = map.getTarget(i);
            // For example, with root 0 and class 11 aimed at 0, the difference is 0 - 11 = -11,
            // which wraps to +1.
            const auto correction = wrapShift(wrapToPitchClass(target + root) - note);
            shift = static_cast<float>(correction) + transposition + microtuningInSemitones(model, target);
        }

        engine->setNoteShift(note, shift);
        engine->setNoteEnabled(note, active);
    }
}

} // namespace tavrin::melvora
