#pragma once

// The file that a name given on the command line stands for. JUCE's own look-ups of the working
// folder and of the home folder make a juce::String of their paths unchecked, so the paths are read
// and checked here first. Any thread; allocates.

#include <juce_core/juce_core.h>

#include <optional>

namespace melvora::host
{
// `name` (UTF-8, see Utf8Arguments.h) as a file: one beginning with "~" is placed in a home folder
// where there is one (HomeFolderNames.h), any other that does not begin with '/' in the working
// folder. nullopt with `error` set when the folder that it needs cannot be read or is not UTF-8.
std::optional<juce::File> fileFromArgument(const juce::String& name, juce::String& error);
} // namespace melvora::host
