#pragma once

// Making the settings folder and the folders on the way to it, with the rights of the calling thread
// (ActingUser.h): what it makes is that identity's from the first moment.
//
// Threads: any. Blocking file I/O.

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

// Makes the folder and every missing folder on the way to it, none with a write bit for its group or for
// others, whatever the umask, so that no other account may change what is in them: `privateUpTo` and each
// folder made on the way to it 0700 (XDG's base-directory rules ask that of its base folder),
// each inside it 0755, under the umask. Links on the way are followed, and folders entered, only where
// root or the calling thread's user made them (FollowedWay.h); nothing is made behind a link that leads
// nowhere. False when the folder is not there afterwards.
bool makeFolderWithParents(const juce::File& folder, const juce::File& privateUpTo);

} // namespace tavrin::melvora
