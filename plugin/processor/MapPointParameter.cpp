/*
 * Links one host parameter to one pitch class of the mapping manager's map. A host value is
 * checked, rounded to a target, kept in an atomic for getValue and written into the manager's map.
 * The processor's own moves change only the atomic and tell the host inside a change gesture.
 * Under AAX, an atomic countdown set in the constructor swallows the first values that come by
 * either path.
 */
#include "plugin/processor/MapPointParameter.h"

#include "plugin/processor/PitchClasses.h"

#include <cmath>
#include <limits>

namespace tavrin::melvora
{

namespace
{
constexpr float highestTarget = 11.0f;

float normalisedOf(int target) noexcept
{
    return static_cast<float>(target) / highestTarget;
}

// Rounded in double, then held to the int range: a host may send any float.
int targetOf(float normalised) noexcept
{
    // Example: 0.5 gives 5.5, which rounds to 6, and 1.2 gives 13.2, which becomes 13, a target
    // the map refuses. Clamping in double before the cast keeps a huge value such as 1e30 within
    // int, at INT_MAX.
    const auto rounded = std::round(static_cast<double>(highestTarget) * static_cast<double>(normalised));
    return static_cast<int>(juce::jlimit(static_cast<double>(std::numeric_limits<int>::min()),
                                         static_cast<double>(std::numeric_limits<int>::max()), rounded));
}

constexpr int ignoredUnderAax = 10;
} // namespace

MapPointParameter::MapPointParameter(MappingManager& manager, int pitchClass,
                                     juce::AudioProcessor::WrapperType wrapperType)
    : mappingManager(manager),
      index(pitchClass),
      target(manager.getMapping().getTarget(pitchClass)),
      ignoreCount(wrapperType == juce::AudioProcessor::wrapperType_AAX ? ignoredUnderAax : 0)
{
}

float MapPointParameter::getValue() const
{
    return normalisedOf(target.load());
}

void MapPointParameter::setValue(float newValue)
{
    // A target outside 0..11 stays with the parameter; the map refuses it.
    if (apply(newValue))
        mappingManager.storeTarget(index, targetOf(newValue));
}

bool MapPointParameter::apply(float newValue)
{
    if (!std::isfinite(newValue))
        return false;

    // The counter is decremented only while it is still positive. A failed exchange reloads
    // pending, so callers racing from host and audio threads consume exactly one count each and
    // never drive it below zero.
    for (auto pending = ignoreCount.load(); pending > 0;)
        if (ignoreCount.compare_exchange_weak(pending, pending - 1))
            return false;

    target.store(targetOf(newValue));
    return true;
}

float MapPointParameter::getDefaultValue() const
{
    return normalisedOf(index);
}

juce::String MapPointParameter::getName(int maximumStringLength) const
{
    return ("MapPoint" + juce::String(index)).substring(0, maximumStringLength);
}

juce::String MapPointParameter::getText(float normalisedValue, int) const
{
    return std::isfinite(normalisedValue) ? juce::String(targetOf(normalisedValue)) : juce::String();
}

float MapPointParameter::getValueForText(const juce::String& text) const
{
    // Text "6" gives 6/11; the result is not clamped, so text above 11 yields a value above 1.
    return static_cast<float>(text.getDoubleValue()) / highestTarget;
}

void MapPointParameter::setTargetWithGesture(int t)
{
    // Compared with the parameter's own atomic target, not the map, so asking for the target
    // already held sends the host nothing.
    if (!juce::isPositiveAndBelow(t, pitchClasses) || t == target.load())
        return;

    const auto normalised = normalisedOf(t);
    beginChangeGesture();
    apply(normalised);
    sendValueChangedMessageToListeners(normalised);
    endChangeGesture();
}

} // namespace tavrin::melvora
