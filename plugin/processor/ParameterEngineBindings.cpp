/*
 * Keeps the list of host-parameter bindings and pushes parameter values through each binding's
 * converter into the engine's setters, either every value or only the ones that moved.
 */
#include "plugin/processor/ParameterEngineBindings.h"

namespace tavrin::melvora
{

void ParameterEngineBindings::add(AudioParameterFloat* parameter, ParameterEngineBinding::Setter setter,
                                  ValueConverter<float, float>* converter)
{
    auto owned = std::make_unique<ValueConverterWithDefault<float, float>>(converter);

    // The converter is wrapped before the check, so when a binding is refused the wrapper goes
    // away on return.
    if (parameter != nullptr && setter != nullptr)
        bindings.push_back({parameter, setter, std::move(owned)});
}

void pushParametersToEngine(const ParameterEngineBindings& bindings, MelvoraIf* engine, bool onlyChanged) noexcept
{
    if (engine == nullptr)
        return;

    for (const auto& binding : bindings)
    {
        auto normalised = 0.0f;

        if (onlyChanged)
        {
            // Reads and clears the changed flag; a parameter that has not moved is skipped.
            if (!binding.parameter->getNormalisedValueIfChanged(normalised))
                continue;
        }
        else
        {
            normalised = binding.parameter->getValue();
        }

        auto engineValue = 0.0f;

        // The setter runs only when the conversion succeeds, and its int result is not used.
        if (binding.converter->convert(normalised, engineValue))
            (engine->*binding.setter)(engineValue);
    }
}

} // namespace tavrin::melvora
