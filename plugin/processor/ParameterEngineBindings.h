#pragma once

// Host parameters coupled to the engine's setters: each binding converts its parameter's normalised
// value into the engine's range and calls one setter with the result (the setter's status is not
// used: the engine keeps its value when it refuses one).
//
// Threads: bindings are added while the processor is built. pushParametersToEngine runs on the
// preparing thread (every value) and on the audio thread (changed values only); it allocates
// nothing and takes no lock. A host change reaches the engine exactly once: the parameter's changed
// flag is consumed with one atomic exchange.

#include "dsp/engine/MelvoraIf.h"
#include "framework/binding/AudioParameterFloat.h"
#include "framework/binding/ValueConverterWithDefault.h"

#include <memory>
#include <vector>

namespace tavrin::melvora
{

struct ParameterEngineBinding
{
    using Setter = int (MelvoraIf::*)(float) noexcept;

    AudioParameterFloat* parameter; // not owned
    Setter setter;
    std::unique_ptr<ValueConverterWithDefault<float, float>> converter; // normalised to engine value
};

class ParameterEngineBindings
{
public:
    // Takes ownership of the converter; a null parameter or setter adds nothing.
    void add(AudioParameterFloat* parameter, ParameterEngineBinding::Setter setter,
             ValueConverter<float, float>* converter);

    std::vector<ParameterEngineBinding>::const_iterator begin() const noexcept { return bindings.begin(); }
    std::vector<ParameterEngineBinding>::const_iterator end() const noexcept { return bindings.end(); }

private:
    std::vector<ParameterEngineBinding> bindings;
};

// In binding order: with onlyChanged, each parameter moved since its last push; otherwise every
// parameter's current value. Nothing without an engine.
void pushParametersToEngine(const ParameterEngineBindings& bindings, MelvoraIf* engine, bool onlyChanged) noexcept;

} // namespace tavrin::melvora
