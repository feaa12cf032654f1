#pragma once

// A file name given as "~/…" in quotes (the shell left the tilde alone) is placed as the shell would
// place it: in HOME, or for "~user/…" in that account's home folder; and as by the shell, "~name…"
// where there is no user of that name is left as it is, a file's own name. The folder's path is
// read as bytes and checked, since a juce::File would expand the tilde from them unchecked (JUCE
// 7.0.5 makes a juce::String from bytes that are not UTF-8 by writing past its buffer) and cut the
// path short.
// Plain C++, for the key tool too; any thread; allocates.

#include <optional>
#include <string>

namespace melvora::host
{
// `name` (UTF-8, see Utf8Arguments.h) with a leading "~" or "~user" replaced by that home folder;
// any other name, "~name" of no user included, as it is. nullopt with `error` set when HOME is
// unset, or the folder is not absolute or not UTF-8 text.
std::optional<std::string> withHomeFolder(const std::string& name, std::string& error);
} // namespace melvora::host
