#pragma once

// The effect's named host parameters (the map points aside), one row each, in the order the host
// lists them and the state document saves them. setHostParameterDefaults gives the state model's
// bindings their defaults from these rows; the processor builds its parameters, their engine
// bindings and the ranges its audio thread reads from them; the state document saves and restores
// them from the same rows; the editor's controls take their range, default and unit from the
// parameters built here, and its knobs their bindings. A new host parameter is a new row (and its
// identifier in ParameterIds.h).
//
// Built once, when the module is loaded; read-only after that, so any thread may read it.

#include "dsp/engine/MelvoraIf.h"
#include "framework/binding/Binding.h"
#include "plugin/processor/ParameterIds.h"
#include "plugin/processor/StateModel.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <type_traits>
#include <variant>

namespace tavrin::melvora
{

struct HostParameter
{
    using Setter = int (MelvoraIf::*)(float) noexcept;
    // The model's binding that the parameter drives; an int binding takes the plain value truncated.
    using ModelBinding =
        std::variant<DataBinding::Binding<float> StateModel::*, DataBinding::Binding<int> StateModel::*>;

    const juce::String& id; // the host's name for it and its element in the state document
    const char* unit;
    juce::NormalisableRange<float> hostRange; // the plain value, as the host shows it and the state saves it
    float defaultValue;                       // plain, in the host range; the binding's default too
    // What the engine or the audio thread is handed; without it, the normalised value as it stands.
    std::optional<juce::NormalisableRange<float>> engineRange;
    Setter setter; // null where the processor reads the value itself
    ModelBinding binding;
};

// Ranges are (start, end), linear in the normalised value.
inline const HostParameter hostParameters[]{
    {ParameterIds::sensitivity, "%", {0, 100}, 50, {{0, 0.5f}}, &MelvoraIf::setSensitivity, &StateModel::sensitivity},
    {ParameterIds::transients, "%", {0, 150}, 100, {{0, 1.5f}}, &MelvoraIf::setTransients, &StateModel::transients},
    {ParameterIds::smoothing, "ms", {0, 300}, 46, {{0, 300}}, &MelvoraIf::setSmoothing, &StateModel::smoothing},
    {ParameterIds::pitchCorrect, "%", {0, 100}, 0, {}, &MelvoraIf::setPitchCorrect, &StateModel::pitchCorrect},
    {ParameterIds::dryWet, "%", {0, 100}, 100, {}, nullptr, &StateModel::dryWet},
    {ParameterIds::rootPitch, "", {0, 11}, 0, {{0, 11}}, nullptr, &StateModel::inputScaleRoot},
    {ParameterIds::transpose, "st", {-24, 24}, 0, {{-24, 24}}, nullptr, &StateModel::transpose},
};

inline constexpr auto hostParameterCount = std::extent_v<decltype(hostParameters)>;

// The row named id; null for any other id.
inline const HostParameter* findHostParameter(const juce::String& id)
{
    for (const auto& row : hostParameters)
        if (row.id == id)
            return &row;

    return nullptr;
}

// Each row's binding takes the row's default as its default and value; an int binding takes it
// truncated, as it takes the parameter's values. On the thread that builds the model.
inline void setHostParameterDefaults(StateModel& model)
{
    for (const auto& row : hostParameters)
        std::visit(
            [&](auto member)
            {
                auto& binding = model.*member;
                binding.setDefaultValue(static_cast<std::decay_t<decltype(binding.getValue())>>(row.defaultValue));
            },
            row.binding);
}

} // namespace tavrin::melvora
