#pragma once

// The microtuning presets as one list: six built-in historical tunings first (never changed or
// deleted), then the user's own, which live in the per-user settings file that every instance and
// both plug-in modules share. Changes go through the settings file's locked update, which reads the
// file again first, so presets that other instances stored meanwhile are kept. Presets without a name
// are left out of the list, so list positions and entries in the preset box stay aligned, and so are
// presets with a value the sliders cannot show (beyond 50 cents either way, or not finite).
// A removal names the preset by the name it had in the last list read (and which of that name it
// was), never by position alone: another instance may have changed the file since.
// Never throws; a cancellation of the calling thread takes effect when a call ends, never inside it
// (CancellationHeldBack.h). A change that cannot be stored says why (StoreResult.h); one that is
// refused, or finds nothing to change, is unchanged. Message thread.

#include "plugin/editor/MicrotuningPreset.h"
#include "plugin/settings/StoreResult.h"

#include <vector>

namespace tavrin::melvora
{

class UserSettings;

class MicrotuningPresetStore
{
public:
    static constexpr int numberOfBuiltInPresets = 6;

    // Without settings only the built-in presets exist.
    explicit MicrotuningPresetStore(UserSettings* userSettings);

    static const std::vector<MicrotuningPreset>& getBuiltInPresets();

    // Reads the file again; remembers the list for removePreset.
    std::vector<MicrotuningPreset> getPresets();
    // Refused without a name or settings. Equal names are kept apart, in the order added.
    StoreResult addPreset(const juce::String& name, const std::array<float, 12>& cents);
    // The preset at that position of the last list read; built-in positions are refused.
    StoreResult removePreset(int index);

private:
    UserSettings* settings;
    std::vector<juce::String> listedUserNames;
};

} // namespace tavrin::melvora
