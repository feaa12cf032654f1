#include "plugin/editor/MicrotuningPresetStore.h"

#include "plugin/processor/StateModel.h"
#include "plugin/settings/CancellationHeldBack.h"
#include "plugin/settings/UserSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavrin::melvora
{

namespace
{
bool holdsOnlyPlayableCents(const std::array<float, 12>& cents)
{
    return std::all_of(cents.begin(), cents.end(),
                       [](float c) { return std::isfinite(c) && std::abs(c) <= microtuningLimitCents; });
}

// What `step` gives, or `otherwise()` when it throws, as one settings step: a cancellation of the thread
// takes effect once it has ended, outside the handler, which would swallow its unwind and so end the
// process.
template <typename Step, typename Otherwise>
auto asOneStep(Step&& step, Otherwise&& otherwise) -> decltype(step())
{
    const CancellationHeldBack heldBack;

    try
    {
        return step();
    }
    catch (...)
    {
        return otherwise();
    }
}

// A stored preset as the list offers it; none for a preset without a name, or with a value the
// sliders cannot show (the microtuning bindings would take it as it is).
std::optional<MicrotuningPreset> listedPreset(const juce::XmlElement& element)
{
    auto preset = MicrotuningPreset::fromXml(element);

    if (preset.name.isEmpty() || !holdsOnlyPlayableCents(preset.cents))
        return std::nullopt;

    return preset;
}
} // namespace

MicrotuningPresetStore::MicrotuningPresetStore(UserSettings* userSettings) : settings(userSettings)
{
}

const std::vector<MicrotuningPreset>& MicrotuningPresetStore::getBuiltInPresets()
{
    static const std::vector<MicrotuningPreset> presets{
        {"equal", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pure", false, {0, 11.7f, 3.9f, 15.6f, -14, -2, -9.8f, 2, 13.7f, -16, 17.6f, -12}},
        {"mean tone", false, {0, 17.5f, -7, 10.5f, -14, 3.5f, -21, -3.5f, 14, -10.5f, 7, -17.5f}},
        {"pythagorean", false, {0, -10, 4, -6, 8, -2, -12, 2, -8, 6, -4, 10}},
        {"werckmeister", false, {0, -10, -8, -6, -10, -2, -12, -4, -8, -12, -4, -8}},
        {"kirnberger", false, {0, -10, -7, -6, -14, -2, -10, -3, -8, -10, -4, -12}},
    };
    return presets;
}

std::vector<MicrotuningPreset> MicrotuningPresetStore::getPresets()
{
    auto presets = getBuiltInPresets();
    listedUserNames.clear();
    if (settings == nullptr)
        return presets;

    // What was read until something threw stands.
    asOneStep(
        [&]
        {
            if (const auto stored = settings->readMicrotuningPresets())
                for (const auto* child : stored->getChildIterator())
                    if (auto preset = listedPreset(*child))
                    {
                        listedUserNames.push_back(preset->name);
                        presets.push_back(std::move(*preset));
                    }
        },
        [] {});
    return presets;
}

StoreResult MicrotuningPresetStore::addPreset(const juce::String& name, const std::array<float, 12>& cents)
{
    // A preset the list would not offer is not stored.
    if (name.isEmpty() || settings == nullptr || !holdsOnlyPlayableCents(cents))
        return StoreResult::unchanged();

    return asOneStep(
        [&] {
            return settings->appendMicrotuningPreset(*MicrotuningPreset::toXml({name, true, cents}));
        },
        [] { return StoreResult::failed("Storing the preset stopped with an unexpected error"); });
}

StoreResult MicrotuningPresetStore::removePreset(int index)
{
    const int userIndex = index - numberOfBuiltInPresets;
    if (settings == nullptr || userIndex < 0 || userIndex >= static_cast<int>(listedUserNames.size()))
        return StoreResult::unchanged();

    const auto name = listedUserNames[static_cast<size_t>(userIndex)];
    const auto sameNameBefore = std::count(listedUserNames.begin(), listedUserNames.begin() + userIndex, name);

    const auto remove = [&]
    {
        bool removed = false;
        auto stored = settings->updateMicrotuningPresets(
            [&](juce::XmlElement& presets)
            {
                auto seen = sameNameBefore;
                // Counted among the presets the list offered, as the position was.
                for (auto* child : presets.getChildIterator())
                    if (const auto listed = listedPreset(*child); listed && listed->name == name && seen-- == 0)
                    {
                        presets.removeChildElement(child, true);
                        removed = true;
                        break;
                    }
                return removed;
            });
        if (stored.isStored())
            listedUserNames.erase(listedUserNames.begin() + userIndex);
        return stored;
    };
    return asOneStep(remove,
                     [] { return StoreResult::failed("Removing the preset stopped with an unexpected error"); });
}

} // namespace tavrin::melvora
