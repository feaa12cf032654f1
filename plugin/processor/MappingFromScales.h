#pragma once

// The pitch-class map made from an input and an output scale. With equal degree counts, degree k
// of the input scale is sent to degree k of the output scale; otherwise
// (first that applies) an empty output scale keeps the input degrees' targets, an empty input scale
// or a chromatic one corrects towards the output degrees (a chromatic input sends every other class
// to the nearest output degree at or below it), and any other pair keeps the input degrees where
// they are. Classes that are not set active by these rules are inactive and keep their targets.
// Message thread (updateMappingFromScales calls the manager's listeners); deriveMappingFromScales is
// a pure function.

#include "plugin/processor/MappingManager.h"
#include "plugin/processor/ScaleList.h"
#include "plugin/processor/StateModel.h"

namespace tavrin::melvora
{

// current unchanged when both patterns are empty.
MappingManager::Mapping deriveMappingFromScales(const MappingManager::Mapping& current, ScaleList::Pattern input,
                                                ScaleList::Pattern output) noexcept;

// Derives the map from the model's InputScale and OutputScale (an index outside the list is the
// empty pattern) and sets it on the manager, which tells its listeners when it changed.
void updateMappingFromScales(MappingManager& mappingManager, const ScaleList& scaleList, const StateModel& model);

} // namespace tavrin::melvora
