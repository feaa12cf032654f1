#pragma once

// The file that a name given on the command line stands for. JUCE's own look-up of the working folder
// makes a juce::String of its path unchecked, so the path is read and checked here first. Any
// thread; allocates.

#include <juce_core/juce_core.h>

#include <optional>

namespace melvora::host
{
// `name` (UTF-8, see Utf8Arguments.h) as a file: a name that does not begin with '/' is taken from
// the working folder. nullopt with `error` set when it needs the working folder and that cannot be
// read or is not UTF-8.
std::optional<juce::File> fileFromArgument(const juce::String& name, juce::String& error);
} // namespace melvora::host
