#pragma once

// The lock that every process holds while it reads the settings file to change it and writes it back.
//
// It is taken in the folder of the file that the settings path leads to, on a lock file beside it named
// ".<file's name>.lock" (".Melvora.settings.lock"), so that every way of reaching that folder (links, a
// linked folder, a bind mount, any spelling) meets the same lock. The folder is opened once; the holder
// then reads and replaces the file through it (place()), so that a link re-pointed meanwhile cannot move
// the work to a folder whose lock it does not hold. Only links and folders that root or the user whose
// rights the calling thread has made lead there (fileBehindLink); at another account's, or at its file at
// the name, no lock is taken.
//
// A lock file is a plain file of mode 0600 with no other name, owned by the folder's owner: no other
// user can open it, so none can hold the lock, and it is never deleted while someone may hold it.
// Where the file system keeps no mode (a FAT stick: every file 0755), a lock file has the mode it gives.
// Only the folder's owner takes the lock, with the rights the calling thread has (ActingUser.h: root
// acting for that user is the user); anyone else is refused, and touches nothing at the name (in a
// folder shared with other users, only its owner stores). The mode changes only on a file this call has
// just made, or on one found that it holds and then keeps or deletes (below). A new one is made whole
// before it has the name, where the file system allows (O_TMPFILE), so that nothing found at the name
// turns into a lock file later. What it finds at the name, and does:
// - nothing: makes the lock file (unnamed, then linked; O_EXCL where that cannot be);
// - a lock file: locks it, waiting its turn;
// - what no store holds: another user's file, one with another name, one its owner cannot open, any
//   other plain file where lock files are made whole, a link, a pipe, a socket, a device, an empty
//   folder: deletes or removes it at once, nothing waits for it, then makes its own;
// - another plain file of the folder's owner where lock files cannot be made whole: locks it, waiting
//   its turn, and asks for mode 0600; where the file system keeps no mode it is the lock file and stays,
//   else it is deleted while held (whoever opened it before finds, once it has the lock, that the name
//   leads elsewhere);
// - a folder that is not empty: fails.
// Every failure says why in problem(), naming the path, with the system's error text where the system
// refused a step: a lock call that fails for another reason than another holder (ENOLCK where a network
// file system has no lock service, EIO) fails at once.
// A folder that cannot be written has no lock: its file is still read, and stores fail. The lock
// belongs to the open file, not to the process: two objects in one process exclude each other too.
//
// Threads: any; one object is held by one thread at a time.

#include "plugin/settings/Descriptor.h"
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
    // cannot be opened or made, or the system refuses to lock it.
    SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow = Follow::links);

    bool isLocked() const noexcept { return handle.isOpen(); }

    // Why it is not locked, naming the path, for a person to read; empty when it is.
    const juce::String& problem() const noexcept { return why; }

    // The file this lock is for, in its folder as opened when the lock was taken (even when it was not):
    // what the holder reads and replaces, even when a link is re-pointed meanwhile. Nothing when no
    // juce::File can name it, it or a link or folder on the way to it is another account's
    // (fileBehindLink), or its folder cannot be opened.
    const std::optional<FileInFolder>& place() const noexcept { return lockedPlace; }

    // Whether there is no place because another account's link or folder leads there, or its file is at
    // the name: unlike a folder not made yet, a reader is told.
    bool refusedAnEntry() const noexcept { return refused; }

private:
    Descriptor handle; // closing the file releases its lock
    bool refused = false;
    std::optional<FileInFolder> lockedPlace;
    juce::String why;

    JUCE_DECLARE_NON_COPYABLE(SettingsFileLock)
};

} // namespace tavrin::melvora
