#pragma once

// Reading the settings file's bytes and replacing a file whole, for a settings file whose place may
// hold anything (a pipe, a link to a device, a folder) and whose disk may be full. Each works in a
// folder held open (OpenFolder.h), so that a re-pointed link cannot move part of the work elsewhere.
//
// Threads: any. Blocking file I/O.

#include "plugin/settings/OpenFolder.h"
#include "plugin/settings/StoreResult.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/stat.h>

namespace tavrin::melvora
{

// Neither of the last two is read or to be moved.
enum class FileBytes
{
    absent,         // nothing at the path (nor its folder)
    read,           // a regular file, read up to the limit
    notAFile,       // not a regular file
    unreadable,     // it cannot be opened or read: errno says why
    anotherAccounts // neither root's nor the calling thread's user's (FollowedWay.h): `status` says whose
};

// At most `limit` + 1 bytes, so that one more than the limit tells a file too large. The file is
// opened without waiting (a pipe would block) and read only when, once open, it is a regular file of
// root's or of the calling thread's user's; `status`, when given, then describes what was opened.
FileBytes readFileBytes(const FileInFolder& file, std::size_t limit, juce::MemoryBlock& bytes,
                        struct stat* status = nullptr);

// A complete new file beside `target`, written and on the disk, that may then take its place; it is
// deleted unless it did. It is made with the calling thread's rights (ActingUser.h). Given `original`, the
// file it replaces or copies, it is readable by no more accounts than that file: it takes that file's
// permission bits, and its group where the storer is in that group; else the group and everyone else
// each get only what both had there (0604 of another group becomes 0600). Where no mode can be set it
// keeps the owner's bits it was made with. Without one (no file was there), it is mode 0644 under the
// umask, of the storer's group. Named
// "<target's name without extension>_temp<1 to 8 hex digits><extension>".
class ReplacementFile final
{
public:
    ReplacementFile(const FileInFolder& target, const juce::MemoryBlock& bytes, const struct stat* original = nullptr);
    ~ReplacementFile();

    // False when a step failed (a full disk): nothing may then be moved.
    bool isWritten() const noexcept { return written; }

    // Renames the new file onto `target`; false, and `target` as it was, when it cannot.
    bool moveIntoPlace();

    // Why the first step that failed did, naming target's path; empty while none has.
    const juce::String& problem() const noexcept { return why; }

private:
    const FileInFolder target;
    std::string name;
    bool written = false;
    bool moved = false;
    juce::String why;

    // `step`: made, written or moved into its place.
    void fail(const char* step, int error);

    JUCE_DECLARE_NON_COPYABLE(ReplacementFile)
};

// A ReplacementFile moved into place at once. Failed, with its problem, and `target` left as it was,
// when any step fails.
StoreResult replaceFileWithBytes(const FileInFolder& target, const juce::MemoryBlock& bytes,
                                 const struct stat* original = nullptr);

// Renames `from` to `to`, both in from's folder; false, and both as they were, when it cannot.
bool renameInFolder(const FileInFolder& from, const FileInFolder& to);

// Whether anything (a link included) is at the file's name.
bool existsInFolder(const FileInFolder& file);

// Deletes the file, if it is not a folder.
void deleteInFolder(const FileInFolder& file);

// Where a file's content lives, its folder opened: when `file` is a link (or a chain of them) that ends at
// a regular file, that file, so that replacing it keeps the link; otherwise `file` itself. A link or a
// folder, on the way or at a name of the chain, is followed only where root or the user whose rights the
// calling thread has made it (FollowedWay.h), and what is at the file's name or where the chain ends is
// taken only where they made it: another account's is refused, and `problem` names it. Nothing either, and
// the problem, when a folder cannot be opened, or the link ends at a file whose path is not UTF-8 text: no
// juce::File names it, and replacing the link instead would lose it.
struct PlaceOfFile
{
    std::optional<FileInFolder> place;
    juce::String problem;
    bool refusedAnEntry = false; // another account's, rather than finding no folder or no name
};

PlaceOfFile fileBehindLink(const juce::File& file);

// Deletes the new files that a ReplacementFile of `target` left beside it when it was stopped before
// its rename: regular files of exactly that naming (compared as bytes), and never what `keep` leads
// to. Only matching names are looked at more closely, so a large folder costs one listing. Call it
// only while no other replacement of `target` can be under way (holding its lock).
void removeReplacementLeftovers(const FileInFolder& target, const juce::File& keep);

} // namespace tavrin::melvora
