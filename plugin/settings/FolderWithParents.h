#pragma once

// Making the settings folder and the folders on the way to it, with the rights of the calling thread
// (ActingUser.h): what it makes is that identity's from the first moment.
//
// Threads: any. Blocking file I/O.

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

// Makes the folder and every missing folder on the way to it. Links on the way are followed only where
// root or the calling thread's user made them (FollowedWay.h); nothing is made behind a link that leads
// nowhere. False when the folder is not there afterwards.
bool makeFolderWithParents(const juce::File& folder);

} // namespace tavrin::melvora
