#pragma once

// The layouts of the editor's parts, with the constants they are applied with. Kept apart so that the
// layout engine's tests build the very trees the editor builds. Any thread (read-only).

#include <map>
#include <string>

namespace tavrin::melvora::markups
{

// Top: the input keys and the microtuning button; below, the grid and the output keys to its right.
inline const std::string pitchMatrix =
    "Main { Top childSpacerSize=spacerSize arrange=horizontal height=keyboardSize { Keyboard "
    "childSpacerSize=spacerSize arrange=horizontal, Microtuning width=keyboardSize }, Content arrange=horizontal { "
    "Matrix arrange=horizontal, Left margin=[spacerSize 0 0 0] width=keyboardSize { Keyboard "
    "childSpacerSize=spacerSize } } }";

inline const std::map<std::string, std::string> pitchMatrixConstants{{"spacerSize", "3"}, {"keyboardSize", "31"}};

// The preset box above the twelve sliders.
inline const std::string microtuningEditor =
    "Main margin=[4 0 4 4] childSpacerSize=3 { Presets height=31, Sliders childSpacerSize=3 }";

} // namespace tavrin::melvora::markups
