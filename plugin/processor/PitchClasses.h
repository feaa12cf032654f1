#pragma once

namespace tavrin::melvora
{
// The pitch classes of an octave, C to B: the rows of the pitch-class map and of its scales.
inline constexpr int pitchClasses = 12;
} // namespace tavrin::melvora
