#pragma once

// The pitch matrix's layout, with the constants it is applied with. Kept apart so that the layout
// engine's tests build the very tree the matrix builds. Any thread (read-only).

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

} // namespace tavrin::melvora::markups
