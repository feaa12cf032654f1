#pragma once

// A file name given as "~/…" in quotes (the shell left the tilde alone) is placed as the shell would
// place it: in HOME, or for "~user/…" in that account's home folder. The folder's path is read as
// bytes and checked, since a juce::File would expand the tilde from them unchecked (JUCE 7.0.5 makes
// a juce::String from bytes that are not UTF-8 by writing past its buffer) and cut the path short.
// Plain C++, for the key tool too; any thread; allocates.

#include <optional>
#include <string>

namespace melvora::host
{
// `name` (UTF-8, see Utf8Arguments.h) with a leading "~" or "~user" replaced by that home folder;
// any other name as it is. nullopt with `error` set when HOME is unset, the account is unknown, or
// the folder is not absolute or not UTF-8 text.
std::optional<std::string> withHomeFolder(const std::string& name, std::string& error);
} // namespace melvora::host
