#pragma once

// What follows a change of the map on the processor's side: the map-point host parameters follow a
// change made on the message thread, and the input and output scales are set to the scales the map
// in force spells (−1 where no scale matches). The scales are posted with program-code source, so
// they do not derive the map again. Message thread (the listener call of the mapping manager).

#include "plugin/processor/MapPointParameter.h"
#include "plugin/processor/MappingManager.h"
#include "plugin/processor/ScaleList.h"
#include "plugin/processor/StateModel.h"

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

// Bit i for every active class i.
ScaleList::Pattern inputPatternOf(const MappingManager::Mapping& mapping) noexcept;
// Bit target(i) for every active class i.
ScaleList::Pattern outputPatternOf(const MappingManager::Mapping& mapping) noexcept;

// mapPointParameters in pitch-class order; a missing or null entry is skipped. `current` is the
// manager's map when the change is heard: a change stored off the message thread is heard late, maybe
// after a newer map was set, and the scales must name the newer one.
void followMappingChange(const MappingManager::Mapping& old, const MappingManager::Mapping& now,
                         const MappingManager::Mapping& current, bool fromAudioThread,
                         const juce::Array<MapPointParameter*>& mapPointParameters, const ScaleList& scaleList,
                         StateModel& model);

} // namespace tavrin::melvora
