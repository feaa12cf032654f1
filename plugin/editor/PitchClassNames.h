#pragma once

// The names of the twelve pitch classes, sharps only, index 0 is C. Read-only; any thread.

#include <array>
#include <string_view>

namespace tavrin::melvora
{

inline constexpr std::array<std::string_view, 12> pitchClassNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                                  "F#", "G",  "G#", "A",  "A#", "B"};

} // namespace tavrin::melvora
