#pragma once

// Reading the settings file's bytes and replacing a file whole, for a settings file whose place may
// hold anything (a pipe, a link to a device, a folder) and whose disk may be full.
//
// Threads: any. Blocking file I/O.

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

enum class FileBytes
{
    absent,  // nothing at the path (nor its folder)
    read,    // a regular file, read up to the limit
    unusable // not a regular file, or it cannot be opened or read: neither read nor to be moved
};

// At most `limit` + 1 bytes, so that one more than the limit tells a file too large. The file is
// opened without waiting (a pipe would block) and read only when, once open, it is a regular file.
FileBytes readFileBytes(const juce::File& file, std::size_t limit, juce::MemoryBlock& bytes);

// Writes the bytes into a new file beside `target`, makes sure all of them are on the disk, then
// moves it into place. False, and `target` left as it was, when any step fails (a full disk).
// The new file is named "<target's name without extension>_temp<1 to 8 hex digits><extension>".
bool replaceFileWithBytes(const juce::File& target, const juce::MemoryBlock& bytes);

// Where a file's content lives: when `file` is a link (or a chain of them) that ends at a regular
// file, that file, so that replacing it keeps the link; otherwise `file` itself.
juce::File fileBehindLink(const juce::File& file);

// Deletes the new files that replaceFileWithBytes(target, ...) left beside `target` when it was
// stopped before its rename: regular files of exactly that naming, nothing else. Call it only while
// no other replacement of `target` can be under way (holding its lock).
void removeReplacementLeftovers(const juce::File& target);

} // namespace tavrin::melvora
