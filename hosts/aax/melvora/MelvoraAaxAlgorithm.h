#pragma once

// What the effect's algorithm receives from the host for each block: one context per instance, an
// array of pointers laid out as the description's fields say (field index = member position,
// hosts/aax/acf/HostProcessing.h). The host fills the audio and length fields itself and copies
// posted packets into the data-in ports: the master bypass (field 3, the parameter's float value)
// and the instance (field 4, the effect-parameters object's address, which the effect posts with
// every PostParameterPackets, so that an algorithm instance made after the attach finds it too).

#include "hosts/aax/acf/HostProcessing.h"

#include <cstdint>

class MelvoraAaxEffectParameters;

struct MelvoraAaxContext
{
    enum Field : std::int32_t
    {
        audioInputs = 0,
        audioOutputs = 1,
        bufferLength = 2,
        masterBypass = 3,
        instance = 4
    };

    const float* const* inputs; // one pointer per channel
    float* const* outputs;
    const std::int32_t* length;                // samples in this block
    const float* bypass;                       // the master bypass, on at 0.5 and above
    MelvoraAaxEffectParameters* const* effect; // null before the first packet
};

// The native process procedure: runs every instance of [instances, instancesEnd). Audio thread;
// allocates nothing and waits for nothing. An instance without its effect yet outputs silence.
void MelvoraAaxProcess(void* const instances[], const void* instancesEnd) noexcept;
static_assert(sizeof(MelvoraAaxContext) == 5 * sizeof(void*), "one pointer per field");
