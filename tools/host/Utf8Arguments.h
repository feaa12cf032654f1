#pragma once

// Command-line arguments are bytes: a name or a value that is not UTF-8 is refused before any text
// type sees it (JUCE 7.0.5 makes a juce::String from such bytes by writing past its buffer). Plain
// C++; any thread; allocates.

#include <string>
#include <string_view>
#include <vector>

namespace melvora::host
{
// `bytes` fit for a terminal: each well-formed character as it is, and every other byte, and every
// control character, as \xNN.
std::string shownBytes(std::string_view bytes);

// Why the first of `arguments` that is not UTF-8 is refused, showing it with shownBytes; empty when
// every one is UTF-8.
std::string argumentNotUtf8(const std::vector<std::string>& arguments);

// The working folder's path, which places names that do not begin with '/' (and which JUCE's plug-in
// hosting reads): empty, with `error` set, when it cannot be read or is not UTF-8.
std::string utf8WorkingFolder(std::string& error);

// Why the working folder's path must not reach JUCE, which reads it by itself: its bytes are not
// UTF-8. Empty when they are, and when it cannot be read (JUCE then reads it as empty).
std::string workingFolderNotUtf8();
} // namespace melvora::host
