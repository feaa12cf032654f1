// A process killed in the middle of storing a preset, as a host may be: it opens the per-user settings
// (the folder comes from the environment) as the editor does, lists the presets and stores one, and its
// first rename, the store's move of the new file into place, ends it with SIGKILL instead.
// Usage: melvora-test-settings-killed-store <preset name>
// Ends by SIGKILL once the store reached its rename; with 1 when the store returned.

#include "plugin/editor/MicrotuningPresetStore.h"
#include "plugin/settings/UserSettings.h"

#include <csignal>
#include <cstdio>

// Replaces the C library's for every caller in this program, the settings code included (which renames
// within the folder it opened).
extern "C" int renameat(int, const char*, int, const char*) noexcept
{
    std::raise(SIGKILL);
    return -1;
}

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;

    tavrin::melvora::UserSettings settings;
    tavrin::melvora::MicrotuningPresetStore store(&settings);
    (void)store.getPresets();
    (void)store.addPreset(juce::String::fromUTF8(argv[1]), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    return 1;
}
