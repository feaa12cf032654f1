#pragma once

// The sample rates the effect processes, as the tools check them. At any other rate the plug-in stays
// unprepared and outputs silence, so a tool refuses such a recording before doing any work.

#include "dsp/engine/MelvoraIf.h"

#include <string>

namespace melvora::host
{
// Empty when Melvora processes audio at `sampleRate`; otherwise why not, as a phrase to follow the
// file's name.
inline std::string rateMelvoraRefuses(double sampleRate)
{
    const auto hz = [](double rate) { return std::to_string(static_cast<long long>(rate)) + " Hz"; };
    const auto range = " the rates Melvora processes (" + hz(MelvoraIf::lowestSampleRate) + " to " +
                       hz(MelvoraIf::highestSampleRate) + ")";
    if (sampleRate < MelvoraIf::lowestSampleRate)
        return "is at " + hz(sampleRate) + ", below" + range;
    if (sampleRate > MelvoraIf::highestSampleRate)
        return "is at " + hz(sampleRate) + ", above" + range;
    return {};
}
} // namespace melvora::host
