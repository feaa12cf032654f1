#pragma once

// The lock that every process holds while it reads the settings file to change it and writes it back.
//
// It is taken in the folder of the file that the settings path leads to, on a lock file beside it named
// ".<file's name>.lock" (".Melvora.settings.lock"), so that every way of reaching that folder (links, a
// linked folder, a bind mount, any spelling) meets the same lock. The folder is opened once; the holder
// then reads and replaces the file through it (place()), so that a link re-pointed meanwhile cannot move
// the work to a folder whose lock it does not hold. The lock file is readable and writable by its owner
// only, and is owned by the folder's owner (root storing in a user's folder gives it to the user): no
// other user can open it, so none can hold the lock. One that another user left there, or anything else
// at its name, is deleted and made anew (the folder is the user's own). A folder that cannot be written
// has no lock: its file is still read, and stores fail. The lock belongs to the open file, not to the
// process: two objects in one process exclude each other too.
//
// Threads: any; one object is held by one thread at a time.

#include "plugin/settings/OpenFolder.h"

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
    // cannot be opened or made.
    SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow = Follow::links);
    ~SettingsFileLock();

    bool isLocked() const noexcept { return handle >= 0; }

    // The file this lock is for, in its folder as opened when the lock was taken (even when it was not):
    // what the holder reads and replaces, even when a link is re-pointed meanwhile. Nothing when no
    // juce::File can name it (fileBehindLink), or its folder cannot be opened.
    const std::optional<FileInFolder>& place() const noexcept { return lockedPlace; }

private:
    int handle = -1;
    std::optional<FileInFolder> lockedPlace;

    JUCE_DECLARE_NON_COPYABLE(SettingsFileLock)
};

} // namespace tavrin::melvora
