#pragma once

#include <cstdint>

namespace tavrin::melvora
{
// The pitch classes of an octave, C to B: the rows of the pitch-class map and of its scales.
inline constexpr int pitchClasses = 12;

// Every pitch class at once, as a set with C in the lowest bit.
inline constexpr std::uint16_t allClasses = (1u << pitchClasses) - 1u;
} // namespace tavrin::melvora
