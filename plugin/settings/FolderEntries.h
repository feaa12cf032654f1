#pragma once

// A folder's entries as the system gives their names: bytes, not necessarily UTF-8 text, so never
// through the framework's listing (which makes a juce::String of each name, and stats each entry).
//
// Threads: any. Blocking file I/O; allocates only the listing's buffer.

#include <juce_core/juce_core.h>

#include <functional>

namespace tavrin::melvora
{

// Calls visit(descriptor of the open folder, name) for each entry other than "." and "..", in the
// system's order; the descriptor serves the *at calls on that name. Nothing is stat'ed here.
// False when the folder cannot be opened.
bool visitFolderEntries(const juce::File& folder, const std::function<void(int folder, const char* name)>& visit);

} // namespace tavrin::melvora
