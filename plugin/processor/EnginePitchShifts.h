#pragma once

// Turns the map into the engine's twelve note shifts and enables. For input class i (counted from
// the input root c) the engine note is d = (i + c) mod 12. An active class moves to its target t by
// ((t + c) mod 12) − d semitones, wrapped into −6..+6, plus the transposition and the microtuning
// of t in cents / 100; an inactive class is not corrected but still carries the transposition.
// Each note gets setNoteShift, then setNoteEnabled.
//
// Audio thread: allocates nothing and waits for nothing (the model's microtuning lock is only held
// to index a fixed array). Nothing happens without an engine.

#include "plugin/processor/MappingManager.h"
#include "plugin/processor/StateModel.h"

class MelvoraIf;

namespace tavrin::melvora
{

// rootPitch: the input root 0..11 (truncated; taken modulo 12); transpose: semitones. A NaN or
// infinite root or transposition counts as 0.
void updateEnginePitchShifts(MelvoraIf* engine, const MappingManager::Mapping& map, float rootPitch, float transpose,
                             const StateModel& model);

} // namespace tavrin::melvora
