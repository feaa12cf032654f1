#pragma once

// What the store makes in a folder belongs to that folder's owner: root storing with a user's HOME
// (a host started with sudo -E) must not leave the user a folder or file that the user's own stores
// cannot replace. Only what the calling store has just made changes owner, through its descriptor.
//
// Threads: any. Blocking file I/O.

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace tavrin::melvora
{

// Gives `made` (a descriptor, O_PATH too, of a file or folder this call has just created) to the owner of the folder
// described by `folder`, when that is another user. Only root can; for anyone else nothing changes.
void giveToFolderOwner(int made, const struct stat& folder);

// Makes the folder and every missing folder on the way to it, each given to the owner of the folder it
// is made in. Links on the way are followed, as opening the path would; a folder made here is opened
// without following one, and changes owner only when it is this process's. False when the folder is
// not there afterwards.
bool makeFolderWithParents(const juce::File& folder);

} // namespace tavrin::melvora
