#pragma once

// A folder's entries as the system gives their names: bytes, not necessarily UTF-8 text, so never
// through the framework's listing (which makes a juce::String of each name, and stats each entry).
//
// Threads: any. Blocking file I/O; allocates only the listing's buffer.

#include <functional>

namespace tavrin::melvora
{

// Calls visit(folder, name) for each entry other than "." and "..", in the system's order, of the folder
// open at the descriptor `folder` (which stays open, and serves the *at calls on each name). Nothing is
// stat'ed here. False when the folder cannot be listed.
bool visitFolderEntries(int folder, const std::function<void(int folder, const char* name)>& visit);

} // namespace tavrin::melvora
