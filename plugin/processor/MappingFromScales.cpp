/*
 * Builds a pitch-class map from two scale bit patterns by pairing their degrees by rank, with
 * fallback rules when the counts differ. It starts from the current map so that inactive classes
 * keep their targets. updateMappingFromScales reads both scale indices from the model, derives the
 * map and hands it to the manager, which compares it with the current one and notifies its
 * listeners.
 */
#include "plugin/processor/MappingFromScales.h"

#include "plugin/processor/PitchClasses.h"

namespace tavrin::melvora
{

namespace
{
bool contains(ScaleList::Pattern pattern, int pitchClass) noexcept
{
    return ((pattern >> pitchClass) & 1u) != 0;
}

// Every degree of the pattern becomes active with itself as target.
void activateDegreesInPlace(MappingManager::Mapping& mapping, ScaleList::Pattern pattern) noexcept
{
    for (int k = 0; k < ScaleList::count(pattern); ++k)
    {
        const auto degree = ScaleList::nthDegree(pattern, k);
        mapping.setTargetAndActivate(degree, degree);
    }
}
} // namespace

MappingManager::Mapping deriveMappingFromScales(const MappingManager::Mapping& current, ScaleList::Pattern input,
                                                ScaleList::Pattern output) noexcept
{
    const auto inputDegrees = ScaleList::count(input);
    const auto outputDegrees = ScaleList::count(output);

    if (inputDegrees == 0 && outputDegrees == 0)
        return current;

    auto mapping = current;

    for (int i = 0; i < pitchClasses; ++i)
        mapping.setActive(i, false);

    if (inputDegrees == outputDegrees)
    {
        // Example: input major (0,2,4,5,7,9,11) to output natural minor (0,2,3,5,7,8,10) sends
        // class 4 to 3, 9 to 8 and 11 to 10, and leaves the other degrees where they are.
        for (int k = 0; k < inputDegrees; ++k)
            mapping.setTargetAndActivate(ScaleList::nthDegree(input, k), ScaleList::nthDegree(output, k));
    }
    else if (outputDegrees == 0)
    {
        for (int k = 0; k < inputDegrees; ++k)
            mapping.setActive(ScaleList::nthDegree(input, k), true);
    }
    else if (inputDegrees == 0)
    {
        activateDegreesInPlace(mapping, output);
    }
    else if (inputDegrees == pitchClasses)
    {
        activateDegreesInPlace(mapping, output);

        // Runs upward so that class i−1 is already settled. With output {0,4,7}, class 1 takes 0
        // from class 0, class 2 takes 0 from class 1, and class 5 takes 4. Class 0 itself is never
        // filled by this loop.
        for (int i = 1; i < pitchClasses; ++i)
            if (!contains(output, i))
                mapping.setTargetAndActivate(i, mapping.getTarget(i - 1));
    }
    else
    {
        activateDegreesInPlace(mapping, input);
    }

    return mapping;
}

void updateMappingFromScales(MappingManager& mappingManager, const ScaleList& scaleList, const StateModel& model)
{
    const auto input = scaleList.patternAt(model.inputScale.getValue());
    const auto output = scaleList.patternAt(model.outputScale.getValue());

    // Not even a store of the same map: the audio thread may have stored one since it was read.
    if (ScaleList::count(input) == 0 && ScaleList::count(output) == 0)
        return;

    mappingManager.setMapping(deriveMappingFromScales(mappingManager.getMapping(), input, output));
}

} // namespace tavrin::melvora
