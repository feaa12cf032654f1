#pragma once

// The output root: the input root moved by the transposition rounded to whole semitones (halves to
// the even neighbour, so 2.5 → 2 and −0.5 → 0), taken modulo 12.

#include "plugin/processor/StateModel.h"

namespace tavrin::melvora
{

// 0..11 for any input; a NaN or infinite transposition counts as 0.
int outputScaleRootFor(float transpose, int inputScaleRoot) noexcept;

// Any thread: reads Transpose and InputScaleRoot and posts OutputScaleRoot (program-code source)
// without waiting.
void updateOutputScaleRoot(StateModel& model);

} // namespace tavrin::melvora
