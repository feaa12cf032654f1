/*
 * Runs the host's native process call. It walks the array of context pointers and hands each
 * instance whose effect-parameters object has been posted to that object's process. Otherwise it
 * fills both output channels with zeros.
 */
#include "hosts/aax/melvora/MelvoraAaxAlgorithm.h"

#include "hosts/aax/melvora/MelvoraAaxEffectParameters.h"

#include <cstring>

void MelvoraAaxProcess(void* const instances[], const void* instancesEnd) noexcept
{
    for (auto* const* instance = instances; instance < static_cast<void* const*>(instancesEnd); ++instance)
    {
        const auto& context = *static_cast<const MelvoraAaxContext*>(*instance);
        if (context.effect != nullptr && *context.effect != nullptr)
        {
            (*context.effect)->process(context);
            continue;
        }
        // A missing or negative length clears nothing, so an instance without its length field
        // writes no samples.
        const auto length = context.length != nullptr && *context.length > 0 ? *context.length : 0;
        for (int channel = 0; channel < MelvoraAaxEffectParameters::channels; ++channel)
            std::memset(context.outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(length));
    }
}
