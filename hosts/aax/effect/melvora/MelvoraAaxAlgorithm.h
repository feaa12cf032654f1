#pragma once

// What the effect's algorithm receives from the host for each block: one context per instance,
// laid out as the description's fields say (field index = member position). The host fills the
// audio and length fields itself and copies posted packets into the data fields: the master bypass
// (field 3, an int32) and the instance (field 4, the effect-parameters object's address, posted once
// the instance is attached).

#include <cstdint>

class MelvoraAaxEffectParameters;

struct MelvoraAaxContext
{
    enum Field : std::int32_t { audioInputs = 0, audioOutputs = 1, bufferLength = 2, masterBypass = 3, instance = 4 };

    const float* const* inputs;                       // one pointer per channel
    float* const* outputs;
    const std::int32_t* length;                       // samples in this block
    const std::int32_t* bypass;                       // 0 or 1; null before the first packet
    MelvoraAaxEffectParameters* const* effect;        // null before the first packet
};

// The native process procedure: runs every instance of [instances, instancesEnd). Audio thread;
// allocates nothing and waits for nothing. An instance without its effect yet outputs silence.
void MelvoraAaxProcess(MelvoraAaxContext* const instances[], const void* instancesEnd) noexcept;
