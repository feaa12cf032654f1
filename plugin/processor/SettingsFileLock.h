#pragma once

// The lock that every process holds while it reads the settings file to change it and writes it back.
//
// It is a write lock on a file named after the settings file in /var/tmp (/tmp when there is none),
// the file the framework's juce::InterProcessLock uses for the same name, so that builds which took
// that lock and this one exclude each other. The framework's lock reports success when it cannot open
// its file (as when a host run by another user made it); this one is held only when it was taken.
// It belongs to the open file, not to the process: two objects in one process exclude each other too.
//
// Threads: any; one object is held by one thread at a time.

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

class SettingsFileLock final
{
public:
    // Waits up to timeoutMilliseconds while another holder has it; fails at once when the lock's file
    // cannot be opened.
    SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds);
    ~SettingsFileLock();

    bool isLocked() const noexcept { return handle >= 0; }

    static juce::File lockFileFor(const juce::File& settingsFile);

private:
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE(SettingsFileLock)
};

} // namespace tavrin::melvora
