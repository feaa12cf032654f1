#pragma once

// The lock that every process holds while it reads the settings file to change it and writes it back.
//
// It is taken on the file the settings path leads to, so that every spelling of one file (a link and
// the file, two links, a linked folder) takes the same lock: a write lock on a file in /var/tmp (/tmp
// when there is none) named after that file's path with every link in its folders resolved. For a
// path without links that is the file the framework's juce::InterProcessLock uses for the same name,
// so that builds which took that lock and this one exclude each other. The framework's lock reports
// success when it cannot open its file (as when a host run by another user made it); this one is held
// only when it was taken. It belongs to the open file, not to the process: two objects in one process
// exclude each other too.
//
// Threads: any; one object is held by one thread at a time.

#include <juce_core/juce_core.h>

#include <optional>

namespace tavrin::melvora
{

class SettingsFileLock final
{
public:
    enum class Follow
    {
        links,   // the file a link at the path leads to (fileBehindLink)
        nothing, // the path itself, link or not
    };

    // Waits up to timeoutMilliseconds while another holder has it; fails at once when the lock's file
    // cannot be opened.
    SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow = Follow::links);
    ~SettingsFileLock();

    bool isLocked() const noexcept { return handle >= 0; }

    // The file this lock is for, as found once it was taken: what the holder reads and replaces, even
    // when a link is re-pointed meanwhile. Nothing when no juce::File can name it (fileBehindLink).
    const std::optional<juce::File>& place() const noexcept { return lockedPlace; }

private:
    int handle = -1;
    std::optional<juce::File> lockedPlace;

    JUCE_DECLARE_NON_COPYABLE(SettingsFileLock)
};

} // namespace tavrin::melvora
