#pragma once

// Where the installed manual lives on this system: "Tavrin/Melvora/Melvora Manual.pdf" under
// $XDG_DATA_HOME (~/.local/share when unset), then under each folder of $XDG_DATA_DIRS
// (/usr/local/share:/usr/share when unset). The variables and HOME are read as bytes, and a folder
// whose path is not absolute or not UTF-8 text is passed over: the framework's own reading of them
// overflows the heap on other bytes. Message thread (the file system is looked at each time).

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

// The first that exists as a file; the first candidate when none does; no file when there is none.
juce::File findLocalManual();

} // namespace tavrin::melvora
