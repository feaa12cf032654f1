/*
 * Reacts on the message thread to a map change. For a change made on the message thread it moves
 * each map-point parameter whose target differs between old and new. In every case it turns the
 * latest map into input and output bit patterns and posts the scale indices that match them to the
 * state model.
 */
#include "plugin/processor/MappingChangeHandling.h"

#include "plugin/processor/PitchClasses.h"

namespace tavrin::melvora
{

ScaleList::Pattern inputPatternOf(const MappingManager::Mapping& mapping) noexcept
{
    ScaleList::Pattern pattern = 0;

    for (int i = 0; i < pitchClasses; ++i)
        if (mapping.isActive(i))
            ScaleList::setBit(pattern, i);

    return pattern;
}

ScaleList::Pattern outputPatternOf(const MappingManager::Mapping& mapping) noexcept
{
    ScaleList::Pattern pattern = 0;

    for (int i = 0; i < pitchClasses; ++i)
        if (mapping.isActive(i))
            ScaleList::setBit(pattern, mapping.getTarget(i));

    return pattern;
}

void followMappingChange(const MappingManager::Mapping& old, const MappingManager::Mapping& now,
                         const MappingManager::Mapping& current, bool fromAudioThread,
                         const juce::Array<MapPointParameter*>& mapPointParameters, const ScaleList& scaleList,
                         StateModel& model)
{
    // The audio thread's map already came from the parameters (or moved them itself).
    if (!fromAudioThread)
        for (int i = 0; i < pitchClasses; ++i)
            if (old.getTarget(i) != now.getTarget(i))
                if (auto* parameter = mapPointParameters[i])
                    parameter->setTargetWithGesture(now.getTarget(i));

    // Built from `current`, not `now`, so a change heard late cannot leave the scales naming a map
    // that has already been replaced.
    model.inputScale.setValueAsync(scaleList.indexOfPattern(inputPatternOf(current)),
                                   DataBinding::ValueChangeSourceType::Internal);
    model.outputScale.setValueAsync(scaleList.indexOfPattern(outputPatternOf(current)),
                                    DataBinding::ValueChangeSourceType::Internal);
}

} // namespace tavrin::melvora
